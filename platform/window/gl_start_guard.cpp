#include "platform/window/gl_start_guard.h"

#include <netdb.h>
#include <netinet/in.h>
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

// The server of $DISPLAY as Xlib reaches it. A local display (":N",
// "unix:N", with or without a screen) listens on an abstract name and a
// file; a display reached over TCP ("host:N", "[::1]:N", "tcp/host:N", as
// ssh -X forwards X) on port 6000 + N of its host's addresses, resolved as
// the guard is made: a signal handler cannot ask for them. All empty for a
// display of another kind.
struct DisplayServer {
    sockaddr_un abstract = {};
    sockaddr_un file = {};
    socklen_t abstract_length{};
    socklen_t file_length{};
    static constexpr int TCP_ADDRESS_MAX = 8;
    sockaddr_storage tcp[TCP_ADDRESS_MAX] = {};
    int tcp_count{};
};

// The connections of the process that are looked at for one the server
// has ended.
constexpr int DESCRIPTORS_LOOKED_AT = 1024;
constexpr int X_TCP_PORT = 6000;

DisplayServer g_server;
std::atomic<long> g_guarded_thread;  // the thread of the guard living
struct sigaction g_previous_segv, g_previous_bus;

void restore_previous()
{
    sigaction(SIGSEGV, &g_previous_segv, nullptr);
    sigaction(SIGBUS, &g_previous_bus, nullptr);
}

void set_local(DisplayServer* server, const std::string& number)
{
    const std::string path = "/tmp/.X11-unix/X" + number;
    server->file.sun_family = AF_UNIX;
    server->abstract.sun_family = AF_UNIX;
    std::memcpy(server->file.sun_path, path.c_str(), path.size());
    std::memcpy(server->abstract.sun_path + 1, path.c_str(), path.size());
    server->file_length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    server->abstract_length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
}

void set_tcp(DisplayServer* server, std::string host, const std::string& number)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // A display whose port would be past the last has none.
    if (number.size() > 5 || X_TCP_PORT + std::stoi(number) > 65535) return;
    const std::string port = std::to_string(X_TCP_PORT + std::stoi(number));
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return;
    for (const addrinfo* each = found; each && server->tcp_count < DisplayServer::TCP_ADDRESS_MAX;
         each = each->ai_next) {
        if (each->ai_family != AF_INET && each->ai_family != AF_INET6) continue;
        std::memcpy(&server->tcp[server->tcp_count++], each->ai_addr, each->ai_addrlen);
    }
    freeaddrinfo(found);
}

DisplayServer display_server()
{
    DisplayServer server;
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    if (name.starts_with("tcp/")) name.erase(0, 4);
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return server;
    std::string host = name.substr(0, colon);
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return server;
    if (host.empty() || host == "unix") set_local(&server, number);
    else set_tcp(&server, host, number);
    return server;
}

// Whether a connection to the local server is accepted: socket, connect and
// close are safe in a signal handler.
bool accepts(const sockaddr_un& address, socklen_t length)
{
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return true;
    const bool accepted = connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(probe);
    return accepted;
}

// Whether a TCP peer is the server at `address`: the same family, port and
// host address.
bool same_tcp_peer(const sockaddr_storage& peer, const sockaddr_storage& address)
{
    if (peer.ss_family != address.ss_family) return false;
    if (peer.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(peer);
        const auto& b = reinterpret_cast<const sockaddr_in&>(address);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    const auto& a = reinterpret_cast<const sockaddr_in6&>(peer);
    const auto& b = reinterpret_cast<const sockaddr_in6&>(address);
    return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
}

// Whether `fd` is a connection to the server: its peer is one of the
// server's addresses (the system gives a local peer's address as it was
// bound, the file's with its terminating zero, as `set_local` makes them).
bool connected_to_the_server(int fd)
{
    sockaddr_storage peer = {};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    if (peer.ss_family != AF_UNIX) {
        for (int i = 0; i < g_server.tcp_count; i++)
            if (same_tcp_peer(peer, g_server.tcp[i])) return true;
        return false;
    }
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

// A local server is also gone when its sockets refuse a new connection; a
// server over TCP is not asked again (its host may take any time to answer),
// and one whose host vanished without ending the connection cannot be told
// from a server that is slow.
bool server_gone()
{
    if (connection_ended()) return true;
    return g_server.file_length != 0 && !accepts(g_server.abstract, g_server.abstract_length) &&
           !accepts(g_server.file, g_server.file_length);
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
    g_server = display_server();
    g_guarded_thread.store(syscall(SYS_gettid));
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, &g_previous_segv);
    sigaction(SIGBUS, &action, &g_previous_bus);
}

GlStartGuard::~GlStartGuard() { restore_previous(); }
