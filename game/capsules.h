// Falling capsules: bonuses (codes 0..17), maluses (-2..-14, malus -1 - code)
// and gems (555..559), their drop rule and their catching by the paddle.
#pragma once

constexpr int CAPSULE_GEM_FIRST = 555;
constexpr float CAPSULE_FALL_SPEED = 0.01f;

// Percent chance of a drop at g_drop_level: 40 at level 1 down to 10 from
// level 16 on.
int capsule_drop_chance();
// The drop rule of a broken brick or a bomb blast at (x, y): perhaps a bonus,
// else perhaps a malus, else perhaps a gem.
void capsule_roll(float x, float y);
// The same rule with the given bonus and malus percentages, with or without
// the gem roll (a boss hit drops no gem).
void capsule_drop(float x, float y, int bonus_percent, int malus_percent, bool gems);
// False when 512 capsules exist, x lies outside 0.1..0.9, or another capsule
// lies within 0.15 across and 0.1 up or down.
bool capsule_add(int code, float x, float y, float fall_speed);
void capsule_remove(int index);
// One below the lowest row holding a brick in columns 0..19; 0 when none.
int grid_lowest_brick_row();

// Moves every capsule, drops the missed ones and applies the caught ones;
// then the five-gem reward.
void capsules_update(float factor);

// kind 1: bonus code 0..17; kind 2: malus 1..13; anything else nothing.
void bonus_apply(int kind, int code);
