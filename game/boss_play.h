// The boss in play: its phase of the play frame, and its three hit zones
// (the body and two satellites) as balls, missiles, the Gigablitz beam and
// the paddle meet them.
#pragma once

struct Ball;

// Whether the level has a boss (one that loaded; a refused boss is dropped).
bool boss_present();
// Whether the level's boss still lives and so keeps the level going.
bool boss_alive();

// The boss phase of a frame: its script, animation, fire, enemy releases,
// smoke, thunder, beam and paddle contact. Without a boss it only clears the
// beam; a destroyed boss's falling beam goes on.
void boss_phase();

// A missile's test at (x, y): every living zone containing the point is hurt
// by one; damage x 50 points for the body. 1 when any zone was hit.
int boss_hit_test(float x, float y, int damage);

// A ball moving from old (ox, oy) to new (x, y) in a substep of factor s:
// each living zone containing new reflects a ball moving into it, moves new
// along the reflected velocity and takes the ball's damage.
void boss_ball_contact(Ball& ball, float ox, float oy, float& x, float& y, float s);

// The Gigablitz beam's head in the zones: each zone hit takes the beam's
// power, which is spent by the first one.
void boss_beam_contact();
