// Loading and freeing the enemy types.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "game/load_report.h"
#include "game/creature_script_names.h"
#include "game/enemy_host.h"
#include "game/enemy_types.h"
#include "game/enemy_types_load.h"
#include "game/game_mesh.h"
#include "game/game_picture.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "media/scene.h"
#include "platform/win32/win_files.h"
#include "script/description_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Fills the enemy type tables from text files. The schema points into the s_ values, so reading a
// file stores its keys there, and enemy_type_load then turns them into table entries, textures and
// models. These values are shared by every type and hold one file at a time, so they are reset
// before and after each load. A MECHA key selects the animated model path; without it the type is
// built from sprite planes.
enum TypeText { MECHA, OBJET3D_0, OBJET3D_1, TEXTURE, TEXTURE2, TYPE_TEXTS };

char* s_type_texts[TYPE_TEXTS] = {};
int32_t s_life = 0;
int32_t s_fire = 0;
int32_t s_flip = 0;

// The row carries the address of the slot, so the reader stores the text there directly. A new
// text key needs an enumerator before TYPE_TEXTS, or the reset would not cover it.
constexpr SchemaEntry type_text_row(const char* keyword, int slot)
{
    return {SchemaKind::String, keyword, &s_type_texts[slot], nullptr, nullptr, nullptr, 0};
}

constexpr SchemaEntry type_int_row(const char* keyword, int32_t* to)
{
    return {SchemaKind::Int, keyword, nullptr, to, nullptr, nullptr, 0};
}

const SchemaEntry TYPE_SCHEMA[] = {
    {SchemaKind::Block, "BUIBUIDEF", nullptr, nullptr, nullptr, nullptr, 0},
    type_int_row("VIE", &s_life),
    type_int_row("TIR", &s_fire),
    type_text_row("MECHA", MECHA),
    type_text_row("OBJET3D_0", OBJET3D_0),
    type_text_row("OBJET3D_1", OBJET3D_1),
    type_text_row("TEXTURE", TEXTURE),
    type_text_row("TEXTURE2", TEXTURE2),
    type_int_row("FLIP", &s_flip),
    {SchemaKind::BlockEnd, "BUIBUIDEF", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// Every key starts empty for each file, so nothing leaks from the last one.
void type_values_reset()
{
    // The texts are owned here and released with free. Setting them to null makes a repeated reset
    // harmless and lets the loaders tell an absent key.
    for (char*& text : s_type_texts) {
        std::free(text);
        text = nullptr;
    }
    s_life = s_fire = s_flip = 0;
}

void upload_picture(int id, const char* path)
{
    Renderer& r = g_renderer;
    // The old texture goes first, even without a path, so a reloaded type does not keep the
    // picture of its previous file.
    r.delete_texture(id);
    if (!path)
        return;
    // Tint and alpha are global picture settings, so they are set before the load rather than left
    // as an earlier picture had them.
    g_image_tint_enabled = 0;
    g_image_alpha = 255;
    Image picture;
    if (game_picture_load(path, 0, picture))
        game_texture_upload(r, id, picture.width, picture, 0);
    image_free(picture);
}

void models_free(int t)
{
    // Goes through all frame slots, not just the used ones. Since each is set to null, a second
    // call does nothing more to them.
    for (Object3D*& model : g_enemy_models[t]) {
        delete model;
        model = nullptr;
    }
    g_enemy_containers[t].release();
}

void model_type_load(int t, const char* path)
{
    Scene scene;
    scene.set_option(0, 0);
    scene.set_option(2, 0);
    scene.load(path);
    scene.upload_group_textures(0, "data/");
    int frames = 0;
    // Searching by rising id puts the frames in id order, whatever the order of the node list. Ids
    // without a mesh leave no gap: meshes at ids 0, 2 and 3 of five nodes become frames 0, 1 and
    // 2.
    for (int id = 0; id < scene.nodes.count && frames < ENEMY_MODEL_FRAMES; ++id) {
        for (SceneNode* node = scene.nodes.first; node; node = node->next) {
            if (node->id != id || !node->mesh)
                continue;
            // The frames are clones because the scene is cleared at the end, while the type keeps
            // its models until models_free.
            Object3D* model = node->mesh->clone();
            if (!model)
                break;
            for (int f = 0; f < model->face_count; ++f)
                model->faces[f].texture = static_cast<int16_t>(ENEMY_TEXTURE_BASE + t);
            g_enemy_models[t][frames++] = model;
            break;
        }
    }
    g_enemy_model_frames[t] = frames;
    g_enemy_anim_frames[t] = frames;
    if (frames == 0) game_model_report(path, "that enemy type is not drawn");
    // Only frame 0 fills the container, so there must be at least one frame.
    if (frames > 0) {
        g_enemy_models[t][0]->stage1_texture = ENEMY_TEXTURE_BASE + t;
        g_enemy_containers[t].set_renderer(&g_renderer);
        g_enemy_containers[t].fill_sphere_mapped(*g_enemy_models[t][0]);
    }
    scene.clear();
}

void sprite_type_load(int t)
{
    // The -1 is what makes enemy_animate treat the type as a sprite.
    g_enemy_model_frames[t] = -1;
    g_enemy_anim_frames[t] = 0;
    Object3D*& first = g_enemy_models[t][0];
    Object3D*& second = g_enemy_models[t][1];
    constexpr const char* INSTEAD = "that enemy type is drawn without it";
    first = s_type_texts[OBJET3D_0] ? game_mesh_load(s_type_texts[OBJET3D_0], INSTEAD) : nullptr;
    second = s_type_texts[OBJET3D_1] ? game_mesh_load(s_type_texts[OBJET3D_1], INSTEAD) : nullptr;
    if (first) {
        first->stage1_texture = ENEMY_TEXTURE_BASE + t;
        first->texture_switch = s_flip;
        g_enemy_containers[t].set_renderer(&g_renderer);
        g_enemy_containers[t].fill_sphere_mapped(*first);
    }
    // Without a TEXTURE2 key the second plane falls back to the type's first picture.
    if (second)
        second->stage1_texture = s_type_texts[TEXTURE2] ? ENEMY_SECOND_TEXTURE_BASE + t : ENEMY_TEXTURE_BASE + t;
}

}  // namespace

const SchemaEntry* enemy_type_schema()
{
    return TYPE_SCHEMA;
}

void enemy_type_load(int t, const char* path)
{
    if (t < 0 || t >= ENEMY_TYPE_CAPACITY)
        return;
    ScriptProgram& program = g_enemy_programs[t];
    program.clear();
    // The old models, script and flags are dropped before reading, so a file that is missing
    // leaves nothing of the previous type behind.
    models_free(t);
    g_enemy_bound[t] = false;
    g_enemy_faulted[t] = false;
    g_enemy_files[t] = path ? path : "";
    type_values_reset();
    if (path && win_path_exists(path)) {
        // The reader has no program argument, so this global names the target while the file is
        // read and is cleared straight after.
        g_script_program = &program;
        script_reports_begin();
        script_file_read(TYPE_SCHEMA, path);
        g_script_program = nullptr;
        // Binding needs the whole script, so it follows the read. Its result decides whether
        // enemy_type_usable accepts the type.
        g_enemy_bound[t] = program.bind_host(ENEMY_HOST_TABLE, ENEMY_THIS_TABLE);
        script_reports_end(path, g_enemy_bound[t]);
    }
    // With no file these are the zeros from the reset, so the fire chance is 0 and no shot is
    // drawn.
    g_enemy_life[t] = s_life;
    g_enemy_fire_chance[t] = s_fire;
    upload_picture(ENEMY_TEXTURE_BASE + t, s_type_texts[TEXTURE]);
    upload_picture(ENEMY_SECOND_TEXTURE_BASE + t, s_type_texts[TEXTURE2]);
    if (s_type_texts[MECHA])
        model_type_load(t, s_type_texts[MECHA]);
    else
        sprite_type_load(t);
    // Must come after the pictures and models, which still read the texts.
    type_values_reset();
}

void enemy_types_load()
{
    // Must run first, as the type count and the file prefix used below come from the main
    // description.
    main_description_read();
    const int count = g_enemy_type_count < ENEMY_TYPE_CAPACITY ? g_enemy_type_count : ENEMY_TYPE_CAPACITY;
    for (int t = 0; t < count; ++t) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s%d.txt", g_enemy_file_prefix ? g_enemy_file_prefix : "", t);
        enemy_type_load(t, path);
        // Progress counts finished types: after the third of eight the bar stands at 0.375.
        loading_bar_draw(static_cast<float>(t + 1) / static_cast<float>(count));
    }
}

void enemy_types_free()
{
    // Covers the full capacity instead of the current type count, so a type loaded directly
    // through enemy_type_load is freed as well.
    for (int t = 0; t < ENEMY_TYPE_CAPACITY; ++t) {
        g_enemy_programs[t].clear();
        g_enemy_bound[t] = false;
        g_enemy_faulted[t] = false;
        g_renderer.delete_texture(ENEMY_TEXTURE_BASE + t);
        g_renderer.delete_texture(ENEMY_SECOND_TEXTURE_BASE + t);
        models_free(t);
    }
}
