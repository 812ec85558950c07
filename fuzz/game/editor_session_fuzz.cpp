// The level editor as the player drives it: the whole program in its editor
// (fuzz/game/editor_session), each input a session of the player's actions
// from a newly opened editor. The sanitizers and the program's own checks
// find the faults. Give the corpus folders as absolute paths: the program
// works in the data set's folder.
#include <cstddef>
#include <cstdint>

#include "fuzz/game/editor_session/session.h"

namespace {

// 640 x 480, the cheapest display mode to draw, and the frames one input may
// take: 1 s of the game, 4 to 9 s of the instrumented build on one core of
// the software renderer, which is why the target's inputs may take 60 s
// (fuzz/game/CMakeLists.txt) where a reader's may take 10.
constexpr int DISPLAY_MODE = 0;
constexpr long long FRAMES_PER_INPUT = 60;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    editor_session_start(DISPLAY_MODE);
    return 0;
}

// Builds without libFuzzer do not call LLVMFuzzerInitialize.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    editor_session_start(DISPLAY_MODE);
    editor_session_play(data, size, true, FRAMES_PER_INPUT);
    return 0;
}
