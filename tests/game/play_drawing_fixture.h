// The play screen's drawing on a 640 x 480 offscreen device (the smallest
// display mode the device offers): the view of the play frame, a backdrop,
// and one frame read back.
#pragma once

#include "engine/render_state_names.h"
#include "engine/view_2d.h"
#include "game/game_state.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/golden_picture.h"

#include <cstdint>
#include <vector>

constexpr int PLAY_PICTURE_W = 640;
constexpr int PLAY_PICTURE_H = 480;

class PlayDrawingFixture : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        GameDeviceFixture::SetUp();
    }
    void TearDown() override
    {
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }

    // The view the play frame sets: virtual size and origin, then the
    // perspective (near 0.1, far 5), then the view again.
    static void play_view_set(float origin_x, float top, bool tilted)
    {
        g_view2d.renderer = &g_renderer;
        g_view2d.perspective = tilted ? 1 : 0;
        const float vw = g_view_zoom * 0.93f;
        g_view2d.set_virtual_size(vw, g_view_height);
        g_view2d.set_origin(origin_x, top);
        g_renderer.near_clip = 0.1f;
        g_renderer.far_clip = 5.0f;
        g_renderer.set_perspective();
        g_view2d.set_virtual_size(vw, g_view_height);
        g_view2d.set_origin(origin_x, top);
    }

    // A plain grey-blue backdrop over the whole target, so that shadows show.
    static void backdrop_draw()
    {
        g_renderer.set_state(StateCategory::Depth, DepthCode::Off);
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::Off);
        g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
        g_renderer.draw_quad_2d(0.0f, 0.0f, static_cast<float>(PLAY_PICTURE_W), static_cast<float>(PLAY_PICTURE_H),
                                0.0f, 0.0f, 1.0f, 1.0f, 0.45f, 0.5f, 0.6f);
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
    }

    // Draws one frame after a clear and returns its pixels.
    template <typename Draw>
    static std::vector<uint8_t> frame(Draw draw)
    {
        if (!g_renderer.begin_frame())
            return {};
        g_renderer.clear();
        draw();
        g_renderer.flush_2d();
        std::vector<uint8_t> rgba = back_buffer_read();
        g_renderer.end_frame();
        return rgba;
    }
};
