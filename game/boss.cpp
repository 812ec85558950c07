// The boss of a level: loading its file and freeing it.
#include "game/boss.h"

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "game/boss_host.h"
#include "game/load_report.h"
#include "game/creature_script_names.h"
#include "game/enemy_types.h"
#include "game/game_mesh.h"
#include "game/game_picture.h"
#include "media/scene.h"
#include "platform/win32/win_files.h"
#include "script/description_file.h"

#include <cstdlib>
#include <cstring>

// Builds the boss from a description file and tears it down again. boss_load clears the previous
// boss, lets the schema fill the static text and integer slots and the script program, then turns
// those slots into textures, meshes and the fields of g_boss. The slots are only scratch space and
// are emptied once the values are copied, so later code must read g_boss and the other globals.
// boss_free undoes all of it, using s_pictures_named to know which textures to delete.
Boss g_boss;
ScriptProgram g_boss_program;
bool g_boss_faulted = false;
// Set as soon as the file is known to exist, so it still names the file when binding its script
// fails.
std::string g_boss_file;
VertexBufferContainer g_boss_body;
VertexBufferContainer g_boss_sat1;
VertexBufferContainer g_boss_sat2;
// Owned clones, deleted by meshes_free. The used entries of each animation are packed from index
// 0, and g_boss_anim_frames holds their number.
Object3D* g_boss_anim_models[BOSS_ANIMATIONS][BOSS_ANIM_FRAMES] = {};
int g_boss_anim_frames[BOSS_ANIMATIONS] = {};
Object3D* g_boss_corps[2] = {};
Object3D* g_boss_sat_planes[2][2] = {};
// Never below 1: a boss with 0 or negative energy gets 1 here, while g_boss.NRJ keeps the value
// from the file.
int g_boss_energy_start = 1;

namespace {

// The first four slots must stay together and in animation order, because boss_load reaches them
// as MECHA_WALK + i. TEXT_SLOTS must stay last, as it sizes s_texts.
enum TextSlot {
    MECHA_WALK,
    MECHA_FIRE,
    MECHA_LEFT,
    MECHA_RIGHT,
    CORPS_0,
    CORPS_1,
    SAT1_0,
    SAT1_1,
    SAT2_0,
    SAT2_1,
    TEXTURE_BODY,
    TEXTURE_SAT1,
    TEXTURE_SAT2,
    TEXT_SLOTS
};

enum IntSlot {
    RAYONBOSS,
    RAYONSAT1,
    RAYONSAT2,
    SCALE,
    NBRESATS,
    NRJBOSS,
    NRJSAT1,
    NRJSAT2,
    GENTYPEBUIBUI,
    XGENBUIBUI,
    YGENBUIBUI,
    FREQUENCEGEN,
    TIR,
    ANGLEROTATION,
    FREQUENCEBONUS,
    FREQUENCEMALUS,
    FREQUENCETHUNDER,
    FREQUENCEGIGABLITZ,
    INT_SLOTS
};

// Owned strings released with std::free, so whatever fills them has to allocate with malloc or a
// relative of it. Null means the key was not given.
char* s_texts[TEXT_SLOTS] = {};
int32_t s_ints[INT_SLOTS] = {};
// Survives boss_values_reset, so boss_free can still tell which textures were asked for after the
// names are gone.
bool s_pictures_named[3] = {};

constexpr SchemaEntry text_row(const char* keyword, int slot)
{
    return {SchemaKind::String, keyword, &s_texts[slot], nullptr, nullptr, nullptr, 0};
}

constexpr SchemaEntry int_row(const char* keyword, int slot)
{
    return {SchemaKind::Int, keyword, nullptr, &s_ints[slot], nullptr, nullptr, 0};
}

// Each row carries the address of its slot, so the order of rows is independent of the enums. A
// new key needs an enum entry and a row here, and boss_load must copy it out before the slots are
// reset.
const SchemaEntry BOSS_SCHEMA[] = {
    {SchemaKind::Block, "BOSSDEF", nullptr, nullptr, nullptr, nullptr, 0},
    int_row("RAYONBOSS", RAYONBOSS),
    int_row("RAYONSAT1", RAYONSAT1),
    int_row("RAYONSAT2", RAYONSAT2),
    int_row("SCALE", SCALE),
    int_row("NBRESATS", NBRESATS),
    int_row("NRJBOSS", NRJBOSS),
    int_row("NRJSAT1", NRJSAT1),
    int_row("NRJSAT2", NRJSAT2),
    int_row("GENTYPEBUIBUI", GENTYPEBUIBUI),
    int_row("XGENBUIBUI", XGENBUIBUI),
    int_row("YGENBUIBUI", YGENBUIBUI),
    int_row("FREQUENCEGEN", FREQUENCEGEN),
    int_row("TIR", TIR),
    int_row("ANGLEROTATION", ANGLEROTATION),
    text_row("BOSS_MECHA_WALK", MECHA_WALK),
    text_row("BOSS_MECHA_FIRE", MECHA_FIRE),
    text_row("BOSS_MECHA_LEFT", MECHA_LEFT),
    text_row("BOSS_MECHA_RIGHT", MECHA_RIGHT),
    text_row("BOSS_CORPS_0", CORPS_0),
    text_row("BOSS_CORPS_1", CORPS_1),
    text_row("BOSS_SAT1_0", SAT1_0),
    text_row("BOSS_SAT1_1", SAT1_1),
    text_row("BOSS_SAT2_0", SAT2_0),
    text_row("BOSS_SAT2_1", SAT2_1),
    text_row("TEXTUREBOSS", TEXTURE_BODY),
    text_row("TEXTURESAT1", TEXTURE_SAT1),
    text_row("TEXTURESAT2", TEXTURE_SAT2),
    int_row("FREQUENCEBONUS", FREQUENCEBONUS),
    int_row("FREQUENCEMALUS", FREQUENCEMALUS),
    int_row("FREQUENCETHUNDER", FREQUENCETHUNDER),
    int_row("FREQUENCEGIGABLITZ", FREQUENCEGIGABLITZ),
    {SchemaKind::BlockEnd, "BOSSDEF", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// Every key starts empty for each file: ints 0, SCALE 1000, no names.
void boss_values_reset()
{
    for (char*& text : s_texts) {
        std::free(text);
        // Cleared after freeing because the reset runs several times, and a stale pointer would be
        // freed twice.
        text = nullptr;
    }
    for (int32_t& value : s_ints)
        value = 0;
    // 1000 stands for a scale of 1.0, so a file without the key keeps its models at their own size
    // instead of shrinking them to nothing.
    s_ints[SCALE] = 1000;
}

void picture_load(int slot, int id, int named)
{
    // The old texture goes first, even when no new name is given, so the previous boss's picture
    // does not remain under this id.
    g_renderer.delete_texture(id);
    // Records that a name was given, not that loading worked; the flag stays true when the picture
    // cannot be read.
    s_pictures_named[named] = s_texts[slot] != nullptr;
    if (!s_texts[slot])
        return;
    Image picture;
    if (game_picture_load(s_texts[slot], 0, picture))
        game_texture_upload(g_renderer, id, picture.width, picture, 0);
    image_free(picture);
}

// Loads up to two meshes and leaves null for a missing name. Only the first one fills the vertex
// container; without it the container is left alone.
void planes_read(int first, int second, Object3D* (&planes)[2], VertexBufferContainer& container)
{
    constexpr const char* INSTEAD = "the boss is drawn without it";
    planes[0] = s_texts[first] ? game_mesh_load(s_texts[first], INSTEAD) : nullptr;
    planes[1] = s_texts[second] ? game_mesh_load(s_texts[second], INSTEAD) : nullptr;
    if (planes[0]) {
        container.set_renderer(&g_renderer);
        container.fill_sphere_mapped(*planes[0]);
    }
}

void animation_load(int animation, const char* path, float scale)
{
    Scene scene;
    scene.set_option(0, 0);
    scene.set_option(2, 0);
    scene.load(path);
    scene.upload_group_textures(0, "data/");
    Mat4 position;
    position.set_identity();
    position.scale(scale, scale, scale);
    Mat4 normal;
    normal.set_identity();
    int frames = 0;
    // Frames follow the node ids, not the list order, so each id is searched for in turn. Ids
    // without a mesh leave no gap: if only 0 and 2 have one, they become frames 0 and 1. The
    // search stops at BOSS_ANIM_FRAMES frames.
    for (int id = 0; id < scene.nodes.count && frames < BOSS_ANIM_FRAMES; ++id) {
        for (SceneNode* node = scene.nodes.first; node; node = node->next) {
            if (node->id != id || !node->mesh)
                continue;
            // Cloned because the scene is cleared at the end, while the models have to live until
            // meshes_free.
            Object3D* model = node->mesh->clone();
            if (model) {
                // The scale goes to the positions only; the identity matrix leaves the normals at
                // their length.
                model->apply_transform(position, normal);
                g_boss_anim_models[animation][frames++] = model;
            }
            break;
        }
    }
    g_boss_anim_frames[animation] = frames;
    if (frames == 0) game_model_report(path, "that animation of the boss is not drawn");
    scene.clear();
}

// Every pointer is nulled and every frame count zeroed, so calling this again, or with nothing
// loaded, does no harm.
void meshes_free()
{
    for (auto& row : g_boss_anim_models)
        for (Object3D*& model : row) {
            delete model;
            model = nullptr;
        }
    for (int& frames : g_boss_anim_frames)
        frames = 0;
    for (Object3D*& plane : g_boss_corps) {
        delete plane;
        plane = nullptr;
    }
    for (auto& pair : g_boss_sat_planes)
        for (Object3D*& plane : pair) {
            delete plane;
            plane = nullptr;
        }
    g_boss_body.release();
    g_boss_sat1.release();
    g_boss_sat2.release();
}

}  // namespace

const SchemaEntry* boss_schema()
{
    return BOSS_SCHEMA;
}

// Drops the previous boss before looking at the path, so a false result leaves g_boss zeroed and
// no meshes loaded. That happens for a null path, a missing file or a script that does not bind.
bool boss_load(const char* path)
{
    meshes_free();
    boss_values_reset();
    g_boss_program.clear();
    g_boss_faulted = false;
    g_boss_file.clear();
    std::memset(&g_boss, 0, sizeof g_boss);
    if (!path || !win_path_exists(path))
        return false;
    g_boss_file = path;
    // Points at the boss program only while the file is read and is set back to null right after,
    // so later script reading cannot add to it by accident.
    g_script_program = &g_boss_program;
    script_reports_begin();
    script_file_read(BOSS_SCHEMA, path);
    g_script_program = nullptr;
    const bool bound = g_boss_program.bind_host(BOSS_HOST_TABLE, BOSS_THIS_TABLE);
    // Called before the failure exit, so that every script_reports_begin gets its end.
    script_reports_end(path, bound);
    if (!bound) {
        g_boss_program.clear();
        boss_values_reset();
        return false;
    }

    g_image_tint_enabled = 0;
    g_image_alpha = 255;
    picture_load(TEXTURE_BODY, BOSS_BODY_TEXTURE, 0);
    picture_load(TEXTURE_SAT1, BOSS_SAT1_TEXTURE, 1);
    picture_load(TEXTURE_SAT2, BOSS_SAT2_TEXTURE, 2);

    if (s_texts[CORPS_0]) {
        planes_read(CORPS_0, CORPS_1, g_boss_corps, g_boss_body);
        // Marks a boss made of planes. If the file also names a walk animation, the block below
        // overrides this with frame 0 and sets Tir back to 0.
        g_boss.anim_frame = -2;
    }
    g_boss.Tir = 1;
    if (s_texts[MECHA_WALK]) {
        // Thousandths to a factor: 1500 gives 1.5. It applies to all animations of this boss.
        const float scale = static_cast<float>(s_ints[SCALE]) * 0.001f;
        // The other animations are looked at only when the walk is named; those without a name
        // keep 0 frames.
        for (int i = 0; i < BOSS_ANIMATIONS; ++i)
            if (s_texts[MECHA_WALK + i])
                animation_load(i, s_texts[MECHA_WALK + i], scale);
        if (g_boss_anim_models[0][0]) {
            g_boss_body.set_renderer(&g_renderer);
            // Replaces the planes' geometry in the body container when both forms are named.
            g_boss_body.fill_sphere_mapped(*g_boss_anim_models[0][0]);
        }
        g_boss.anim_frame = 0;
        g_boss.anim_next = 0;
        g_boss.Tir = 0;
    }
    planes_read(SAT1_0, SAT1_1, g_boss_sat_planes[0], g_boss_sat1);
    planes_read(SAT2_0, SAT2_1, g_boss_sat_planes[1], g_boss_sat2);

    // Radii and spawn offsets are given in hundredths, so 12 becomes 0.12.
    g_boss.body_radius = static_cast<float>(s_ints[RAYONBOSS]) * 0.01f;
    g_boss.sat1_radius = static_cast<float>(s_ints[RAYONSAT1]) * 0.01f;
    g_boss.sat2_radius = static_cast<float>(s_ints[RAYONSAT2]) * 0.01f;
    g_boss.NRJSAT1 = s_ints[NRJSAT1];
    g_boss.NRJSAT2 = s_ints[NRJSAT2];
    g_boss.NRJ = s_ints[NRJBOSS];
    g_boss.NBSATS = s_ints[NBRESATS];
    g_boss.fire_chance = s_ints[TIR];
    g_boss.spawn_type = s_ints[GENTYPEBUIBUI];
    // An unusable enemy type sets the chance to 0, whatever frequency the file gives.
    g_boss.spawn_chance = enemy_type_usable(g_boss.spawn_type) ? s_ints[FREQUENCEGEN] : 0;
    g_boss.spawn_dx = static_cast<float>(s_ints[XGENBUIBUI]) * 0.01f;
    g_boss.spawn_dy = static_cast<float>(s_ints[YGENBUIBUI]) * 0.01f;
    g_boss.bonus_chance = s_ints[FREQUENCEBONUS];
    g_boss.malus_chance = s_ints[FREQUENCEMALUS];
    g_boss.thunder_chance = s_ints[FREQUENCETHUNDER];
    g_boss.beam_chance = s_ints[FREQUENCEGIGABLITZ];
    g_boss.rotation_offset = s_ints[ANGLEROTATION];

    g_boss.anim = -1;
    g_boss.anim_previous = -1;
    g_boss.anim_frame_count = 0;
    g_boss.zoom = 1.0f;
    g_boss.anim_speed = 0.1f;
    g_boss.x = 0.5f;
    g_boss.y = 0.5f;
    // Satellites that do not exist get no energy. With NBSATS 0 both tests apply, with 1 only the
    // second satellite is zeroed, and with 2 both keep their values.
    if (g_boss.NBSATS <= 0)
        g_boss.NRJSAT1 = 0;
    if (g_boss.NBSATS <= 1)
        g_boss.NRJSAT2 = 0;
    g_boss_energy_start = g_boss.NRJ > 0 ? g_boss.NRJ : 1;
    // Comes last because the lines above still read the slots; from here on the strings are freed.
    boss_values_reset();
    return true;
}

void boss_free()
{
    g_boss_program.clear();
    g_boss_faulted = false;
    g_boss_file.clear();
    meshes_free();
    // Must be in the same order as the last argument of the picture_load calls, which is the index
    // into s_pictures_named.
    const int ids[3] = {BOSS_BODY_TEXTURE, BOSS_SAT1_TEXTURE, BOSS_SAT2_TEXTURE};
    for (int i = 0; i < 3; ++i) {
        if (s_pictures_named[i])
            g_renderer.delete_texture(ids[i]);
        // Cleared so that a second boss_free does not delete a texture id that may have been
        // filled again since.
        s_pictures_named[i] = false;
    }
    boss_values_reset();
    std::memset(&g_boss, 0, sizeof g_boss);
}
