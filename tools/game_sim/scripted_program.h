// Runs the whole program in this process on a game folder: offscreen and
// silent unless the environment says otherwise, no browser at exit, on an
// 800 x 600 desktop with the manual clock and game_rand seeded with 7, and
// `frame_hook` called after every frame of the screen loop (it posts the
// script's input and advances the clock). Returns the program's exit code.
#pragma once

#include <cstdlib>
#include <string>

#include "app/game_main.h"
#include "app/program_main.h"
#include "game/game_rand.h"
#include "platform/win32/win_timer.h"
#include "platform/window/window_test_hooks.h"

inline int run_scripted_program(const char* program_name, std::string game_folder, const std::string& xdg_data_home,
                                void (*frame_hook)())
{
    setenv("XDG_DATA_HOME", xdg_data_home.c_str(), 1);
    setenv("GAME_NO_BROWSER", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    window_test_set_desktop_size(800, 600);
    win_timer_set_manual(true);
    game_rand_seed(7);
    g_screen_loop_frame_hook = frame_hook;
    char* program_argv[] = {const_cast<char*>(program_name), const_cast<char*>("--data-dir"), game_folder.data(),
                            nullptr};
    return program_main(3, program_argv);
}
