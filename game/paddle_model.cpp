// Loading and freeing the paddle's 3D model.
#include "game/paddle_model.h"

#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "game/game_mesh.h"
#include "game/game_picture.h"
#include "game/load_report.h"
#include "media/scene.h"

#include <algorithm>
#include <string>

// Loads the paddle's meshes and pictures, prepares a vertex container for each mesh and frees them
// all again. Loading first frees what an earlier load left, then copies the meshes out of a
// temporary scene, recentres and measures the five pieces, uploads the textures and fills the
// containers. One ready flag, set last, tells the drawing code whether the whole set arrived;
// after a partial load it stays false, though what did load is kept until the next free.
Object3D* g_paddle_part_meshes[PADDLE_PART_COUNT] = {};
Object3D* g_paddle_ice_mesh = nullptr;
VertexBufferContainer g_paddle_part_containers[PADDLE_PART_COUNT];
VertexBufferContainer g_paddle_ice_container;
PaddlePartBounds g_paddle_part_bounds[PADDLE_PART_COUNT] = {};

namespace {

const char* const MODEL_FOLDER = "data/3d/raquette/";
const char* const MODEL_PATH = "data/3d/raquette/raquette.3d";
// The order must follow PaddlePart, with the ice block in the extra last place, because the loops
// pair names and slots by index.
const char* const NODE_NAMES[PADDLE_PART_COUNT + 1] = {"couvercle0", "cote_gauch", "centre",
                                                       "cote_droit", "couvercle_", "glace"};
// Picture i becomes texture 1000 + i, so this order must match the PADDLE_TEXTURE constants:
// "co_vert.png" at index 4 is 1004, the green one.
const char* const PICTURE_NAMES[PADDLE_TEXTURE_COUNT] = {"centre.png",   "co_blanc.png", "co_bleu.png",
                                                         "co_rouge.png", "co_vert.png",  "couv_nor.png",
                                                         "couv_gra.png", "couv_inv.png", "gel.png"};

// Records which uploads succeeded, so that freeing after a partial load deletes just the textures
// made here.
bool s_textures_made[PADDLE_TEXTURE_COUNT] = {};
bool s_ready = false;

// Returns the pointer itself by reference, so that loading and freeing can assign to it; index
// PADDLE_PART_COUNT means the ice block.
Object3D*& node_mesh_slot(int k)
{
    return k < PADDLE_PART_COUNT ? g_paddle_part_meshes[k] : g_paddle_ice_mesh;
}

VertexBufferContainer& node_container(int k)
{
    return k < PADDLE_PART_COUNT ? g_paddle_part_containers[k] : g_paddle_ice_container;
}

// Keeps a mirrored copy of each named node's mesh; false when one is missing.
bool meshes_load()
{
    Scene scene;
    scene.load(MODEL_PATH);
    scene.set_option(0, 0);
    scene.set_option(2, 0);
    scene.upload_group_textures(0, MODEL_FOLDER);
    bool all = true;
    for (int k = 0; k <= PADDLE_PART_COUNT; ++k) {
        const SceneNode* node = scene.find_node(NODE_NAMES[k]);
        // The copy belongs to this file and is deleted in paddle_model_free, so it outlives the
        // scene cleared below. A missing or empty node stores null and the loop goes on, leaving
        // every slot with a definite value.
        Object3D* copy = node && node->mesh && node->mesh->vertex_count > 0 ? node->mesh->flipped_copy() : nullptr;
        node_mesh_slot(k) = copy;
        all = all && copy;
    }
    scene.clear();
    return all;
}

// Uploads each picture at its own size; false when one has no pixels.
bool textures_load()
{
    Renderer& r = g_renderer;
    bool all = true;
    g_image_tint_enabled = 0;
    g_image_alpha = 255;
    for (int i = 0; i < PADDLE_TEXTURE_COUNT; ++i) {
        const std::string path = std::string(MODEL_FOLDER) + PICTURE_NAMES[i];
        Image picture;
        if (game_picture_load(path.c_str(), 0, picture)) {
            r.create_texture(PADDLE_TEXTURE_CENTRE + i, picture.width, picture.height, picture.pixels, picture.width,
                             picture.height, 0);
            s_textures_made[i] = true;
        } else {
            all = false;
        }
        image_free(picture);
    }
    return all;
}

}  // namespace

PaddlePartBounds paddle_part_bounds(Object3D* mesh)
{
    // A null mesh returns this all-zero box, so a missing piece needs no check in the caller.
    PaddlePartBounds b = {};
    if (!mesh)
        return b;
    mesh->recentre();
    for (int v = 0; v < mesh->vertex_count; ++v) {
        const Vec3& p = mesh->vertices[v].position;
        b.min_x = std::min(b.min_x, p.x);
        b.max_x = std::max(b.max_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_y = std::max(b.max_y, p.y);
        b.min_z = std::min(b.min_z, p.z);
        b.max_z = std::max(b.max_z, p.z);
    }
    return b;
}

void paddle_model_load()
{
    paddle_model_free();
    const bool meshes = meshes_load();
    if (!meshes) game_model_report(MODEL_PATH, "the paddle is drawn without the parts it lacks");
    // This must come before the containers are filled, because measuring also recentres the mesh
    // and so moves its vertices. The ice block is not measured and keeps the origin it has in the
    // file.
    for (int k = 0; k < PADDLE_PART_COUNT; ++k)
        g_paddle_part_bounds[k] = paddle_part_bounds(g_paddle_part_meshes[k]);
    const bool textures = textures_load();
    for (int k = 0; k <= PADDLE_PART_COUNT; ++k) {
        if (Object3D* mesh = node_mesh_slot(k)) {
            node_container(k).set_renderer(&g_renderer);
            node_container(k).fill_sphere_mapped(*mesh);
        }
    }
    // One missing mesh or picture is enough to send the paddle back to sprites.
    s_ready = meshes && textures;
}

void paddle_model_free()
{
    // Before the first load the slots are null and the flags false, so the deletes here have
    // nothing to do.
    for (int k = 0; k <= PADDLE_PART_COUNT; ++k) {
        delete node_mesh_slot(k);
        node_mesh_slot(k) = nullptr;
        node_container(k).release();
    }
    for (int i = 0; i < PADDLE_TEXTURE_COUNT; ++i) {
        if (s_textures_made[i])
            g_renderer.delete_texture(PADDLE_TEXTURE_CENTRE + i);
        s_textures_made[i] = false;
    }
    std::fill(std::begin(g_paddle_part_bounds), std::end(g_paddle_part_bounds), PaddlePartBounds{});
    s_ready = false;
}

bool paddle_model_ready()
{
    return s_ready;
}
