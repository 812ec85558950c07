// Play's drawing on g_renderer: the game state reset around a device test,
// with the 2D view drawing through g_renderer on a unit virtual size.
#pragma once

#include "engine/view_2d.h"
#include "game/game_state.h"
#include "tests/game/game_device_fixture.h"

class PlayDeviceFixture : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        GameDeviceFixture::SetUp();
        g_view2d.renderer = &g_renderer;
        g_view2d.set_virtual_size(1.0f, 1.0f);
        g_view2d.set_origin(0.0f, 0.0f);
    }
    void TearDown() override
    {
        GameDeviceFixture::TearDown();
        game_state_reset_all();
    }
};
