// The notice of a display that does not answer: the delay the start of the
// video arms it with, and, from the side of a start that ends, that it says
// nothing and its end waits for nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/display_wait_notice.h"
#include "platform/window/win_window.h"

namespace {

// Waits until every other thread of this process sleeps: the notice's
// waiter has begun its wait.
void other_threads_asleep()
{
    const std::string self = std::to_string(gettid());
    for (bool asleep = false; !asleep; std::this_thread::yield()) {
        asleep = true;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == self) continue;
            std::ifstream file(task.path() / "stat");
            const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const size_t name_end = stat.rfind(')');
            asleep = asleep && name_end != std::string::npos && stat.compare(name_end + 2, 1, "S") == 0;
        }
    }
}

// A start that ends long before its notice is due (here an hour), once the
// notice waits: nothing is said, and the end comes at once, not when the
// notice would have come. The bound only catches an end that waits for it.
TEST(DisplayWaitNoticeEnd, AStartThatEndsSaysNothingAndDoesNotWait)
{
    testing::internal::CaptureStderr();
    // Shared with an end that may outlive this test when it waits.
    const auto notice = std::make_shared<std::unique_ptr<DisplayWaitNotice>>(
        std::make_unique<DisplayWaitNotice>(std::chrono::hours(1)));
    other_threads_asleep();
    const auto ended = std::make_shared<std::promise<void>>();
    std::thread end([notice, ended] {
        notice->reset();
        ended->set_value();
    });
    const bool at_once = ended->get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(at_once) << "the end of the start waited for the notice's time";
    if (at_once)
        end.join();
    else
        end.detach();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The README's "said within three seconds": the notices the start of the
// video arms (its start's and the GL library's), reached as the game reaches
// it (the desktop's size is asked first), are due within three seconds (bench/platform/window measures the
// notice on a start that does not end). In a process of its own, whose video
// has not started yet; it leaves without the leak check, as SDL's video stays
// up for the rest of a process.
TEST(DisplayWaitNoticeEnd, TheStartOfTheVideoArmsItForThreeSecondsAtMost)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::vector<long long> armed;
            g_display_wait_notice_armed = [](std::chrono::milliseconds after) { armed.push_back(after.count()); };
            RECT desktop;
            GetClientRect(GetDesktopWindow(), &desktop);
            std::fprintf(stderr, "notices armed for:");
            for (long long ms : armed) std::fprintf(stderr, " %lld ms", ms);
            std::fprintf(stderr, "\n");
            const bool each_within =
                std::all_of(armed.begin(), armed.end(), [](long long ms) { return ms > 0 && ms <= 3000; });
            _exit(!armed.empty() && each_within ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "notices armed for:( [0-9]+ ms)+\n");
}

}  // namespace
