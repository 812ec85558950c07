// The boss of a level: its record (whose first 70 words are the THIS record
// of the boss script), its file, its script and its meshes.
#pragma once

#include "game/enemies.h"
#include "script/script_program.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct Object3D;
struct SchemaEntry;
struct VertexBufferContainer;

constexpr int BOSS_ANIMATIONS = 4;  // WALK, FIRE, LEFT, RIGHT
constexpr int BOSS_ANIM_FRAMES = 16;
constexpr int BOSS_BODY_TEXTURE = 150;
constexpr int BOSS_SAT1_TEXTURE = 151;
constexpr int BOSS_SAT2_TEXTURE = 152;

struct Boss {
    float x, y;
    float rx, ry, rz;
    float irx, iry, irz;
    int32_t status;
    float xdest, ydest, xsrc, ysrc, t;
    int32_t indexliste;
    float sat1_x, sat1_y, sat2_x, sat2_y;  // satellite offsets from the body
    float sat1_w, sat2_w;                  // satellite turns, degrees
    float zoom;
    int32_t Tir;
    ::Tir tir[ENEMY_TIR_RECORDS];  // decal: distance from the body where a shot starts
    int32_t tir_active;
    int32_t entier1, entier2, entier3, entier4, entier5;
    float flottant1, flottant2, flottant3, flottant4, flottant5;
    int32_t NBSATS;
    int32_t NRJ, NRJSAT1, NRJSAT2;  // alive while NRJ > 0
    // Host-only fields.
    float body_radius, sat1_radius, sat2_radius;
    int32_t reserved[9];
    float spawn_dx, spawn_dy;
    int32_t fire_chance, spawn_chance, spawn_type;
    float anim_blend, anim_speed;
    int32_t body_flash, sat1_flash, sat2_flash;
    int32_t bonus_chance, malus_chance, thunder_chance, beam_chance;
    int32_t anim_frame, anim_next, anim, anim_frame_count, anim_previous;
    int32_t rotation_offset;
};

static_assert(offsetof(Boss, x) == 4 * 0);
static_assert(offsetof(Boss, y) == 4 * 1);
static_assert(offsetof(Boss, rx) == 4 * 2);
static_assert(offsetof(Boss, ry) == 4 * 3);
static_assert(offsetof(Boss, rz) == 4 * 4);
static_assert(offsetof(Boss, irx) == 4 * 5);
static_assert(offsetof(Boss, iry) == 4 * 6);
static_assert(offsetof(Boss, irz) == 4 * 7);
static_assert(offsetof(Boss, status) == 4 * 8);
static_assert(offsetof(Boss, xdest) == 4 * 9);
static_assert(offsetof(Boss, ydest) == 4 * 10);
static_assert(offsetof(Boss, xsrc) == 4 * 11);
static_assert(offsetof(Boss, ysrc) == 4 * 12);
static_assert(offsetof(Boss, t) == 4 * 13);
static_assert(offsetof(Boss, indexliste) == 4 * 14);
static_assert(offsetof(Boss, sat1_x) == 4 * 15);
static_assert(offsetof(Boss, sat1_y) == 4 * 16);
static_assert(offsetof(Boss, sat2_x) == 4 * 17);
static_assert(offsetof(Boss, sat2_y) == 4 * 18);
static_assert(offsetof(Boss, sat1_w) == 4 * 19);
static_assert(offsetof(Boss, sat2_w) == 4 * 20);
static_assert(offsetof(Boss, zoom) == 4 * 21);
static_assert(offsetof(Boss, Tir) == 4 * 22);
#define BOSS_TIR_ASSERT(k)                                             \
    static_assert(offsetof(Boss, tir[k].x) == 4 * (23 + 4 * (k)));     \
    static_assert(offsetof(Boss, tir[k].y) == 4 * (24 + 4 * (k)));     \
    static_assert(offsetof(Boss, tir[k].size) == 4 * (25 + 4 * (k)));  \
    static_assert(offsetof(Boss, tir[k].decal) == 4 * (26 + 4 * (k)));
BOSS_TIR_ASSERT(0)
BOSS_TIR_ASSERT(1)
BOSS_TIR_ASSERT(2)
BOSS_TIR_ASSERT(3)
BOSS_TIR_ASSERT(4)
BOSS_TIR_ASSERT(5)
BOSS_TIR_ASSERT(6)
BOSS_TIR_ASSERT(7)
#undef BOSS_TIR_ASSERT
static_assert(offsetof(Boss, tir_active) == 4 * 55);
static_assert(offsetof(Boss, entier1) == 4 * 56);
static_assert(offsetof(Boss, entier5) == 4 * 60);
static_assert(offsetof(Boss, flottant1) == 4 * 61);
static_assert(offsetof(Boss, flottant5) == 4 * 65);
static_assert(offsetof(Boss, NBSATS) == 4 * 66);
static_assert(offsetof(Boss, NRJ) == 4 * 67);
static_assert(offsetof(Boss, NRJSAT1) == 4 * 68);
static_assert(offsetof(Boss, NRJSAT2) == 4 * 69);
static_assert(offsetof(Boss, body_radius) == 4 * 70);
static_assert(offsetof(Boss, rotation_offset) == 4 * 101);
static_assert(sizeof(Boss) == 4 * 102);

extern Boss g_boss;
extern ScriptProgram g_boss_program;
extern bool g_boss_faulted;  // its script spent a whole run budget
extern std::string g_boss_file;  // the file of the boss loaded; empty when none
extern VertexBufferContainer g_boss_body;
extern VertexBufferContainer g_boss_sat1;
extern VertexBufferContainer g_boss_sat2;
extern Object3D* g_boss_anim_models[BOSS_ANIMATIONS][BOSS_ANIM_FRAMES];
extern int g_boss_anim_frames[BOSS_ANIMATIONS];
extern Object3D* g_boss_corps[2];
extern Object3D* g_boss_sat_planes[2][2];
extern int g_boss_energy_start;  // NRJ at load, the divisor of the energy bar

// Reads the boss file, compiles and binds its script and loads its meshes
// and pictures; true when the boss is ready to play. A missing file or a
// script without LOOP gives false, and nothing of it runs or draws.
bool boss_load(const char* path);
// Frees the boss loaded with the level.
void boss_free();
// The BOSSDEF and PROG schema of a boss file.
const SchemaEntry* boss_schema();
