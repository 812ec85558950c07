/*
 * Runs the game once to collect captured frames, opens a GL window for replaying them, and scores
 * two RGBA images against each other. The three parts share no state: capture hands its frames out
 * through a parameter, compare works on plain byte buffers, and Window owns its SDL window and
 * context. compare only measures; holding the result against MOST_OFF is left to its caller.
 */
#include "bench/parity/floor_check.h"

#include <algorithm>
#include <cstdlib>

namespace floor_check {

std::string capture(const std::vector<program_driver::Screen>& screens, int number,
                    std::vector<D3D9CapturedFrame>& frames)
{
    frames.clear();
    d3d9_frame_capture_arm(true);
    const std::string error =
        program_driver::run("game_d3d9", screens.front(), [&](program_driver::Clock::time_point, int n) {
            if (n == number) d3d9_frame_capture_start();
            if (n > number && d3d9_frame_capture_done()) {
                frames.push_back(d3d9_frame_capture_take());
                // The number of frames taken tells which screen is running: with two screens, the
                // first take moves on to play and the second quits.
                if (frames.size() < screens.size()) {
                    program_driver::go_on_to_play();
                } else {
                    program_driver::quit();
                }
            }
        });
    d3d9_frame_capture_arm(false);
    if (error.empty() && frames.size() != screens.size()) return "the program did not reach every screen";
    return error;
}

Match compare(const std::vector<uint8_t>& game, const std::vector<uint8_t>& floor)
{
    Match match;
    // Buffers that cannot be compared score 256, above the 255 an 8-bit channel can differ by.
    if (game.size() != floor.size() || game.empty()) return {256, 256, 1};
    long long sum = 0, off = 0;
    for (size_t i = 0; i < game.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(game[i + c]) - int(floor[i + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        match.max_difference = std::max(match.max_difference, worst);
        // Differences of 10, 0 and 2 add 12 to sum, but the pixel counts as off once, because its
        // worst, 10, is above 8.
        off += worst > OFF_TOLERANCE;
    }
    const size_t pixels = game.size() / 4;
    match.mean_difference = double(sum) / double(pixels * 3);
    match.share_off = double(off) / double(pixels);
    return match;
}

Window::Window(int width, int height)
{
    SDL_Init(SDL_INIT_VIDEO);
    // Loaded once more than the window needs: the GL library stays to the end
    // of the process, where the leak check can still name what its driver keeps.
    SDL_GL_LoadLibrary(nullptr);
    // SDL reads these attributes when the window and context are created, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m_window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
    if (m_context) SDL_GL_SetSwapInterval(0);
}

Window::~Window()
{
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
}

}  // namespace floor_check
