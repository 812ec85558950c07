// game_replay DATA_DIR LEVEL_FILE [options]: plays LEVEL_FILE (relative to
// DATA_DIR) from a seed and a frame-factor schedule on the offscreen video
// driver and prints every K-th trace line, the result with its frame and the
// trace hash.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/game/game_renderer_setup.h"
#include "tools/game_sim/replay.h"
#include "tools/game_sim/stored_trace.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: game_replay DATA_DIR LEVEL_FILE [--seed N] [--frames N] [--level-number N] [--bonus]\n"
                 "                   [--factor F | --factors a,b,...] [--autopilot] [--collision] [--flat] [--sound]\n"
                 "                   [--every K] [--input FILE] [--compare TRACE]\n");
    return 2;
}

std::vector<float> factor_list(const char* text)
{
    std::vector<float> factors;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty())
                factors.push_back(std::strtof(item.c_str(), nullptr));
            item.clear();
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    return factors;
}

// Reads the input script at `path` into `config`; false with a message on
// a missing file or a damaged line.
bool read_text(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "game_replay: cannot read %s\n", path);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool read_script(const char* path, ReplayConfig& config)
{
    std::string text;
    if (!read_text(path, text))
        return false;
    std::string error;
    if (!replay_script_parse(text, config.script, error)) {
        std::fprintf(stderr, "game_replay: %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    ReplayConfig config;
    std::string stored;
    bool compare = false;
    const std::string level = argv[2];
    const size_t slash = level.find_last_of('/');
    config.level_folder = slash == std::string::npos ? "" : level.substr(0, slash + 1);
    config.level_file = slash == std::string::npos ? level : level.substr(slash + 1);
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--seed" && has_value) config.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--frames" && has_value) config.frames = std::atoi(argv[++i]);
        else if (a == "--level-number" && has_value) config.level_number = std::atoi(argv[++i]);
        else if (a == "--bonus") config.bonus = true;
        else if (a == "--factor" && has_value) config.factors = {std::strtof(argv[++i], nullptr)};
        else if (a == "--factors" && has_value) config.factors = factor_list(argv[++i]);
        else if (a == "--autopilot") config.autopilot = true;
        else if (a == "--collision") config.collision = true;
        else if (a == "--flat") config.flat = true;
        else if (a == "--sound") config.sound = true;
        else if (a == "--every" && has_value) config.every = std::atoi(argv[++i]);
        else if (a == "--input" && has_value) {
            if (!read_script(argv[++i], config))
                return 2;
        } else if (a == "--compare" && has_value) {
            if (!read_text(argv[++i], stored))
                return 2;
            compare = true;
        }
        else return usage();
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "game_replay: cannot enter %s\n", argv[1]);
        return 2;
    }
    if (!game_renderer_open()) {
        std::fprintf(stderr, "game_replay: no video device\n");
        return 1;
    }
    const int every = config.every;
    if (compare)
        config.every = STORED_LINE_EVERY;
    const ReplayOutcome outcome = replay_level(config);
    if (!outcome.loaded) {
        std::fprintf(stderr, "game_replay: cannot load %s\n", argv[2]);
        return 2;
    }
    if (every == config.every)
        for (const std::string& line : outcome.lines)
            std::printf("%s\n", line.c_str());
    std::printf("result %d frame %d\n", outcome.result, outcome.frame);
    std::printf("hash %016" PRIx64 "\n", outcome.hash);
    if (!compare)
        return 0;
    const TraceComparison c = stored_trace_compare(stored, outcome);
    if (!c.readable) {
        std::fprintf(stderr, "game_replay: unreadable trace: %s\n", c.detail.c_str());
        return 2;
    }
    if (c.first_difference < 0) {
        std::printf("same as the stored trace\n");
        return 0;
    }
    std::printf("first difference at frame %d: %s\n", c.first_difference, c.detail.c_str());
    return 1;
}
