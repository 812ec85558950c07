// What the boss script can call and read: the host table and the boss host
// functions, which act on g_boss.
#pragma once

#include "script/script_program.h"

extern const HostBinding BOSS_HOST_TABLE[];
// Puts back the animation names a script may have overwritten.
void boss_host_copies_refresh();

// The heading rules of the boss functions, in degrees.
float heading_angle(float dx, float dy);
float side_angle(float dx, float dy);

int32_t DOANIM(ScriptVariable* parameters);
int32_t ENDANIM(ScriptVariable*);
int32_t ANIM(ScriptVariable*);
int32_t GOTORANDOM(ScriptVariable*);
int32_t ORIENTATIONDEST(ScriptVariable*);
int32_t ORIENTATION(ScriptVariable*);
int32_t LOOKAT(ScriptVariable* parameters);
int32_t LOOKATRANDOM(ScriptVariable*);
int32_t LOOKAT90(ScriptVariable* parameters);
