// A long session of the level editor, for faults that take long to show:
// the whole program in its editor (fuzz/game/editor_session) driven without
// a break by random actions drawn from a seed, for the minutes given, in a
// display mode of the game (0..3, by default 2: 1024 x 768). The sanitizers
// of the build, or valgrind around a plain build, find the faults; the counts
// of what was played are said every minute and at the end.
//
//   game_editor_session_soak [--seed N] [--minutes M] [--mode 0..3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "fuzz/game/editor_session/folders.h"
#include "fuzz/game/editor_session/session.h"

namespace {

// Bytes drawn at a time: a few actions.
constexpr size_t ROUND_BYTES = 32;

void say(const char* when, double seconds)
{
    const EditorSessionCounts counts = editor_session_counts();
    std::fprintf(stderr, "soak %s: %lld actions, %lld frames, the editor opened %lld times, %.0f s\n", when,
                 counts.actions, counts.frames, counts.openings, seconds);
}

}  // namespace

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--seed N] [--minutes M] [--mode 0..3] [--play FILE]\n", program);
    return 2;
}

int main(int argc, char** argv)
{
    unsigned seed = 1;
    double minutes = 1;
    int mode = 2;
    const char* play = nullptr;
    if (argc % 2 == 0) return usage(argv[0]);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::strtod(argv[i + 1], nullptr);
        else if (std::strcmp(argv[i], "--mode") == 0)
            mode = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--play") == 0)
            play = argv[i + 1];
        else
            return usage(argv[0]);
    }
    if (minutes <= 0 || mode < 0 || mode > 3) return usage(argv[0]);
    std::vector<uint8_t> bytes(ROUND_BYTES);
    if (play) {
        std::ifstream in(play, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], play);
            return 2;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    editor_session_start(mode);
    if (play) {
        editor_session_play(bytes.data(), bytes.size(), true, 0);
        say("done", elapsed());
        return 0;
    }
    std::mt19937 random(seed);
    double said = 0;
    for (bool first = true; elapsed() < minutes * 60; first = false) {
        for (uint8_t& b : bytes) b = uint8_t(random());
        editor_session_play(bytes.data(), bytes.size(), first, 0);
        folders_clear_captures();
        if (elapsed() - said >= 60) say("so far", said = elapsed());
    }
    say("done", elapsed());
    return 0;
}
