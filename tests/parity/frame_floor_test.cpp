// The frame floor benchmark's pixel check, run once: a frame of the main menu
// and then of play, captured at the Direct3D 9 stand-in in one run of the
// program and drawn again by the floor replay, must each give the game's back
// buffer. It fails when the capture misses something the frame's pixels
// depend on, or the replay draws it differently: the benchmark would then
// time other pixels than the game's.
#include <gtest/gtest.h>

#include <vector>

#include "bench/parity/floor_check.h"
#include "bench/parity/floor_replay.h"

namespace {

using program_driver::Screen;

// A pass well into each screen (play launches the ball at its pass 30).
constexpr int CAPTURED_PASS = 60;

TEST(FrameFloor, MenuAndPlayReplaysDrawTheGamesPixels)
{
    std::vector<D3D9CapturedFrame> frames;
    ASSERT_EQ(floor_check::capture({Screen::Menu, Screen::Play}, CAPTURED_PASS, frames), "");
    const char* const names[] = {"menu", "play"};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const D3D9CapturedFrame& frame = frames[i];
        ASSERT_FALSE(frame.commands.empty());
        const floor_check::Window window(frame.drawable_width, frame.drawable_height);
        ASSERT_TRUE(window.made()) << SDL_GetError();
        FloorReplay replay;
        ASSERT_EQ(replay.build(frame), "");
        replay.draw_frame();
        const floor_check::Match match = floor_check::compare(frame.back_buffer_pixels, replay.read_back_buffer());
        EXPECT_LT(match.share_off, floor_check::MOST_OFF)
            << 100 * match.share_off << "% of the pixels off by more than " << floor_check::OFF_TOLERANCE
            << "; largest channel difference " << match.max_difference << ", mean " << match.mean_difference;
    }
}

}  // namespace
