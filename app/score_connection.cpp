/*
 * Opens a TCP connection to a score server and sends bytes over it. A name is resolved to an IPv4
 * address, the connect runs non-blocking under a timeout, and the socket then returns to blocking
 * mode for sends with a timeout of their own. The descriptor in NetConnection belongs to the
 * caller, who ends it with net_close.
 */
#include "app/score_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

NetLookup g_lookup_hook = nullptr;

bool lookup_host(const char* name, in_addr* out)
{
    if (g_lookup_hook)
        return g_lookup_hook(name, out);
    addrinfo hints = {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool set_blocking(int socket, bool blocking)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// A non-blocking connect waited for with poll, so a silent host costs at most
// the timeout.
bool connect_within(int socket, const sockaddr_in& address, int timeout_ms)
{
    if (!set_blocking(socket, false))
        return false;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return false;
        pollfd waiting = {socket, POLLOUT, 0};
        int ready;
        do
            ready = poll(&waiting, 1, timeout_ms);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return false;
        // poll also wakes for a connect that failed, so the socket's own error tells the outcome.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    // Blocking again, so that sends wait up to SO_SNDTIMEO instead of failing at once on a full
    // buffer.
    return set_blocking(socket, true);
}

} // namespace

void net_set_lookup_hook(NetLookup lookup)
{
    g_lookup_hook = lookup;
}

bool net_resolve(const char* name, int port, sockaddr_in* address)
{
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    if (!name || !*name)
        return false;
    // A dotted address is parsed directly and needs no lookup.
    if (inet_pton(AF_INET, name, &address->sin_addr) != 1 && !lookup_host(name, &address->sin_addr))
        return false;
    return address->sin_addr.s_addr != INADDR_NONE;
}

bool net_connect(NetConnection& connection, const char* name, int port, int connect_timeout_ms,
                 int send_timeout_ms)
{
    sockaddr_in address;
    if (!net_resolve(name, port, &address))
        return false;
    const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0)
        return false;
    if (!connect_within(socket_fd, address, connect_timeout_ms)) {
        // Until the connect succeeds the socket is owned here; on failure the caller's connection
        // is left untouched.
        close(socket_fd);
        return false;
    }
    const int on = 1;
    setsockopt(socket_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Split into seconds and microseconds: 2500 ms become 2 and 500000.
    timeval send_timeout = {send_timeout_ms / 1000, (send_timeout_ms % 1000) * 1000};
    setsockopt(socket_fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    connection.socket = socket_fd;
    return true;
}

bool net_connect_server(NetConnection& connection, const char* host, const char* fallback, int port,
                        int connect_timeout_ms, int send_timeout_ms)
{
    // The fallback gets a full connect timeout of its own. An empty name fails in net_resolve,
    // before a socket is made.
    return net_connect(connection, host, port, connect_timeout_ms, send_timeout_ms) ||
           net_connect(connection, fallback, port, connect_timeout_ms, send_timeout_ms);
}

size_t net_send_all(int socket, const unsigned char* bytes, size_t n)
{
    size_t sent = 0;
    while (sent < n) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE.
        const ssize_t count = send(socket, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        // A send timeout ends here too, and the caller sees it as a short count.
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    return sent;
}

bool net_send_exact(NetConnection& connection, const unsigned char* bytes, size_t n)
{
    return connection.socket >= 0 && net_send_all(connection.socket, bytes, n) == n;
}

void net_close(NetConnection& connection)
{
    if (connection.socket >= 0)
        close(connection.socket);
    // The -1 makes a second close do nothing and net_send_exact return false.
    connection.socket = -1;
}
