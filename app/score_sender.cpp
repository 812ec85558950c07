// The background sender: records are sent on one thread, so a frame never
// waits for the network. The thread shares ownership of its queue, so that a
// send still stuck at exit touches nothing that has been destroyed.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/score_record.h"

namespace {

struct ScoreJob {
    ScoreServerSettings settings;
    std::string player_name;
    std::string category;
    int score;
    int kind;
};

struct SenderState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ScoreJob> jobs;
    bool stopping = false;
    bool finished = false;
};

std::shared_ptr<SenderState> g_sender;
std::thread g_sender_thread;

void sender_loop(std::shared_ptr<SenderState> state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        if (state->jobs.empty())
            break; // stopping, with every queued record sent
        ScoreJob job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        score_submit_with(job.settings, job.player_name.c_str(), job.category.c_str(), job.score, job.kind);
        lock.lock();
    }
    state->finished = true;
    state->changed.notify_all();
}

} // namespace

void score_submit_background(const char* player_name, const char* category, int score, int kind)
{
    if (!g_sender) {
        g_sender = std::make_shared<SenderState>();
        g_sender_thread = std::thread(sender_loop, g_sender);
    }
    std::lock_guard<std::mutex> lock(g_sender->mutex);
    g_sender->jobs.push_back({g_score_settings, player_name, category, score, kind});
    g_sender->changed.notify_all();
}

void score_sender_stop(int timeout_ms)
{
    if (!g_sender)
        return;
    bool finished;
    {
        // Records still queued go out first, all within the one bound.
        std::unique_lock<std::mutex> lock(g_sender->mutex);
        g_sender->stopping = true;
        g_sender->changed.notify_all();
        finished = g_sender->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                              [&] { return g_sender->finished; });
    }
    if (finished)
        g_sender_thread.join();
    else
        g_sender_thread.detach();
    g_sender.reset();
}
