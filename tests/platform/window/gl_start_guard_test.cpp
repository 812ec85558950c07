// A memory fault while the GL library starts: the display lost when its X
// server is gone (the game's connection to it ended, or, a local one, no
// connection accepted), said with the game's line and status 1; a crash as
// ever in every other case. Each case runs in a
// process of its own, which faults.
#include <gtest/gtest.h>

#include <signal.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/window/display_loss.h"
#include "platform/window/gl_start_guard.h"

namespace {

// What the faulting process did.
struct Ending {
    bool said_display_lost = false;  // exit status 1 and the game's line
    bool crashed = false;            // ended by the fault: its signal, or the sanitizer's report
    std::string said;
};

void fault()
{
    volatile int* volatile address = nullptr;
    [[maybe_unused]] const int read = *address;
}

// A read past the end of a file mapped whole and then cut short.
void bus_fault()
{
    char path[] = "/tmp/gl_start_guard_bus_XXXXXX";
    const int file = mkstemp(path);
    unlink(path);
    if (ftruncate(file, 4096) != 0) return;
    auto* mapped = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0));
    if (mapped == MAP_FAILED || ftruncate(file, 0) != 0) return;
    [[maybe_unused]] const char read = mapped[0];
}

// The server of display :number listening, in the place `where` names
// ("abstract" or "file"), for the life of the object.
class ListeningServer {
public:
    ListeningServer(int number, const std::string& where)
        : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), family_(AF_UNIX)
    {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (where == "file") {
            mkdir("/tmp/.X11-unix", 01777);
            unlink(path.c_str());
            file_ = path;
        }
        std::memcpy(address.sun_path + (where == "abstract" ? 1 : 0), path.c_str(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0) << where << " " << path;
        EXPECT_EQ(listen(fd_, 4), 0);
    }
    // A server reached over TCP on the loopback address of `family`
    // (127.0.0.1 or ::1), at the first display number from `first` whose
    // port is free.
    ListeningServer(sa_family_t family, int first) : fd_(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)), family_(family)
    {
        for (number_ = first; number_ < first + 1000; number_++) {
            sockaddr_storage address = {};
            socklen_t length = sizeof(sockaddr_in);
            if (family == AF_INET) {
                auto& in = reinterpret_cast<sockaddr_in&>(address);
                in.sin_family = AF_INET;
                in.sin_port = htons(uint16_t(6000 + number_));
                in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            } else {
                auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
                in6.sin6_family = AF_INET6;
                in6.sin6_port = htons(uint16_t(6000 + number_));
                in6.sin6_addr = in6addr_loopback;
                length = sizeof(sockaddr_in6);
            }
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
        }
        EXPECT_EQ(listen(fd_, 4), 0) << "no free port from display " << first;
    }
    // Its display number (the TCP servers').
    int number() const { return number_; }
    // A client connected to the server, at descriptor `at` when one is
    // given. The server hangs up on it, as a dying server does before its
    // listening sockets go, or answers with a byte that waits unread; the
    // client's end stays open.
    void connect_a_client(bool hang_up, int at = -1) const
    {
        int client = socket(family_, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        if (connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) return;
        const int served = accept(fd_, nullptr, nullptr);
        if (hang_up) close(served);
        else [[maybe_unused]] ssize_t sent = write(served, "x", 1);
        if (at >= 0 && client != at) {
            dup2(client, at);
            close(client);
        }
    }
    ~ListeningServer()
    {
        close(fd_);
        if (!file_.empty()) unlink(file_.c_str());
    }

private:
    int fd_;
    sa_family_t family_;
    int number_ = -1;
    std::string file_;
};

// Runs `body` in a child process with DISPLAY set and its stderr kept.
template <typename Body>
Ending run_faulting(const std::string& display, Body body)
{
    char path[] = "/tmp/gl_start_guard_XXXXXX";
    const int kept = mkstemp(path);
    Ending ending;
    const pid_t child = fork();
    if (child == 0) {
        // Only through its stderr: the line and its end go to the same place.
        dup2(kept, 2);
        close(kept);
        setenv("DISPLAY", display.c_str(), 1);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    char buffer[8192];
    const ssize_t got = pread(kept, buffer, sizeof buffer, 0);
    ending.said.assign(buffer, got > 0 ? size_t(got) : 0);
    close(kept);
    unlink(path);
    ending.said_display_lost = WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
                               ending.said == std::string(DISPLAY_LOST_LINE) + "\n";
    ending.crashed = (WIFSIGNALED(status) && (WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGBUS)) ||
                     ending.said.find(" on unknown address") != std::string::npos;
    return ending;
}

// A display number whose server is not there.
int free_display_number() { return 40000 + getpid() % 20000; }

TEST(GlStartGuard, AFaultWithTheServerGoneIsTheDisplayLost)
{
    for (const std::string display : {":", "unix:"}) {
        for (const std::string screen : {"", ".0"}) {
            const std::string name = display + std::to_string(free_display_number()) + screen;
            const Ending ending = run_faulting(name, [] {
                const GlStartGuard guard;
                fault();
            });
            EXPECT_TRUE(ending.said_display_lost) << name << ": " << ending.said;
        }
    }
    const Ending bus = run_faulting(":" + std::to_string(free_display_number()), [] {
        const GlStartGuard guard;
        bus_fault();
    });
    EXPECT_TRUE(bus.said_display_lost) << "a bus error: " << bus.said;
    const int number = free_display_number() + 3;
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
        const Ending hung_up = run_faulting(":" + std::to_string(number), [&] {
            const ListeningServer server(number, each.where);
            server.connect_a_client(true, each.at);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(hung_up.said_display_lost)
            << "still listening on " << each.name << ", the game's connection ended: " << hung_up.said;
    }
    // A display reached over TCP, as ssh -X forwards it: the server hangs up
    // on the game's connection and still listens, as it does while it dies.
    const struct {
        sa_family_t family;
        std::string before, after;  // the display's name around its number
    } tcp_cases[] = {
        {AF_INET, "localhost:", ""},
        {AF_INET, "127.0.0.1:", ".0"},
        {AF_INET, "tcp/localhost:", ""},
        {AF_INET6, "[::1]:", ""},
        {AF_INET6, "::1:", ".0"},
    };
    for (const auto& each : tcp_cases) {
        const ListeningServer server(each.family, 100 + getpid() % 2000);
        const std::string name = each.before + std::to_string(server.number()) + each.after;
        const Ending hung_up = run_faulting(name, [&] {
            server.connect_a_client(true);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(hung_up.said_display_lost) << name << ", the game's connection ended: " << hung_up.said;
    }
}

// The server listening and its connection to the game up, while another
// descriptor of the game has ended: a crash.
TEST(GlStartGuard, AConnectionEndedElsewhereLeavesAFaultACrash)
{
    const int number = free_display_number() + 5;
    const int other = number + 1;  // as many digits, so that only the name tells them apart
    const struct {
        const char* name;
        void (*ended)(int other);
    } cases[] = {
        {"another server's connection ended",
         [](int other_number) {
             const ListeningServer other_server(other_number, "abstract");
             other_server.connect_a_client(true);
         }},
        {"a pipe whose writer has gone",
         [](int) {
             int ends[2];
             if (pipe(ends) == 0) close(ends[1]);
         }},
    };
    for (const auto& each : cases) {
        const Ending ending = run_faulting(":" + std::to_string(number), [&] {
            const ListeningServer server(number, "abstract");
            server.connect_a_client(false);
            each.ended(other);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(ending.crashed) << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << each.name << ": " << ending.said;
    }
    // Over TCP: the display's server keeps its connection while another
    // display's server of the same host, or the same port of another host,
    // has ended one; or the display's server listens and the game has no
    // connection to it (a server over TCP is not asked for a new one).
    const ListeningServer tcp(AF_INET, 100 + getpid() % 2000);
    const ListeningServer other_port(AF_INET, tcp.number() + 1);
    const ListeningServer same_port_v6(AF_INET6, tcp.number());
    const std::string tcp_name = "127.0.0.1:" + std::to_string(tcp.number());
    const struct {
        const char* name;
        const ListeningServer* kept;
        const ListeningServer* ended;
    } tcp_cases[] = {
        {"another display's port ended", &tcp, &other_port},
        {"the same port of another address ended", &tcp, &same_port_v6},
        {"no connection to the display's server", nullptr, &other_port},
    };
    ASSERT_EQ(same_port_v6.number(), tcp.number()) << "the IPv6 loopback's port of the display is taken";
    for (const auto& each : tcp_cases) {
        const Ending ending = run_faulting(tcp_name, [&] {
            if (each.kept) each.kept->connect_a_client(false);
            each.ended->connect_a_client(true);
            const GlStartGuard guard;
            fault();
        });
        EXPECT_TRUE(ending.crashed) << tcp_name << ", " << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << tcp_name << ", " << each.name << ": " << ending.said;
    }
}

TEST(GlStartGuard, EveryOtherFaultStaysACrash)
{
    const int number = free_display_number() + 1;
    const std::string gone = ":" + std::to_string(number + 1);
    const struct {
        const char* name;
        std::string display;
        const char* listening;  // where a server of `display` listens, if anywhere
        void (*body)();
    } cases[] = {
        {"the server listening on its abstract name", ":" + std::to_string(number), "abstract",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"the server listening on its file", ":" + std::to_string(number), "file",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"the server of a screen listening", ":" + std::to_string(number) + ".0", "abstract",
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"no descriptor left to ask the server", gone, nullptr,
         [] {
             const rlimit none = {0, 0};
             setrlimit(RLIMIT_NOFILE, &none);
             const GlStartGuard guard;
             fault();
         }},
        {"a bus error, the server listening", ":" + std::to_string(number), "abstract",
         [] {
             const GlStartGuard guard;
             bus_fault();
         }},
        {"a display not local", "localhost" + gone, nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"a display over TCP whose number has no port", "localhost:99999999999", nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"a display with no number", ":x", nullptr,
         [] {
             const GlStartGuard guard;
             fault();
         }},
        {"another thread's fault", gone, nullptr,
         [] {
             const GlStartGuard guard;
             std::thread(fault).join();
         }},
        {"a fault once the guard has ended", gone, nullptr,
         [] {
             { const GlStartGuard guard; }
             fault();
         }},
        {"a bus error once the guard has ended", gone, nullptr,
         [] {
             { const GlStartGuard guard; }
             bus_fault();
         }},
    };
    for (const auto& each : cases) {
        std::unique_ptr<ListeningServer> server;
        if (each.listening) server = std::make_unique<ListeningServer>(number, each.listening);
        const Ending ending = run_faulting(each.display, each.body);
        EXPECT_TRUE(ending.crashed) << each.name << ": " << ending.said;
        EXPECT_FALSE(ending.said_display_lost) << each.name << ": " << ending.said;
    }
}

}  // namespace
