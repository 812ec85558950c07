#include "app/program_main.h"

#include <cstdio>
#include <cstring>

#include "app/app_window.h"
#include "app/game_folder.h"
#include "app/game_main.h"
#include "platform/window/process_streams.h"
#include "platform/window/termination_signal.h"
#include "platform/window/win_window.h"

namespace {

void print_usage(FILE* out, const char* program)
{
    std::fprintf(out,
                 "Usage: %s [--data-dir DIR] [--editor]\n"
                 "Starts the game from the first folder holding data/, searched in this order:\n"
                 "  1. --data-dir DIR (relative to the working directory)\n"
                 "  2. $GAME_DATA_DIR\n"
                 "  3. the folder of this program\n"
                 "  4. the installed data folder beside it\n"
                 "The working directory itself is not searched.\n"
                 "--editor opens the level editor in place of the main menu; its quit button\n"
                 "leads to the menu. Its levels are saved as .niv files in the folders\n"
                 "\"personal 1\" to \"personal 3\" of the game folder's Data folder (by default\n"
                 "~/.local/share/orvinax/drives/c/QEV Games/Data/); the game plays only its\n"
                 "own levels.\n"
                 "GAME_WINDOWED=1 opens a window instead of the full screen.\n",
                 program);
}

}  // namespace

int program_main(int argc, char** argv)
{
    // The signals' handling first: a request from here on ends the game as
    // its statuses promise.
    termination_signal_install();
    process_streams_prepare();
    const char* data_dir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print_usage(stdout, argv[0]);
            return 0;
        }
        const char* option = argv[i];
        const bool data_dir_apart = std::strcmp(option, "--data-dir") == 0;
        if (data_dir_apart || std::strncmp(option, "--data-dir=", 11) == 0) {
            // The folder follows as the next argument or after the "=".
            data_dir = data_dir_apart ? (i + 1 < argc ? argv[++i] : "") : option + 11;
            if (*data_dir == 0) {
                std::fprintf(stderr, "%s: the folder is missing after '%s'\n", argv[0], option);
                print_usage(stderr, argv[0]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--editor") == 0) {
            g_start_in_editor = 1;
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[i]);
            print_usage(stderr, argv[0]);
            return 2;
        }
    }
    if (int refused = app_enter_game_folder(data_dir)) return refused;

    char command_line[] = "";
    app_win_main(HINSTANCE(1), nullptr, command_line, SW_SHOWNORMAL);
    window_close_all();
    // The game has let its sound go by now. SDL's video is left for the
    // process's end to take down: the window layer keeps the GL library
    // loaded for the whole run, and quitting the video with it loaded leaves
    // SDL's GL data behind, while unloading it first leaves the driver's.
    return termination_end_status(g_video_failed ? 1 : 0);
}
