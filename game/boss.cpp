// The boss of a level.
#include "game/boss.h"

// TEMPORARY: bosses cannot be read yet, so no boss is ever ready.
bool boss_load(const char*)
{
    return false;
}

// TEMPORARY: with no boss ever loaded there is nothing to free.
void boss_free() {}
