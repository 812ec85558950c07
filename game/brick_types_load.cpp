// Loading brick types from "data/scripts/BRIQUES.TXT", their theme pictures
// and one box mesh per type in use.
#include "engine/render_state_names.h"
#include "game/bricks.h"

#include "engine/renderer.h"
#include "game/front_end_values.h"
#include "game/game_picture.h"
#include "game/level_file.h"
#include "game/load_report.h"
#include "game/main_description.h"
#include "game/sprite_sheet_schema.h"

#include <algorithm>
#include <iterator>
#include <string>

// Reads the brick types from a script, uploads their theme pictures and builds one textured box
// mesh with its vertex container per type in use. The use word in texture_id carries the state
// between steps: 0 before the read, 1 for a type that was read, then 5 or -1. Marking must
// therefore come after the read and before the meshes, which are built only for positive values.
// Meshes survive later loads until brick_meshes_free resets the built flag.
const char* const BRICK_TYPES_PATH = "data/scripts/BRIQUES.TXT";

// Only the first element starts as -1, which is enough to make the list empty before the first
// load.
int g_brick_used[BRICK_USED_SIZE] = {-1};
Object3D* g_brick_meshes[BRICK_TYPE_COUNT] = {};
VertexBufferContainer g_brick_containers[BRICK_TYPE_COUNT];
bool g_brick_meshes_built = false;
int g_brick_theme = 0;

namespace {

constexpr int BRICK_USE_READ = 1;
constexpr float BRICK_DEPTH = 0.025f;
constexpr float BOX_SHRINK = 0.95f;
constexpr int BRICK_PICTURE_SIZE = 256;
// Position, colour and the vertices' own texture coordinates.
constexpr int BRICK_CONTAINER_FLAGS = CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_FACE_UV | CONTAINER_VERTEX_UV;

// Points at g_brick_types itself, so reading the script fills the table in place.
const SpriteSheetSchema BRICK_SCHEMA = sprite_sheet_schema(g_brick_types, BRICK_TYPE_COUNT, nullptr);

// Corner k of the box, k = 0..7, as signs of x, y, z.
constexpr int CORNER_SIGNS[8][3] = {{-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                                    {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// Corner numbers of each face in vertex order; brick_box_face relies on this order when it gives
// out texture corners.
constexpr int FACE_CORNERS[6][4] = {{0, 1, 2, 3}, {4, 5, 1, 0}, {7, 6, 5, 4},
                                    {3, 2, 6, 7}, {6, 2, 1, 5}, {3, 7, 4, 0}};

void load_theme_pictures(const char* prefix, int themes)
{
    // Without a prefix the textures already loaded stay as they are.
    if (!prefix)
        return;
    Renderer& r = g_renderer;
    Image picture;
    for (int i = 1; i <= themes; ++i) {
        for (int j = 0; j < BRICK_THEME_FRAMES; ++j) {
            // Themes count from 1 in file names but from 0 in texture ids: theme 2, frame 3 is the
            // file ending in 2_3.png and id 300 + 5 + 3 = 308.
            const int id = BRICK_THEME_TEXTURE_BASE + BRICK_THEME_FRAMES * (i - 1) + j;
            const std::string path = std::string(prefix) + std::to_string(i) + "_" + std::to_string(j) + ".png";
            // Deleted before the load, so a picture that fails to load leaves no texture of an
            // earlier theme under this id.
            r.delete_texture(id);
            if (!game_picture_load(path.c_str(), 0, picture))
                continue;
            // Mipmaps are off for this upload only; the state is shared by the whole renderer and
            // must be turned on again.
            r.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOff);
            game_texture_upload(r, id, BRICK_PICTURE_SIZE, picture, 0);
            r.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOn);
            image_free(picture);
        }
    }
}

void build_meshes()
{
    g_brick_meshes_built = true;
    for (int t = 0; t < BRICK_TYPE_COUNT; ++t) {
        const BrickType& type = g_brick_types[t];
        // Types not in use hold -1 by now and get neither mesh nor container.
        if (type.texture_id <= 0)
            continue;
        const BrickFootprint f = brick_footprint(t);
        delete g_brick_meshes[t];
        g_brick_meshes[t] = brick_box_mesh_build(f.columns * GRID_CELL_WIDTH, f.rows / 30.0f, BRICK_DEPTH,
                                                 type.u_left, type.v_top, type.u_right, type.v_bottom);
        g_brick_containers[t].set_renderer(&g_renderer);
        g_brick_containers[t].fill_from_object(*g_brick_meshes[t], BRICK_CONTAINER_FLAGS);
    }
}

} // namespace

const SchemaEntry* brick_types_schema()
{
    return BRICK_SCHEMA.rows;
}

void brick_types_prepare()
{
    for (BrickType& t : g_brick_types)
        t.texture_id = 0;
}

void brick_types_mark_used()
{
    // With 128 entries for at most 64 types, a -1 always remains behind the last listed type.
    std::fill(std::begin(g_brick_used), std::end(g_brick_used), -1);
    int listed = 0;
    for (int t = 0; t < BRICK_TYPE_COUNT; ++t) {
        if (g_brick_types[t].texture_id == BRICK_USE_READ) {
            g_brick_used[listed++] = t;
            g_brick_types[t].texture_id = BRICK_USE_LOADED;
        } else {
            g_brick_types[t].texture_id = BRICK_USE_NONE;
        }
    }
}

void brick_types_load(int for_editor)
{
    brick_types_prepare();
    // The rectangle settings are globals shared with other schema reads, so they must be set
    // before script_file_read; the origin is changed again right after it.
    g_schema_rect_divisor = 255.0f;
    g_schema_rect_origin_x = 1;
    g_schema_rect_origin_y = 1;
    script_file_read(BRICK_SCHEMA.rows, BRICK_TYPES_PATH);
    g_schema_rect_origin_x = 0;
    g_schema_rect_origin_y = 1;
    // Must run before brick_types_mark_used, which replaces every use word of 1.
    if (std::none_of(std::begin(g_brick_types), std::end(g_brick_types),
                     [](const BrickType& t) { return t.texture_id == BRICK_USE_READ; }))
        load_report(BRICK_TYPES_PATH, "no brick type: levels show no bricks");

    if (g_setting_3d_off || for_editor)
        load_theme_pictures(g_brick_picture_prefix_2d, g_brick_theme_count_2d);
    else
        load_theme_pictures(g_brick_picture_prefix_3d, g_brick_theme_count_3d);

    brick_types_mark_used();
    // A later load with the meshes still built changes types and pictures but keeps the old boxes;
    // call brick_meshes_free first to have them follow new rectangles.
    if (!g_brick_meshes_built)
        build_meshes();
}

void brick_types_load_default()
{
    brick_types_load(0);
}

void brick_box_face(Object3D& box, int f, float u0, float v0, float u1, float v1)
{
    // Each face owns four vertices, shared with no other face, so it can carry its own texture
    // corners. The last vertex gets the rectangle's (u0, v0) corner and the first gets (u0, v1).
    box.set_quad(2 * f, 4 * f + 3, 4 * f + 2, 4 * f + 1, 4 * f);
    box.vertices[4 * f + 3].uv0.set(u0, v0);
    box.vertices[4 * f + 2].uv0.set(u1, v0);
    box.vertices[4 * f + 1].uv0.set(u1, v1);
    box.vertices[4 * f].uv0.set(u0, v1);
}

Object3D* brick_box_mesh_build(float w, float h, float d, float u0, float v0, float u1, float v1)
{
    Object3D* box = new Object3D();
    box->allocate(24, 12);
    // Half sizes around the origin, so the box turns about its centre. The shrink leaves a gap
    // between neighbours: a width of 0.05 gives 0.02375 to each side, 0.0025 short in all.
    const float half[3] = {BOX_SHRINK * w / 2, BOX_SHRINK * h / 2, BOX_SHRINK * d / 2};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int* sign = CORNER_SIGNS[FACE_CORNERS[f][k]];
            ObjectVertex& v = box->vertices[4 * f + k];
            v.position.set(sign[0] * half[0], sign[1] * half[1], sign[2] * half[2]);
            v.colour.set(1.0f, 1.0f, 1.0f, 1.0f);
        }
        brick_box_face(*box, f, u0, v0, u1, v1);
    }
    for (int j = 0; j < box->face_count; ++j)
        box->faces[j].material = 0;
    box->link_faces();
    box->compute_normals(-1);
    return box;
}

void brick_meshes_free()
{
    for (int t = 0; t < BRICK_TYPE_COUNT; ++t) {
        g_brick_containers[t].release();
        delete g_brick_meshes[t];
        g_brick_meshes[t] = nullptr;
    }
    // Lets the next brick_types_load build the meshes again.
    g_brick_meshes_built = false;
}
