// Runs the program in this process on the generated data set at 1024x768,
// offscreen, sound off, on the manual clock, and walks it to the main menu
// or to play (level 1 of a new game, ball launched): Escape through the
// intros, New game then Start, the cursor kept off the menu lines. The
// caller is handed every pass of the screen loop spent on that screen, with
// the GPU waited for.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace program_driver {

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

enum class Screen { Menu, Play };

// The generated data set: $GAME_DATA_DIR or the build's own.
std::string data_folder();

// Runs the program as `form` (its first argument) until `on_screen` calls
// quit(), giving up after some thousands of passes. on_screen gets the time
// the pass began (after the GPU finished the last frame) and the number of
// passes on the screen so far (1 first). An empty result: the run went
// well; otherwise what went wrong.
std::string run(const char* form, Screen screen, const std::function<void(Clock::time_point, int)>& on_screen);
void quit();
// Called by on_screen on the main menu: the walk goes on to play, whose
// passes on_screen gets next, numbered from 1 again.
void go_on_to_play();

// The median of frame times.
double median(std::vector<double> values);

}  // namespace program_driver
