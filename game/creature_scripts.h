// The one guarded way to run a creature's script (enemies, the boss, the
// editor's boss preview). Every frame shares one statement budget; a script
// that spends its whole run budget is marked faulted and never runs again
// until it is loaded anew; what it writes as non-finite is put back.
#pragma once

#include "script/script_program.h"

constexpr int CREATURE_FRAME_BUDGET = 200000;  // statements of all creature runs in a frame
constexpr int CREATURE_RUN_BUDGET = 20000;     // statements of one run

// Gives the frame its full budget; called once at the start of each frame.
void creature_frame_budget_reset();
int creature_frame_budget_left();

// Runs the program's LOOP with record as THIS (fields as the program's THIS
// table) and g_this_enemy set to this_enemy. Skipped when the program is not
// bound, is faulted, or the frame budget is spent. Returns whether it ran.
// A run cut at its full budget is said once on stderr naming the script's
// file.
bool creature_script_run(ScriptProgram& program, bool bound, bool& faulted, void* record, int this_enemy,
                         const char* file);
