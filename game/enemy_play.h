// Enemies in play: bringing killed enemies back, and each frame's scripts,
// shots, animation and paddle contact; also the shot and destruction rules
// the boss and the player's weapons share with them.
#pragma once

#include <cstdint>

struct Tir;

// Every 20 second ticks one queued enemy may come back, with a flash, a bolt
// and the electric sound.
void enemy_spawn_check();
// Runs every live enemy's script, then its shots, animation and contact.
void enemy_phase();

// Destroys the live enemy in the slot: the explosion sound when asked, a
// 32-particle burst at (x, y), its spawn back to the queue, and its removal.
// No points.
void enemy_destroy(int slot, float x, float y, bool sound);

// An enemy's life after a hit of the damage, never wrapping below the
// smallest int (a type file may give any life).
int32_t enemy_life_after_hit(int32_t life, int damage);

// The number of shots of a volley mode (Tir < 0): -Tir, at most 8.
int volley_count(int32_t tir_mode);
// One volley shot from (x, y) along the record's direction at shot speed,
// its size held within 0..100; skipped when the direction is too short or
// anything is not finite.
void volley_shot(const Tir& shot, float x, float y);
// A shot of size 1 aimed from (x, y) at (tx, ty); skipped when the two
// points coincide.
void aimed_shot(float x, float y, float tx, float ty);

// A phase running back and forth between 0 and 1 at speed x f, the speed
// reversing at either end.
void ping_pong(float& phase, float& speed, float f);
