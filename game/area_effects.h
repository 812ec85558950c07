// The phases of play besides the balls that hurt or move things: the shock
// wave, missiles, the launch-angle swing, particles and shots, the fire wall,
// the Gigablitz beam and the guns.
#pragma once

constexpr float WAVE_BAND = 0.024f;

// Whether distance d lies in the band the wave swept from radius r_prev to r.
bool wave_band_hit(float d, float r_prev, float r);

void wave_update(float factor);
void missiles_update(float factor);
void aim_pulse_update(float factor);
void particles_update(float factor);
void fire_wall_update();

// The beam's flight at the start of a ball substep of factor s.
void beam_flight(float s);
// The Gigablitz charge, and the beam's release at 100.
void gigablitz_update(float factor);
// Fires the guns on a left click.
void guns_fire();
