#include "app/game_last_words.h"

#include "engine/screenshot_file.h"
#include "game/exit_saves.h"

const char* game_last_words()
{
    const char* lost = exit_saves_write();
    // Last: the saves' waits may have given the capture time to end.
    screenshot_say_cut_short();
    return lost;
}
