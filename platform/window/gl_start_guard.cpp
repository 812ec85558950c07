#include "platform/window/gl_start_guard.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/display_loss.h"

namespace {

// Where the local X server of $DISPLAY (":N", "unix:N", with or without a
// screen) listens, as Xlib connects to it: the abstract name first, then the
// file; both empty for a display that is not local.
struct LocalServer {
    sockaddr_un abstract = {};
    sockaddr_un file = {};
    socklen_t abstract_length{};
    socklen_t file_length{};
};

// The connections of the process that are looked at for one the server
// has ended.
constexpr int DESCRIPTORS_LOOKED_AT = 1024;

LocalServer g_server;
std::atomic<long> g_guarded_thread;  // the thread of the guard living
struct sigaction g_previous_segv, g_previous_bus;

void restore_previous()
{
    sigaction(SIGSEGV, &g_previous_segv, nullptr);
    sigaction(SIGBUS, &g_previous_bus, nullptr);
}

LocalServer local_server()
{
    LocalServer server;
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    if (name.starts_with("unix:")) name.erase(0, 4);
    if (!name.starts_with(":")) return server;
    const std::string number = name.substr(1, name.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return server;
    const std::string path = "/tmp/.X11-unix/X" + number;
    server.file.sun_family = AF_UNIX;
    server.abstract.sun_family = AF_UNIX;
    std::memcpy(server.file.sun_path, path.c_str(), path.size());
    std::memcpy(server.abstract.sun_path + 1, path.c_str(), path.size());
    server.file_length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    server.abstract_length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return server;
}

// Whether a connection to the server is accepted: socket, connect and close
// are safe in a signal handler.
bool accepts(const sockaddr_un& address, socklen_t length)
{
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;
    const bool accepted = connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(probe);
    return accepted;
}

// Whether `fd` is a connection to the server: its peer is one of the
// server's two addresses (the system gives a peer's address as it was bound,
// the file's with its terminating zero, as `local_server` makes them).
bool connected_to_the_server(int fd)
{
    sockaddr_un peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    const auto is = [&](const sockaddr_un& address, socklen_t address_length) {
        return length == address_length && std::memcmp(&peer, &address, length) == 0;
    };
    return is(g_server.abstract, g_server.abstract_length) || is(g_server.file, g_server.file_length);
}

// Whether the server has ended a connection of the process: as it dies,
// it may do so before its listening sockets are closed.
bool connection_ended()
{
    for (int fd = 0; fd < DESCRIPTORS_LOOKED_AT; fd++) {
        if (!connected_to_the_server(fd)) continue;
        // Only its end is asked for: data waiting does not count.
        pollfd watched = {fd, POLLRDHUP, 0};
        if (poll(&watched, 1, 0) == 1) return true;
    }
    return false;
}

bool server_gone()
{
    if (g_server.file_length == 0) return false;
    if (connection_ended()) return true;
    return !accepts(g_server.abstract, g_server.abstract_length) && !accepts(g_server.file, g_server.file_length);
}

void on_fault(int, siginfo_t*, void*)
{
    if (syscall(SYS_gettid) == g_guarded_thread.load() && server_gone()) {
        [[maybe_unused]] ssize_t written = write(2, DISPLAY_LOST_LINE, std::strlen(DISPLAY_LOST_LINE));
        written = write(2, "\n", 1);
        _exit(1);
    }
    // The fault comes again as the instruction runs again, to the handlers
    // that were there before.
    restore_previous();
}

}  // namespace

GlStartGuard::GlStartGuard()
{
    g_server = local_server();
    g_guarded_thread.store(syscall(SYS_gettid));
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, &g_previous_segv);
    sigaction(SIGBUS, &action, &g_previous_bus);
}

GlStartGuard::~GlStartGuard() { restore_previous(); }
