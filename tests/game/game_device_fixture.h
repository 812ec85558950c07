// The game's renderer, g_renderer, on a real device of the Direct3D 9
// stand-in, with the stand-in's call trace at hand.
#pragma once

#include "tests/engine/renderer/device_fixture.h"
#include "tests/game/game_renderer_setup.h"

class GameDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_renderer_open()); }

    void TearDown() override
    {
        d3d9_trace_enable(false);
        d3d9_trace_clear();
        g_renderer.free_video();
        g_first_renderer = nullptr;
        g_first_device = nullptr;
        window_close_all();
    }
};
