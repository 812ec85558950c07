// Play's phases without drawing: the game state reset around each case, a
// one-cell brick type 6, 70 frames a second, break damage 16, the paddle at
// (0.5, 3.9) and both buttons up.
#pragma once

#include "engine/core/input_state.h"
#include "tests/game/game_test_support.h"

class PlayLogicTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        set_type_footprint(6, 1, 1);
        g_frame_rate = 70;
        g_break_damage = 16;
        g_paddle.x = 0.5f;
        g_paddle.y = 3.9f;
        g_left_click = 0;
        g_right_click = 0;
    }
    void TearDown() override
    {
        g_left_click = 0;
        g_right_click = 0;
        GameTest::TearDown();
    }
};
