// Enemies in play: bringing killed enemies back, and each frame's scripts,
// shots, animation and paddle contact.
#pragma once

// Every 20 second ticks one queued enemy may come back, with a flash, a bolt
// and the electric sound.
void enemy_spawn_check();
// Runs every live enemy's script, then its shots, animation and contact.
void enemy_phase();
