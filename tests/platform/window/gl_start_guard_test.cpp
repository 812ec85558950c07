// A memory fault while the GL library starts: the display lost when its X
// server is gone (the game's connection to it ended, or, a local one, no
// connection accepted), said with the game's line and status 1; a crash as
// ever in every other case: the fault handed to the handlers that were
// there before the guard. Each case runs in a process of its own, which
// faults.
//
// The display numbers are the tests' own for as long as they use them: the
// bind that takes a server's socket is the claim, so the cases that CTest
// runs side by side, and another checkout's suite, never share one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window/display_loss.h"
#include "platform/window/gl_start_guard.h"
#include "tests/platform/win32/bounded_child.h"

namespace {

// What the faulting process did.
struct Ending {
    bool said_display_lost = false;  // exit status 1 and the game's line
    bool crashed = false;            // the fault handed to the handlers there before the guard
    std::string said;
};

// The handlers of a case's process before its guard is made: each says which
// fault came to it and ends the process at once. (The sanitizer's, there
// otherwise, reports a fault with its stack, which on a loaded machine can
// outlast the wait for the case.)
constexpr char SEGV_HANDLED_BEFORE[] = "the handler there before the guard took SIGSEGV\n";
constexpr char BUS_HANDLED_BEFORE[] = "the handler there before the guard took SIGBUS\n";
constexpr int HANDLED_BEFORE_STATUS = 4;

[[noreturn]] void handled_before(const char* line)
{
    [[maybe_unused]] const ssize_t written = write(2, line, std::strlen(line));
    _exit(HANDLED_BEFORE_STATUS);
}

void set_handlers_before_the_guard()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = [](int) { handled_before(SEGV_HANDLED_BEFORE); };
    sigaction(SIGSEGV, &action, nullptr);
    action.sa_handler = [](int) { handled_before(BUS_HANDLED_BEFORE); };
    sigaction(SIGBUS, &action, nullptr);
}

// How long a case's process waits for its client to meet the server.
constexpr int CLIENT_BOUND_MS = 10000;

// A name for a temporary file under $TMPDIR (the build's own when
// scripts/run-tests.sh runs the suite), for mkstemp.
std::string temporary_pattern(const char* stem)
{
    return (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
}

// Ends a case's process that could not set the case up, naming the step on
// its stderr: it never reached its fault.
[[noreturn]] void setup_failed(const std::string& step)
{
    const std::string line = "the case's setup failed: " + step + "\n";
    [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size());
    _exit(3);
}

void fault()
{
    volatile int* volatile address = nullptr;
    [[maybe_unused]] const int read = *address;
}

// A read past the end of a file mapped whole and then cut short.
void bus_fault()
{
    std::string path = temporary_pattern("gl_start_guard_bus");
    const int file = mkstemp(path.data());
    if (file < 0) setup_failed("mkstemp " + path + ": " + std::strerror(errno));
    unlink(path.c_str());
    if (ftruncate(file, 4096) != 0) setup_failed("ftruncate");
    auto* mapped = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0));
    if (mapped == MAP_FAILED || ftruncate(file, 0) != 0) setup_failed("mmap");
    [[maybe_unused]] const char read = mapped[0];
}

// A socket bound to `address`, or -1 when the address is taken.
int bound_socket(const sockaddr_storage& address, socklen_t length)
{
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    close(fd);
    return -1;
}

// An IPv4 address with its port, as the IPv4-mapped IPv6 address of an IPv6
// socket; returns its length.
socklen_t to_v4_mapped(sockaddr_storage* address)
{
    const sockaddr_in v4 = reinterpret_cast<const sockaddr_in&>(*address);
    sockaddr_in6 v6 = {};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = v4.sin_port;
    v6.sin6_addr.s6_addr[10] = v6.sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&v6.sin6_addr.s6_addr[12], &v4.sin_addr, sizeof v4.sin_addr);
    *address = {};
    std::memcpy(address, &v6, sizeof v6);
    return sizeof v6;
}

// What a client of the server meets in a case's process before its guard
// is made: the server hangs up on it, as a dying server does before its
// listening sockets go, or answers with a byte left unread. The client's
// end stays open, at descriptor `at` when one is given.
struct Client {
    bool hung_up = true;
    const char* to = "";     // the address the server listens on, over TCP
    bool v4_mapped = false;  // from an IPv6 socket, at `to`'s IPv4-mapped address
    int at = -1;
};

// The listening sockets of a display's server, closed with the object.
class ServerSockets {
public:
    ServerSockets(const ServerSockets&) = delete;
    ServerSockets& operator=(const ServerSockets&) = delete;
    ~ServerSockets()
    {
        for (const int fd : held_) close(fd);
        if (!file_.empty()) unlink(file_.c_str());
    }
    int number() const { return number_; }

    // In a case's process: connects a client and waits until it has met the
    // server as `client` says, ending the process when it cannot.
    void connect_a_client(const Client& client) const
    {
        const int listener = listening_at(client.to);
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        if (client.v4_mapped) length = to_v4_mapped(&address);
        int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int dual_stack = 0;
        if (client.v4_mapped) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &dual_stack, sizeof dual_stack);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            setup_failed(std::string("connect to the server: ") + std::strerror(errno));
        const int served = accept(listener, nullptr, nullptr);
        if (served < 0) setup_failed(std::string("accept: ") + std::strerror(errno));
        if (client.hung_up) close(served);
        else if (write(served, "x", 1) != 1) setup_failed("the server's answer");
        if (client.at >= 0 && fd != client.at) {
            if (dup2(fd, client.at) != client.at) setup_failed("dup2 to the descriptor asked");
            close(fd);
            fd = client.at;
        }
        pollfd met = {fd, short(client.hung_up ? POLLRDHUP : POLLIN | POLLRDHUP), 0};
        if (poll(&met, 1, CLIENT_BOUND_MS) != 1)
            setup_failed(std::string("the client did not see the server ") + (client.hung_up ? "hang up" : "answer") +
                         " within " + std::to_string(CLIENT_BOUND_MS) + " ms");
        if (!client.hung_up && (met.revents & POLLRDHUP)) setup_failed("the server hung up on a client it keeps");
    }

protected:
    ServerSockets() = default;
    int listening_at(const std::string& host) const
    {
        for (const auto& [address, fd] : listening_)
            if (address == host) return fd;
        setup_failed("the server does not listen on \"" + host + "\"");
    }

    int number_ = -1;
    std::vector<int> held_;                            // every socket of the server
    std::vector<std::pair<std::string, int>> listening_;  // by address ("" for a local server)
    std::string file_;                                 // the file of a local server, made by it
};

// The server of display :N, N the first number from 40000 (all of five
// digits) whose abstract name this binds and that has no file or lock of a
// server. The abstract name refuses connections unless the server listens
// there: it listens in the place `listening` names ("abstract", "file"),
// or nowhere (nullptr), a server gone.
class LocalServer : public ServerSockets {
public:
    explicit LocalServer(const char* listening)
    {
        const std::string where = listening ? listening : "";
        for (int number = 40000; number < 100000 && number_ < 0; number++) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            const int abstract = bound_socket(address(path, 1), length(path));
            if (abstract < 0) continue;
            // A file or lock of its own: another server's, or one left behind.
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            struct stat seen;
            if (lstat(path.c_str(), &seen) == 0 || lstat(lock.c_str(), &seen) == 0) {
                close(abstract);
                continue;
            }
            int file = -1;
            if (where == "file") {
                mkdir("/tmp/.X11-unix", 01777);
                file = bound_socket(address(path, 0), length(path));
                if (file < 0) {
                    close(abstract);
                    continue;
                }
                file_ = path;
            }
            number_ = number;
            held_ = {abstract};
            if (file >= 0) held_.push_back(file);
            if (listening) listening_ = {{"", file >= 0 ? file : abstract}};
        }
        if (number_ < 0) throw std::runtime_error("no display number from 40000 to 99999 is free");
        for (const auto& [unused, fd] : listening_)
            if (listen(fd, 4) != 0) throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }

private:
    // The abstract name (`at` 1: after a zero) or the file (0) of a server.
    static sockaddr_storage address(const std::string& path, size_t at)
    {
        sockaddr_storage storage = {};
        auto& un = reinterpret_cast<sockaddr_un&>(storage);
        un.sun_family = AF_UNIX;
        std::memcpy(un.sun_path + at, path.c_str(), path.size());
        return storage;
    }
    // The file's with its ending zero, the abstract name's with its first.
    static socklen_t length(const std::string& path)
    {
        return socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    }
};

// A server reached over TCP, on the loopback.
class TcpServer : public ServerSockets {
public:
    // The server of display N, listening on port 6000 + N of each of
    // `hosts` (numeric addresses), N the first number from 1000 whose port
    // this binds on all of them. Its ports stay below the system's
    // ephemeral ones, which clients are given.
    explicit TcpServer(const std::vector<std::string>& hosts)
    {
        for (int number = 1000; 6000 + number < 32768 && number_ < 0; number++)
            if (bound_on_all(hosts, uint16_t(6000 + number))) number_ = number;
        if (number_ < 0) throw std::runtime_error("no display number from 1000 has its port free on every address");
        listen_on_all();
    }
    // A server listening on `port` of the first address from 127.1.0.1 where
    // that port is free: any port, whatever display it is of.
    explicit TcpServer(uint16_t port)
    {
        for (int host = 1; host < 65536 && listening_.empty(); host++)
            bound_on_all({"127.1." + std::to_string(host >> 8) + "." + std::to_string(host & 0xff)}, port);
        if (listening_.empty()) throw std::runtime_error("port " + std::to_string(port) + " is taken on 127.1.x.x");
        listen_on_all();
    }
    // The address it listens on (the first).
    const std::string& host() const { return listening_.front().first; }

private:
    // Whether `port` of each of `hosts` is now the server's.
    bool bound_on_all(const std::vector<std::string>& hosts, uint16_t port)
    {
        std::vector<std::pair<std::string, int>> taken;
        for (const std::string& host : hosts) {
            const auto [storage, length] = address(host, port);
            const int fd = bound_socket(storage, length);
            if (fd < 0) break;
            taken.emplace_back(host, fd);
        }
        if (taken.size() < hosts.size()) {
            for (const auto& [unused, fd] : taken) close(fd);
            return false;
        }
        listening_ = taken;
        for (const auto& [unused, fd] : taken) held_.push_back(fd);
        return true;
    }
    void listen_on_all() const
    {
        for (const int fd : held_)
            if (listen(fd, 4) != 0) throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }
    static std::pair<sockaddr_storage, socklen_t> address(const std::string& host, uint16_t port)
    {
        sockaddr_storage storage = {};
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            return {storage, sizeof v4};
        }
        if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            return {storage, sizeof v6};
        }
        throw std::invalid_argument("not a numeric address: " + host);
    }
};

// Gives `name` the addresses `addresses` in this process alone: its own
// /etc/hosts, a file bound over the system's in a mount namespace of its
// own (in a user namespace of its own, so that a user who may not mount
// can). Returns them in the order the name resolves to them, as the guard
// and Xlib ask, once that is checked.
std::vector<std::string> give_addresses(const std::string& name, const std::vector<std::string>& addresses)
{
    std::string path = temporary_pattern("gl_start_guard_hosts");
    const int file = mkstemp(path.data());
    std::string hosts;
    for (const std::string& address : addresses) hosts += address + " " + name + "\n";
    if (file < 0 || write(file, hosts.data(), hosts.size()) != ssize_t(hosts.size()))
        setup_failed("the hosts file " + path + ": " + std::strerror(errno));
    close(file);
    const bool bound = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount(path.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
    const int error = errno;
    unlink(path.c_str());
    if (!bound) setup_failed(std::string("an /etc/hosts of the process's own: ") + std::strerror(error));
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> resolved;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* each = found; each; each = each->ai_next) {
            char numeric[NI_MAXHOST];
            if (getnameinfo(each->ai_addr, each->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) == 0)
                resolved.emplace_back(numeric);
        }
        freeaddrinfo(found);
    }
    if (std::multiset(resolved.begin(), resolved.end()) != std::multiset(addresses.begin(), addresses.end())) {
        std::string listed;
        for (const std::string& address : resolved) listed += " " + address;
        setup_failed(name + " resolves to" + (listed.empty() ? " nothing" : listed));
    }
    return resolved;
}

// Runs `body` in a child process with DISPLAY set and its stderr kept.
template <typename Body>
Ending run_faulting(const std::string& display, Body body)
{
    std::string path = temporary_pattern("gl_start_guard");
    const int kept = mkstemp(path.data());
    Ending ending;
    if (kept < 0) {
        ending.said = "mkstemp " + path + ": " + std::strerror(errno);
        return ending;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only through its stderr: the line and its end go to the same place.
        dup2(kept, 2);
        close(kept);
        setenv("DISPLAY", display.c_str(), 1);
        set_handlers_before_the_guard();
        body();
        _exit(0);
    }
    const std::optional<int> status = child_ended_in_time(child, "fault and end");
    char buffer[8192];
    const ssize_t got = pread(kept, buffer, sizeof buffer, 0);
    ending.said.assign(buffer, got > 0 ? size_t(got) : 0);
    close(kept);
    unlink(path.c_str());
    if (!status) return ending;
    ending.said_display_lost = WIFEXITED(*status) && WEXITSTATUS(*status) == 1 &&
                               ending.said == std::string(DISPLAY_LOST_LINE) + "\n";
    ending.crashed = WIFEXITED(*status) && WEXITSTATUS(*status) == HANDLED_BEFORE_STATUS &&
                     (ending.said == SEGV_HANDLED_BEFORE || ending.said == BUS_HANDLED_BEFORE);
    return ending;
}

TEST(GlStartGuard, AFaultWithTheServerGoneIsTheDisplayLost)
{
    const LocalServer gone(nullptr);
    for (const std::string display : {":", "unix:"}) {
        for (const std::string screen : {"", ".0"}) {
            const std::string name = display + std::to_string(gone.number()) + screen;
            const Ending ending = run_faulting(name, [] {
                const GlStartGuard guard;
                fault();
            });
            EXPECT_TRUE(ending.said_display_lost) << name << ": " << ending.said;
        }
    }
    const Ending bus = run_faulting(":" + std::to_string(gone.number()), [] {
        const GlStartGuard guard;
        bus_fault();
    });
    EXPECT_TRUE(bus.said_display_lost) << "a bus error: " << bus.said;
    const struct {
        const char* name;
        const char* where;
        int at;
    } hung_up_cases[] = {
        {"its abstract name", "abstract", -1},
        {"its file", "file", -1},
        {"its abstract name, the connection at descriptor 0", "abstract", 0},
    };
    for (const auto& each : hung_up_cases) {
        const LocalServer server(each.where);
        const Ending hung_up = run_faulting(":" + std::to_string(server.number()), [&] {
            server.connect_a_client({.at = each.at});
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(hung_up.said_display_lost)
            << "still listening on " << each.name << ", the game's connection ended: " << hung_up.said;
    }
    // A display reached over TCP, as ssh -X forwards it: the server hangs up
    // on the game's connection and still listens, as it does while it dies.
    const TcpServer tcp({"127.0.0.1", "::1", "127.0.0.2"});
    const struct {
        const char* to;              // the address of the game's connection
        std::string before, after;  // the display's name around its number
    } tcp_cases[] = {
        {"127.0.0.1", "localhost:", ""},
        {"127.0.0.1", "127.0.0.1:", ".0"},
        {"127.0.0.1", "tcp/localhost:", ""},
        {"::1", "[::1]:", ""},
        {"::1", "::1:", ".0"},
    };
    for (const auto& each : tcp_cases) {
        const std::string name = each.before + std::to_string(tcp.number()) + each.after;
        const Ending hung_up = run_faulting(name, [&] {
            tcp.connect_a_client({.to = each.to});
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(hung_up.said_display_lost) << name << ", the game's connection ended: " << hung_up.said;
    }
    // A host of several addresses, the game's connection to any of them
    // (Xlib takes the first that answers).
    const std::string host = "gl-start-guard-host";
    const std::vector<std::string> addresses = {"127.0.0.2", "::1"};
    for (const std::string& to : addresses) {
        const std::string name = host + ":" + std::to_string(tcp.number());
        const Ending hung_up = run_faulting(name, [&] {
            give_addresses(host, addresses);
            tcp.connect_a_client({.to = to.c_str()});
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(hung_up.said_display_lost)
            << name << " (127.0.0.2 and ::1), the game's connection to " << to << " ended: " << hung_up.said;
    }
    // A host of more addresses than the guard keeps, the game's connection
    // to the first, which Xlib tries first.
    std::vector<std::string> many;
    for (int last = 2; last < 14; last++) many.push_back("127.0.0." + std::to_string(last));
    const TcpServer many_server(many);
    const std::string many_name = host + ":" + std::to_string(many_server.number());
    const Ending many_hung_up = run_faulting(many_name, [&] {
        const std::vector<std::string> resolved = give_addresses(host, many);
        many_server.connect_a_client({.to = resolved.front().c_str()});
        const GlStartGuard guard;
        fault();
    });
    EXPECT_TRUE(many_hung_up.said_display_lost)
        << many_name << " (127.0.0.2 to 127.0.0.13), the game's connection to the first ended: " << many_hung_up.said;
    // The display of the last port there is.
    const TcpServer last_port(65535);
    const std::string last_name = last_port.host() + ":" + std::to_string(65535 - 6000);
    const Ending last_hung_up = run_faulting(last_name, [&] {
        last_port.connect_a_client({.to = last_port.host().c_str()});
        const GlStartGuard guard;
        fault();
    });
    EXPECT_TRUE(last_hung_up.said_display_lost) << last_name << ", the game's connection ended: " << last_hung_up.said;
}

// The server listening and its connection to the game up, while another
// descriptor of the game has ended: a crash.
TEST(GlStartGuard, AConnectionEndedElsewhereLeavesAFaultACrash)
{
    const struct {
        const char* name;
        void (*ended)(const ServerSockets& other);
    } cases[] = {
        {"another server's connection ended",
         [](const ServerSockets& other) { other.connect_a_client({}); }},
        {"a pipe whose writer has gone",
         [](const ServerSockets&) {
             int ends[2];
             if (pipe(ends) != 0) setup_failed("pipe");
             close(ends[1]);
         }},
    };
    for (const auto& each : cases) {
        const LocalServer server("abstract");
        // Of as many digits, so that only the name tells them apart.
        const LocalServer other("abstract");
        const Ending ending = run_faulting(":" + std::to_string(server.number()), [&] {
            server.connect_a_client({.hung_up = false});
            each.ended(other);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(ending.crashed) << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << each.name << ": " << ending.said;
    }
    // Over TCP: the display's server keeps its connection while another
    // display's server of the same host, or the same port of another
    // address, has ended one; or the display's server listens and the game
    // has no connection to it (a server over TCP is not asked for a new one).
    const TcpServer tcp({"127.0.0.1", "::1", "127.0.0.2"});
    const TcpServer other_port({"127.0.0.1"});
    // A display past the last port, and a server on the port 6000 + N
    // would wrap to.
    const int past_the_last = 99999;
    const TcpServer wrapped(uint16_t((6000 + past_the_last) % 65536));
    const std::string past_display = wrapped.host() + ":" + std::to_string(past_the_last);
    const std::string v4_display = "127.0.0.1:" + std::to_string(tcp.number());
    const std::string v6_display = "[::1]:" + std::to_string(tcp.number());
    const struct {
        const char* name;
        const std::string& display;
        const char* kept;  // the address of the display's server the game keeps a connection to, if any
        const ServerSockets& ended_by;
        Client ended;
    } tcp_cases[] = {
        {"another display's port ended", v4_display, "127.0.0.1", other_port, {.to = "127.0.0.1"}},
        {"the same port of the IPv6 loopback ended", v4_display, "127.0.0.1", tcp, {.to = "::1"}},
        {"the same port of another IPv4 address ended", v4_display, "127.0.0.1", tcp, {.to = "127.0.0.2"}},
        {"the same port of an IPv4-mapped address ended", v6_display, "::1", tcp,
         {.to = "127.0.0.1", .v4_mapped = true}},
        {"no connection to the display's server", v4_display, nullptr, other_port, {.to = "127.0.0.1"}},
        {"the port its number would wrap to ended", past_display, nullptr, wrapped, {.to = wrapped.host().c_str()}},
    };
    for (const auto& each : tcp_cases) {
        const Ending ending = run_faulting(each.display, [&] {
            if (each.kept) tcp.connect_a_client({.hung_up = false, .to = each.kept});
            each.ended_by.connect_a_client(each.ended);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(ending.crashed) << each.display << ", " << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << each.display << ", " << each.name << ": " << ending.said;
    }
}

TEST(GlStartGuard, EveryOtherFaultStaysACrash)
{
    const struct {
        const char* name;
        const char* before;
        const char* after;      // the display's name around its server's number; none: `before` is the name
        const char* listening;  // where its server listens, if anywhere
        void (*body)();
    } cases[] = {
        {"the server listening on its abstract name", ":", "", "abstract",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"the server listening on its file", ":", "", "file",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"the server of a screen listening", ":", ".0", "abstract",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"no descriptor left to ask the server", ":", "", nullptr,
         [] {
             const rlimit none = {0, 0};
             if (setrlimit(RLIMIT_NOFILE, &none) != 0) setup_failed("setrlimit");
             const GlStartGuard guard;
             fault();
         }},
        {"a bus error, the server listening", ":", "", "abstract",
         [] {
             const GlStartGuard guard;
             bus_fault();
         }},
        {"a display not local", "localhost:", "", nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"a display over TCP whose number has no port", "localhost:99999999999", nullptr, nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"a display with no number", ":x", nullptr, nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"another thread's fault", ":", "", nullptr,
         [] {
             const GlStartGuard guard;
             std::thread(fault).join();
         }},
        {"a fault once the guard has ended", ":", "", nullptr,
         [] {
             { const GlStartGuard guard; }
             fault();
         }},
        {"a bus error once the guard has ended", ":", "", nullptr,
         [] {
             { const GlStartGuard guard; }
             bus_fault();
         }},
    };
    for (const auto& each : cases) {
        const LocalServer server(each.listening);
        const std::string display =
            each.after ? each.before + std::to_string(server.number()) + each.after : each.before;
        const Ending ending = run_faulting(display, each.body);
        EXPECT_TRUE(ending.crashed) << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << each.name << ": " << ending.said;
    }
}

}  // namespace
