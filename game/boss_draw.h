// Drawing the level's boss: soft shadows, then the body and its satellites,
// environment-mapped, morphed between two shapes and flashed while hit.
#pragma once

struct Boss;
struct Object3D;

// The environment weight of a hit flash h (h > 0): h / (1.5 x frame rate).
float boss_flash_weight(int flash, int frame_rate);
// The body's glow during the beam warning countdown c (90 .. 1): rising over
// the first 30 frames, held, then falling over the last 30.
float boss_beam_weight(int countdown);

// The two shapes the body is morphed between.
struct BossMorphSource {
    const Object3D* from;
    const Object3D* to;
};
// The body's shapes for its animation state; false when a shape is missing or
// the state names none, and the shape then stays as it was.
bool boss_morph_source(const Boss& boss, BossMorphSource& out);

// Draws g_boss under the play view; lowers its hit-flash counters. A boss
// without energy draws nothing.
void boss_draw();
