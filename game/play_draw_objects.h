// The field's middle layers: the paddle's looks and shadows, the helper
// paddle and the wall, the balls and their shadows, the boss beam, the halos
// of fire balls, brick flashes, capsules, missiles, the launch direction, the
// Gigablitz beam, the shock-wave, blast and death rings and the multiplier
// banner. Positions are field units; sprite numbers are entries of
// g_paddle_sprites and g_ball_sprites.
#pragma once

struct Ball;

// The paddle's blink after a new ball, from the grace frames left: 1 shown,
// 0 hidden.
float paddle_blink_factor(int grace);
// The paddle sprite of a look: 0 hold, 1 plain, 2 guns and hold, 3 guns.
int paddle_look_sprite(int look);

// A ball's sprite and scale: the bomb (pulsing while it counts down), else by
// kind. False for a kind that draws nothing.
bool ball_sprite_look(const Ball& ball, int* sprite, float* scale);

// One frame of the wall: whether it is drawn, counting its blink and its
// countdown down. Nothing happens once the countdown is over.
bool wall_frame();

// How a capsule is drawn: which mesh, its stage-1 picture and the axis it
// spins about.
enum class CapsuleMesh { Gem, Malus, Bonus };
enum class SpinAxis { None, X, Y };
struct CapsuleLook {
    CapsuleMesh mesh;
    int texture;
    SpinAxis spin;
};
CapsuleLook capsule_look(int code);
// The picture (1..7) of malus n (1..13); other numbers give 1.
int malus_picture(int n);

// The multiplier banner in screen pixels: a square about the centre.
struct BannerQuad {
    float half_size;
    float alpha;
};
// Sets an unset start from the timer first.
BannerQuad multiplier_banner(int timer, int& start, int screen_height);

// Layer by layer, in the order the field draws them.
void play_draw_paddle_shadows();
void play_draw_ball_shadows();
void play_draw_paddle_and_wall();
void play_draw_balls();
void play_draw_boss_beam();
void play_draw_fire_halos();
void play_draw_brick_flashes();
void play_draw_capsules();
void play_draw_missiles();
void play_draw_aim_line();
void play_draw_gigablitz_beam();
void play_draw_rings();
void play_draw_multiplier_banner();
