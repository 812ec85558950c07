// A score server on 127.0.0.1 for tests: it accepts connections on a port the
// kernel chooses and records every byte of each until the end of the stream.
// By default it sends nothing, as the game expects of a server; the other
// behaviours are the ways a real server or the network can misbehave.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackScoreServer {
public:
    enum class Behaviour {
        Record,        // read until the end of the stream, send nothing
        CloseAtOnce,   // accept and close
        NeverRead,     // accept, then neither read nor answer
        SendJunk,      // send 64 bytes of junk, then read
        SendFlood,     // send 4 MiB while reading
        NeverAccept,   // a full accept queue: later connections are not taken
    };

    explicit LoopbackScoreServer(Behaviour behaviour = Behaviour::Record) : behaviour_(behaviour)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        if (behaviour_ == Behaviour::NeverAccept) {
            listen(listener_, 0);
            fill_accept_queue();
            return;
        }
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
        // A death test forks right after: the fork copies only the calling
        // thread, so the server's own start (in which the runtime holds its
        // locks) must be over first, or the copy can wait on a lock for ever.
        std::unique_lock<std::mutex> lock(mutex_);
        serving_changed_.wait(lock, [this] { return serving_; });
    }

    ~LoopbackScoreServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int s : held_)
            close(s);
        close(listener_);
    }

    int port() const { return port_; }

    // Waits until `count` connections have ended, for at most `timeout_ms`
    // (by default a bound only a hang reaches); their bytes.
    std::vector<std::string> records(size_t count, int timeout_ms = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (records_.size() >= count || std::chrono::steady_clock::now() > deadline)
                    return records_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int connections() const { return connections_; }

private:
    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::condition_variable serving_changed_;
    bool serving_ = false;
    std::vector<std::string> records_;
    std::vector<int> held_;

    // Connects until the kernel stops completing connections to the listener.
    void fill_accept_queue()
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
            held_.push_back(s);
            pollfd waiting = {s, POLLOUT, 0};
            if (poll(&waiting, 1, 200) == 0)
                return;
        }
    }

    void serve()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            serving_ = true;
        }
        serving_changed_.notify_all();
        while (!stop_) {
            pollfd waiting = {listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++connections_;
            handle(client);
        }
    }

    void handle(int client)
    {
        if (behaviour_ == Behaviour::CloseAtOnce) {
            close(client);
            return;
        }
        if (behaviour_ == Behaviour::NeverRead) {
            held_.push_back(client);
            return;
        }
        if (behaviour_ == Behaviour::SendJunk) {
            std::vector<unsigned char> junk(64);
            for (size_t i = 0; i < junk.size(); ++i)
                junk[i] = static_cast<unsigned char>(i * 37 + 200);
            send(client, junk.data(), junk.size(), MSG_NOSIGNAL);
        }
        std::vector<char> flood(behaviour_ == Behaviour::SendFlood ? 4 << 20 : 0, 'x');
        size_t flooded = 0;
        fcntl(client, F_SETFL, fcntl(client, F_GETFL, 0) | O_NONBLOCK);
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting = {client, static_cast<short>(POLLIN | (flooded < flood.size() ? POLLOUT : 0)), 0};
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            if (waiting.revents & POLLOUT) {
                const ssize_t n = send(client, flood.data() + flooded, flood.size() - flooded, MSG_NOSIGNAL);
                if (n > 0)
                    flooded += static_cast<size_t>(n);
            }
            if (waiting.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                bytes.append(buffer, static_cast<size_t>(n));
            }
        }
        close(client);
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(bytes);
    }
};
