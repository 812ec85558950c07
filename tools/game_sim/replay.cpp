// The replay loop.
#include "tools/game_sim/replay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/brick_instances.h"
#include "game/effect_meshes.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/level_start.h"
#include "game/play_frame.h"
#include "game/play_frozen.h"
#include "game/thunder.h"
#include "platform/win32/win_timer.h"
#include "sound/game_sounds.h"
#include "tools/game_sim/replay_trace.h"

namespace {

constexpr float MOUSE_SCALE = 0.00066666666f;
constexpr double FRAME_NS = 17.0e6;

} // namespace

bool replay_level_start(const ReplayConfig& config)
{
    game_state_reset_all();
    game_rand_seed(config.seed);
    effect_meshes_build();
    thunder_init();
    brick_instances_clear();
    g_view2d.tilt = 30.0f;
    g_setting_collision = config.collision ? 1 : 0;
    g_setting_3d_off = config.flat ? 1 : 0;
    game_values_new();
    g_level_counter = config.level_number;
    return level_start(config.level_file.c_str(), config.level_folder.c_str(), config.bonus);
}

void replay_autopilot()
{
    const Ball* target = nullptr;
    for (int i = 0; i < g_ball_count; ++i) {
        const Ball& b = g_balls[i];
        const bool falling = b.vy > 0.0f;
        const bool target_falling = target != nullptr && target->vy > 0.0f;
        if (target == nullptr || (falling && !target_falling) || (falling == target_falling && b.y > target->y))
            target = &b;
    }
    g_mouse_y = 240;
    if (target == nullptr) {
        g_mouse_x = 320;
        return;
    }
    const float dx = std::clamp(0.5f * (target->x - g_paddle.x) / MOUSE_SCALE, -200.0f, 200.0f);
    g_mouse_x = 320 + static_cast<int>(dx);
    for (int i = 0; i < g_ball_count; ++i)
        if (std::fabs(g_balls[i].vx) < 0.00001f && std::fabs(g_balls[i].vy) < 0.00001f)
            g_left_click = 1;
}

ReplayOutcome replay_level(const ReplayConfig& config)
{
    ReplayOutcome outcome;
    win_timer_set_manual(true);
    g_setting_sound_system = config.sound ? 1 : 0;
    g_view2d.renderer = &g_renderer;
    outcome.loaded = replay_level_start(config);
    outcome.hash = TRACE_HASH_START;
    ScriptPlayer script(config.script);
    const bool autopilot = config.script.autopilot < 0 ? config.autopilot : config.script.autopilot == 1;
    for (int frame = 0; outcome.loaded && frame < config.frames; ++frame) {
        if (autopilot)
            replay_autopilot();
        const ScriptFrame input = script.apply(frame);
        const float factor = input.has_factor       ? input.factor
                             : config.factors.empty() ? 1.0f
                                                      : config.factors[frame % config.factors.size()];
        win_timer_advance(static_cast<int64_t>(std::llround(factor * FRAME_NS)));
        const bool drawn = input.paused || config.draw_every <= 1 || frame % config.draw_every == 0;
        if (drawn) {
            g_renderer.begin_frame();
            g_renderer.clear();
        }
        g_view2d.perspective = g_setting_3d_off ? 0 : 1;
        g_paddle_sprite_mode = g_setting_3d_off ? 1 : 0;
        int result = PLAY_CONTINUE;
        if (input.paused)
            play_frozen_frame();
        else
            result = drawn ? play_frame() : play_frame_undrawn();
        if (drawn) {
            g_renderer.end_frame();
            g_renderer.present();
        }
        script.release(frame);
        const std::string line = replay_trace_line(frame, factor, result);
        outcome.hash = replay_trace_hash(outcome.hash, line);
        outcome.frame_hashes.push_back(replay_trace_hash(TRACE_HASH_START, line));
        if (config.every > 0 && frame % config.every == 0)
            outcome.lines.push_back(line);
        outcome.frame = frame + 1;
        outcome.result = result;
        if (result != PLAY_CONTINUE)
            break;
    }
    level_assets_free();
    g_setting_sound_system = 0;
    win_timer_set_manual(false);
    return outcome;
}
