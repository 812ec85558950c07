// config.txt as the player's editor or a damaged disk leaves it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game_paths.h"
#include "game/settings.h"
#include "fuzz/fuzz_file.h"

// Whatever the bytes, config_read must leave the resolution in 0 to 3 and the volume in 0 to 10;
// the abort turns a breach into a crash the fuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_input_file(data, size);
    if (!input) return 0;
    g_config_path = input;
    config_read();
    std::remove((std::string(input) + ".damaged").c_str());
    if (g_setting_resolution < 0 || g_setting_resolution > 3 || g_setting_volume < 0 || g_setting_volume > 10)
        std::abort();
    return 0;
}
