#include "platform/window/display_wait_notice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

void (*g_display_wait_notice_armed)(std::chrono::milliseconds after) = nullptr;

DisplayWaitNotice::DisplayWaitNotice(std::chrono::milliseconds after)
{
    if (g_display_wait_notice_armed) g_display_wait_notice_armed(after);
    const char* display = std::getenv("DISPLAY");
    const std::string named = display ? '"' + std::string(display) + '"' : std::string("of this session");
    waiter_ = std::thread([this, named, after] {
        std::unique_lock<std::mutex> hold(lock_);
        if (ended_.wait_for(hold, after, [this] { return done_; })) return;
        std::fprintf(stderr, "Waiting for the display %s, which does not answer; Ctrl-C ends the game\n",
                     named.c_str());
    });
}

DisplayWaitNotice::~DisplayWaitNotice()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    ended_.notify_one();
    waiter_.join();
}
