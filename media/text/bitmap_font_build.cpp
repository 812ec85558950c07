#include <cstring>

#include "engine/renderer.h"
#include "media/media_file.h"
#include "media/png_check.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_files.h"

namespace {

constexpr int PAGE_BYTES = BITMAP_FONT_PAGE_SIZE * BITMAP_FONT_PAGE_SIZE * 4;

std::string default_characters()
{
    std::string list;
    for (int c = 33; c <= 255; ++c) list.push_back(char(c));
    return list;
}

// Reads the font file at `path` into `picture`, which the caller frees: empty,
// or what keeps the file from giving a font.
std::string font_picture_read(const char* path, Image& picture)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (!win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, &fault)) return fault;
    fault = png_read_whole(bytes.data(), bytes.size(), picture, AlphaMode::Opaque);
    return fault.empty() ? bitmap_font_picture_fault(picture) : fault;
}

}  // namespace

std::string bitmap_font_picture_fault(const Image& picture)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return "no picture";
    if (!picture.has_alpha || picture.is_grey) return "a picture without alpha, whose glyphs cannot be told apart";
    if (picture.height > BITMAP_FONT_PAGE_SIZE)
        return "a picture " + std::to_string(picture.height) + " pixels high, more than a font's " +
               std::to_string(BITMAP_FONT_PAGE_SIZE);
    return std::string();
}

std::string bitmap_font_file_fault(const char* path)
{
    Image picture;
    const std::string fault = font_picture_read(path, picture);
    image_free(picture);
    return fault;
}

BitmapFont::BitmapFont()
{
    for (int& g : glyph_lookup) g = -1;
}

std::vector<std::vector<uint8_t>> BitmapFont::build_pages(const Image& picture, const char* character_list, int base)
{
    texture_base = base;
    characters = character_list ? std::string(character_list) : default_characters();
    if (characters.size() > size_t(BITMAP_FONT_GLYPHS)) characters.resize(BITMAP_FONT_GLYPHS);
    for (BitmapGlyph& g : glyphs) g = BitmapGlyph{};
    for (int& g : glyph_lookup) g = -1;
    picture_width = picture.width;
    glyph_height = picture.height;
    std::vector<std::vector<uint8_t>> pages;
    const int w = picture.width, h = picture.height;
    if (!bitmap_font_picture_fault(picture).empty()) return pages;

    // A separator column has alpha 0 in every pixel.
    std::vector<bool> separator(size_t(w), true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture.pixels[(size_t(y) * w + x) * 4 + 3] != 0) separator[x] = false;

    // Cut, left to right in list order; the scan stops at the right edge.
    const int count = int(characters.size());
    int cut = 0;
    for (int cursor = 0; cut < count; ++cut) {
        while (cursor < w && separator[cursor]) cursor++;
        if (cursor >= w) break;
        glyphs[cut].source_column = cursor++;
        while (cursor < w && !separator[cursor]) cursor++;
        glyphs[cut].width = cursor - glyphs[cut].source_column;
    }

    // Pack rows into pages; a glyph too wide for a page row is left out.
    std::vector<bool> placed(size_t(count), false);
    pages.emplace_back(PAGE_BYTES, 0);
    int top = 0;
    int i = 0;
    while (i < cut) {
        if (glyphs[i].width >= BITMAP_FONT_PAGE_SIZE) {
            i++;
            continue;
        }
        if (top + h > BITMAP_FONT_PAGE_SIZE) break;  // no page left
        const int first = glyphs[i].source_column;
        int right = first;
        int j = i;
        for (; j < cut && glyphs[j].source_column + glyphs[j].width - first < BITMAP_FONT_PAGE_SIZE; ++j) {
            glyphs[j].texture_x = glyphs[j].source_column - first;
            glyphs[j].texture_y = top;
            glyphs[j].texture_id = base + int(pages.size()) - 1;
            placed[j] = true;
            right = glyphs[j].source_column + glyphs[j].width;
        }
        uint8_t* page = pages.back().data();
        for (int y = 0; y < h; ++y)
            std::memcpy(page + (size_t(top + y) * BITMAP_FONT_PAGE_SIZE) * 4,
                        picture.pixels + (size_t(y) * w + first) * 4, size_t(right - first) * 4);
        top += h + 1;
        if (top + h > BITMAP_FONT_PAGE_SIZE && pages.size() < size_t(BITMAP_FONT_MAX_PAGES)) {
            pages.emplace_back(PAGE_BYTES, 0);
            top = 0;
        }
        i = j;
    }
    for (int k = 0; k < count; ++k) {
        if (placed[k]) {
            glyph_lookup[uint8_t(characters[k])] = k;
        } else {
            glyphs[k] = BitmapGlyph{};
        }
    }
    return pages;
}

std::string BitmapFont::build(const char* path, const char* character_list, int base)
{
    Image picture;
    const std::string fault = font_picture_read(path, picture);
    std::vector<std::vector<uint8_t>> pages = build_pages(picture, character_list, base);
    image_free(picture);
    page_count = int(pages.size());
    if (renderer)
        for (int p = 0; p < page_count; ++p)
            renderer->create_square_texture(texture_base + p, BITMAP_FONT_PAGE_SIZE, pages[p].data(),
                                            BITMAP_FONT_PAGE_SIZE, 1);
    return fault;
}

void BitmapFont::release_textures()
{
    if (!renderer) return;
    for (int p = 0; p < page_count; ++p) renderer->delete_texture(texture_base + p);
}
