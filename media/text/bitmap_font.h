// 2D text from one picture whose glyphs stand side by side in a horizontal
// strip, in the order of the font's character list, separated by fully
// transparent columns. The glyphs are packed into 256 x 256 texture pages and
// drawn as one alpha-blended quad each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/image.h"

struct Renderer;

constexpr int BITMAP_FONT_GLYPHS = 256;
constexpr int BITMAP_FONT_PAGE_SIZE = 256;
constexpr int BITMAP_FONT_MAX_PAGES = 16;

struct BitmapGlyph {
    int source_column = 0;  // first column in the picture
    int width = 0;
    int texture_x = 0;  // top-left pixel in its page
    int texture_y = 0;
    int texture_id = 0;  // texture base + page
};

struct BitmapFont {
    Renderer* renderer = nullptr;  // not owned
    int picture_width = 0;
    int glyph_height = 0;
    int texture_base = 0;
    int page_count = 0;
    int spacing = 1;       // pixels after every glyph
    int space_width = 10;  // advance of code 32
    std::string characters;
    BitmapGlyph glyphs[BITMAP_FONT_GLYPHS];
    float alpha = 1.0f;
    int glyph_lookup[BITMAP_FONT_GLYPHS];  // glyph position by character code, -1 for none

    BitmapFont();

    void set_renderer(Renderer* r) { renderer = r; }
    // Reads the RGBA PNG picture at `path` (a path of the path layer), cuts
    // and packs it and uploads the pages as textures texture_base,
    // texture_base + 1, ... Null characters: codes 33 to 255. Empty, or what
    // keeps the file from giving the font (bitmap_font_file_fault): the font
    // then has no glyphs.
    std::string build(const char* path, const char* character_list, int base);
    // The cutting and packing of build: the 256 x 256 RGBA pages, the empty
    // last page included. Characters past the picture's right edge, glyphs
    // 256 pixels wide or more and glyphs beyond the last page get no glyph.
    std::vector<std::vector<uint8_t>> build_pages(const Image& picture, const char* character_list, int base);

    int glyph_index(int character) const;
    // Returns the drawn width (glyph width x scale), 0 without glyph.
    float draw_glyph(float x, float y, int character, float scale, float red, float green, float blue);
    // Unscaled width; characters without glyph count nothing.
    int text_width(const char* text) const;
    void draw_text(float x, float y, const char* text, float scale, float red, float green, float blue);
    void draw_text_centred(float x, float y, const char* text, float scale, float red, float green, float blue);
    void release_textures();
    void set_alpha(float a) { alpha = a; }
};

// What keeps a decoded picture from being cut into glyphs: no pixels, no
// alpha (the glyphs stand apart at clear columns) or more rows than a page
// holds; empty when it can be cut.
std::string bitmap_font_picture_fault(const Image& picture);

// What keeps the font file at `path` from giving a font, in the words of the
// file layer (missing, a folder, empty...), of the PNG check (a chunk that
// fails its CRC...) or of bitmap_font_picture_fault; empty when it is whole.
std::string bitmap_font_file_fault(const char* path);

// The character lists of the game's fonts (Latin-1 bytes).
extern const char* const FONT_LIST_MAIN;
extern const char* const FONT_LIST_FILE;
extern const char* const FONT_LIST_MENU;
extern const char* const FONT_LIST_GAME;
extern const char* const FONT_LIST_BIG;

extern BitmapFont g_font_main;
extern BitmapFont g_font_file;
extern BitmapFont g_font_game;
extern BitmapFont g_font_big;
extern BitmapFont g_font_menu0;
extern BitmapFont g_font_menu1;

// Test-only: called by BitmapFont::draw_text with each line it is about to
// draw (its top-left corner in screen pixels); null in the program.
extern void (*g_bitmap_text_hook)(const BitmapFont& font, float x, float y, const char* text, float scale,
                                  float red, float green, float blue);
