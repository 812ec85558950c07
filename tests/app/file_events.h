// What a program started by a test does with its files, seen through inotify:
// the moments a test waits for before it acts (the video device made, the
// screen loop running, a capture written whole). Each wait is bounded only
// to catch a hang.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class FileEvents {
public:
    // Watches a folder (the events of the files in it) or one file for the
    // events given (IN_OPEN, IN_CLOSE_WRITE...). The folder or file must exist.
    // A watch that cannot be set fails the test, saying why: what it would
    // have seen goes unseen (a parallel run can reach the per-user limits).
    FileEvents(const std::string& path, uint32_t events) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0) {
            ADD_FAILURE() << "cannot watch " << path << ": no inotify instance (" << std::strerror(errno)
                          << "; /proc/sys/fs/inotify/max_user_instances limits them)";
        } else if (inotify_add_watch(fd_, path.c_str(), events) < 0) {
            const int error = errno;
            close(fd_);
            fd_ = -1;
            ADD_FAILURE() << "cannot watch " << path << " (" << std::strerror(error)
                          << (error == ENOSPC ? "; /proc/sys/fs/inotify/max_user_watches limits the watches" : "")
                          << ")";
        }
    }
    ~FileEvents()
    {
        if (fd_ >= 0) close(fd_);
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // Forgets the events seen so far.
    void clear()
    {
        alignas(inotify_event) char events[4096];
        while (fd_ >= 0 && read(fd_, events, sizeof events) > 0) {
        }
    }

    // Waits for the next event, of the file `name` of the watched folder
    // when one is given; false when none came within the bound.
    bool next(const std::string& name = "", std::chrono::seconds bound = std::chrono::seconds(120))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (fd_ >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait = {fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, int(left.count())) != 1) return false;
            alignas(inotify_event) char events[4096];
            const ssize_t got = read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                if (name.empty() || (event->len > 0 && name == event->name)) return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

    // The names of the events that have come so far (none is waited for:
    // an event is queued by the system call that causes it).
    std::vector<std::string> queued()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char events[4096];
        ssize_t got = 0;
        while (fd_ >= 0 && (got = read(fd_, events, sizeof events)) > 0)
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                names.emplace_back(event->len > 0 ? event->name : "");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    int fd_;
};
