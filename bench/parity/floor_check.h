// The frame floor's pixel check: one frame of the main menu or of play
// (program_driver's walk) captured at the Direct3D 9 stand-in, drawn again by
// the floor replay in a window of the captured size, and the replay's back
// buffer compared with the game's. The frame benchmark runs it before timing
// and the test suite runs it once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/parity/program_driver.h"
#include "platform/d3d9/d3d9_frame_capture.h"

namespace floor_check {

// A channel further than this from the game's makes a pixel "off".
constexpr int OFF_TOLERANCE = 8;
// The share of the pixels that may be off.
constexpr double MOST_OFF = 0.001;

// Pass `number` (1 first) of each screen captured as the program runs once in
// this process: `screens` is one screen, or the menu then play. An empty
// result when every frame was taken, else what went wrong.
std::string capture(const std::vector<program_driver::Screen>& screens, int number,
                    std::vector<D3D9CapturedFrame>& frames);

struct Match {
    int max_difference = 0;
    double mean_difference = 0;
    double share_off = 0;  // pixels with a channel more than OFF_TOLERANCE away
};

// Colour channels only: the back buffer's alpha is not shown.
Match compare(const std::vector<uint8_t>& game, const std::vector<uint8_t>& floor);

// A shown window with a current GL 3.3 core context.
class Window {
public:
    Window(int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    bool made() const { return m_context != nullptr; }
    SDL_Window* sdl() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

}  // namespace floor_check
