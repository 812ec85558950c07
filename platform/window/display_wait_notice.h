// A display server that accepts the connection but never answers, or stops
// answering later, holds the start of the game for as long as it stays
// silent. Each step of the start that waits on the server (the video's start
// and the GL library's, the window's making and showing, the GL context's,
// the first picture shown) stands a notice ready: when the step has not
// ended DISPLAY_WAIT_NOTICE_MS later, stderr says which display the game
// waits for and that Ctrl-C ends it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

constexpr int DISPLAY_WAIT_NOTICE_MS = 3000;

// Told the delay of each notice as it is armed (the tests: the delay the start
// of the video gives); none in the game.
extern void (*g_display_wait_notice_armed)(std::chrono::milliseconds after);

class DisplayWaitNotice {
public:
    // Arms the notice for the display $DISPLAY names, to be said when the
    // start has not ended `after` from now.
    explicit DisplayWaitNotice(std::chrono::milliseconds after = std::chrono::milliseconds(DISPLAY_WAIT_NOTICE_MS));
    // The start ended: the notice is said no more.
    ~DisplayWaitNotice();
    DisplayWaitNotice(const DisplayWaitNotice&) = delete;
    DisplayWaitNotice& operator=(const DisplayWaitNotice&) = delete;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread waiter_;
};
