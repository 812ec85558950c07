// What enemy scripts can call and read: the host table, the THIS table, and
// the host functions, which act on the enemy in slot g_this_enemy.
#pragma once

#include "script/script_program.h"

extern const HostBinding ENEMY_HOST_TABLE[];
// 1 when the last COLLISION probe lay above the visible field.
extern int32_t g_collision_top;

// Copies of the game values scripts read; refreshed before each run, so what
// a script writes to them is dropped.
extern float g_script_delta_t;
extern float g_script_paddle_x;
extern float g_script_paddle_y;
void creature_host_copies_refresh();

// Heading in degrees of a direction: 0 straight down, 180 up, -90 right.
float direction_angle(float dx, float dy);
// Half the way from heading rz towards a, as a whole number of degrees.
int32_t turn_step(float rz, float a);

int32_t COLLISION(ScriptVariable*);
int32_t DESTINATION(ScriptVariable*);
int32_t SUIVANTE(ScriptVariable*);
int32_t NEWTARGET(ScriptVariable*);
int32_t ORIENTATIONDESTINATION(ScriptVariable*);
int32_t ORIENTATIONRAQUETTE(ScriptVariable*);
int32_t DESTINATIONRAQUETTE(ScriptVariable*);
int32_t DESTINATIONBALLE(ScriptVariable*);
