// highscores.dat of any size and content.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/game_paths.h"
#include "game/high_scores.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_input_file(data, size);
    if (!input) return 0;
    g_highscores_path = input;
    highscores_load();
    for (const HighScoreEntry& entry : g_high_scores)
        if (strnlen(entry.name, HIGH_SCORE_NAME_SIZE) == HIGH_SCORE_NAME_SIZE) std::abort();
    return 0;
}
