// Reset of the play state.
#include "game/play_state.h"

#include "game/particles.h"
#include "game/thunder.h"

void play_state_reset()
{
    particles_clear();
    thunderbolts_clear();
}
