// highscores.dat of any size and content: whatever is loaded is a table a
// player could have made (names ended within their field, scores not
// negative, each table going down from its best row).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game_paths.h"
#include "game/high_scores.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_input_file(data, size);
    if (!input) return 0;
    g_highscores_path = input;
    highscores_load();
    std::remove((std::string(input) + ".damaged").c_str());
    for (int k = 0; k < HIGH_SCORE_TABLES * HIGH_SCORE_ROWS; k++) {
        const HighScoreEntry& entry = g_high_scores[k];
        if (strnlen(entry.name, HIGH_SCORE_NAME_SIZE) == HIGH_SCORE_NAME_SIZE || entry.score < 0) std::abort();
        if (k % HIGH_SCORE_ROWS != 0 && entry.score > g_high_scores[k - 1].score) std::abort();
    }
    return 0;
}
