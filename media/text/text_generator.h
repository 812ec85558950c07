// Solid 3D text: TrueType glyph outlines flattened, grouped into outer shapes
// with their holes, triangulated into front and back caps and joined by side
// walls (optionally bevelled). Glyph meshes are cached per character byte; a
// string becomes a mesh and up to three vertex-buffer containers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math3d.h"

struct Renderer;
struct Object3D;
struct VertexBufferContainer;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// Capacities of one glyph build; what exceeds them is left out.
constexpr int GLYPH_MAX_OUTLINE_VERTICES = 20000;
constexpr int GLYPH_MAX_CAP_VERTICES = 20000;
constexpr int GLYPH_MAX_TRIANGLES = 20000;
constexpr int GLYPH_MAX_CONTOURS = 32;
// Capacities of one string build.
constexpr int STRING_MAX_VERTICES = 900000;
constexpr int STRING_MAX_FACES = 300000;

constexpr int GLYPH_FLAG_BEVELLED = 2;

// Colour, and texture or mode, of one part of a glyph: 0 front cap, 1 back
// cap, 2 back edge, 3 bevel rings (and the first side band), 4 front edge
// (and the bevel bands).
struct TextLayer {
    Vec4 colour;
    int32_t mode = 0;
    int32_t texture = -1;
};

extern const char* const TEXT3D_SCRIPT;
extern const char* const TEXT3D_SHADOW_SCRIPT;

struct TextGenerator {
    Renderer* renderer = nullptr;
    Object3D* glyph_meshes[256] = {};
    float advances[256] = {};
    FT_FaceRec_* face = nullptr;
    std::vector<uint8_t> face_bytes;  // the font file the face reads
    FT_LibraryRec_* library = nullptr;
    float half_depth = 0.1f;
    float side_repeat = 4.0f;
    float bevel_width = 0.015f;
    int32_t lit = 0;
    int32_t bevelled = 0;
    float bevel_height = 0.8f;
    TextLayer layers[5];
    Object3D* string_mesh = nullptr;
    VertexBufferContainer* plain_container = nullptr;
    VertexBufferContainer* textured_container = nullptr;
    VertexBufferContainer* shadow_container = nullptr;

    TextGenerator();
    ~TextGenerator();
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    // Starts FreeType (once per generator), empties the glyph cache and
    // resets the layers.
    void init();
    void set_renderer(Renderer* r) { renderer = r; }
    // 128 pixels per em. 0, or -1 when the font cannot be used (glyphs are
    // then empty).
    int load_font(const char* path);
    void set_param(int id, uint32_t value) { configure(id, value, 0); }
    void configure(int id, uint32_t a, uint32_t b);
    Object3D* glyph_mesh(int ch);
    float glyph_advance(int ch) const { return advances[ch & 0xFF]; }
    void build_glyph(int ch, float steps, int flags);
    void build_string(const char* text);
    void clear();
    // Draws the built string: the plain container, then the environment one.
    void draw_string();
    // The crease-quad container with WORLD, VIEWPROJ and decal 0 set; null
    // when no string is built.
    VertexBufferContainer* prepare_shadow_container();

private:
    void reset_layers();
    void drop_string();
};

// Axis boxes of contours in the glyph plane: {xmin, zmin, xmax, zmax}.
struct GlyphBox {
    float xmin, zmin, xmax, zmax;
};
bool glyph_box_corner_within(const GlyphBox& a, const GlyphBox& b);
bool glyph_boxes_touch(const GlyphBox& a, const GlyphBox& b);

// Draws an environment-mapped text container at full alpha and colour, its
// texture slot 1 named "tex", with WORLD and VIEWPROJ set.
void text_env_container_draw(Renderer& renderer, VertexBufferContainer& container);

extern TextGenerator g_message_generators[2];
