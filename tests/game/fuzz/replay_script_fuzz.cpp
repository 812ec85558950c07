// Replay input scripts held in memory: parsed, then every parsed event is
// checked against the script's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/game_sim/replay_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayScript script;
    std::string error;
    if (!replay_script_parse(std::string(reinterpret_cast<const char*>(data), size), script, error))
        return 0;
    for (const ScriptEvent& e : script.events) {
        if (e.frame < 0 || e.frame > SCRIPT_MAX_FRAME)
            std::abort();
        if (!std::isfinite(e.factor) || e.factor <= 0.0f || e.factor > SCRIPT_MAX_FACTOR)
            std::abort();
    }
    return 0;
}
