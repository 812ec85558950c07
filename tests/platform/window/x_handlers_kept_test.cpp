// A video driver other than x11 asked for (offscreen) leaves the X
// library's handlers as they were: the game's are put in only where SDL may
// choose x11. In a process of its own, whose video has not started yet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/window/win_window.h"
#include "platform/window/xlib_loaded.h"

namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

int kept_handler(void*) { return 0; }

TEST(XHandlersKept, AnotherDriverAskedForLeavesTheXLibraryAsItWas)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            if (!xlib_load()) _exit(2);
            const auto set = reinterpret_cast<SetIoErrorHandler>(xlib_loaded_function("XSetIOErrorHandler"));
            set(kept_handler);
            RECT desktop;
            GetClientRect(GetDesktopWindow(), &desktop);
            const bool kept = set(nullptr) == kept_handler;
            std::fprintf(stderr, "the handler of a lost display %s\n", kept ? "kept" : "replaced");
            _exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "the handler of a lost display kept\n");
}

}  // namespace
