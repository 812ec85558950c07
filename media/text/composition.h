// Composed screens: UTF-16 layout files describing fonts, pictures and a list
// of layers, rendered in software into one RGBA picture of the output size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;

constexpr int COMPOSITION_CAPACITY = 256;   // fonts, bitmaps and layers each
constexpr int COMPOSITION_TEXT_MAX = 255;   // characters of a line, token or layer text
constexpr int COMPOSITION_PATH_MAX = 255;   // bytes of base folder + "/" + file name
constexpr int COMPOSITION_MAX_SIDE = 8192;  // largest output or cloud side
constexpr int COMPOSITION_FONT_SIZE_MAX = 2048;

struct CompositionBitmap {
    std::string file_name;
    std::u16string name;
    int width = 0;
    int height = 0;
    uint8_t* pixels = nullptr;  // RGBA, malloc'd, owned
    int shadow = 0;
    int shadow_dx = 0;
    int shadow_dy = 0;
    int outline = 0;
};

struct CompositionFont {
    std::string file_name;
    std::u16string name;
    FT_FaceRec_* face = nullptr;  // owned
    std::vector<uint8_t> face_bytes;  // the font file the face reads
    int ascender = 0;
    int descender = 0;
    int bold_advance = 0;  // 26.6
    int size = 0;
    int shadow = 0;
    int shadow_dx = 0;
    int shadow_dy = 0;
    int outline = 0;
    int gradient = 0;  // 0 none, 1 DEGRADE, 2 SINUS
    int first_colour[3] = {};
    int second_colour[3] = {};
    uint8_t bold = 0;
};

enum CompositionLayerKind : int {
    LAYER_MOSAIC = 1,
    LAYER_TEXT = 2,
    LAYER_BITMAP = 3,
    LAYER_STRETCH = 4,
    LAYER_GRADIENT_BOX = 5,
    LAYER_CENTRED_TEXT = 6,
    LAYER_FEATHERED_BITMAP = 7,
    LAYER_WAVE = 8,
    LAYER_SHADED_WAVE = 9,
    LAYER_EMBOSS = 10,
};

struct CompositionLayer {
    int kind = 0;
    int x = 0;  // design units; EMBOSS light position; ONDEOMBREE light vector
    int y = 0;
    std::u16string name;
    std::u16string text;
    int width = 0;
    int height = 0;
    int colour[3] = {};  // box colour, or EMBOSS channel weights
    int wave_amplitude = 0;
    int wave_count = 0;  // also the EMBOSS light radius
};

struct Composition {
    int bitmap_count = 0;
    CompositionBitmap bitmaps[COMPOSITION_CAPACITY];
    int font_count = 0;
    CompositionFont fonts[COMPOSITION_CAPACITY];
    int layer_count = 0;
    CompositionLayer layers[COMPOSITION_CAPACITY];
};

// Composer state shared by reading and rendering.
struct ComposerState {
    int design_width = 1280;
    int design_height = 1024;
    int output_width = 1280;
    int output_height = 1024;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    float shadow_scale_x = 1.0f;
    float shadow_scale_y = 1.0f;
    const char* base_folder = ".";
};
extern ComposerState g_composer;

// Sets the design size and the base folder (kept by reference); the output
// size becomes the design size and every scale 1.
void composition_set_design(int width, int height, const char* base_folder);
// Sets the output size and the scales derived from it. Sizes outside
// 1..COMPOSITION_MAX_SIDE are refused.
void composition_set_output(int width, int height);

// Reads a composition file; null, with a line on stderr saying why, when it
// cannot be read (also when it is larger than 16 MB: no composition is) or
// has no UTF-16 signature.
Composition* composition_read(const char* path);
// The same for the file's bytes; path only names it in messages.
Composition* composition_read_memory(const uint8_t* bytes, size_t size, const char* path);
// Frees the pictures, the faces and the record (null accepted).
void composition_free(Composition* composition);

// Renders the layers in order onto a black picture of the output size:
// output_width x output_height x 4 bytes, malloc'd, owned by the caller.
// Null when memory runs out.
uint8_t* composition_render(const Composition& composition);

int composition_find_font(const std::u16string& name, const Composition& composition);
int composition_find_bitmap(const std::u16string& name, const Composition& composition);
