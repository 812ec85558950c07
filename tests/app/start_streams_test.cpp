// What the handling of the requests to end, set up as the program's first
// line, leaves of the standard streams when the game is started with some of
// them closed: each stream the null device, the handling's wake pipe above
// them (or left out, with nothing of it left open, when no descriptor is free
// above them), and neither end of the pipe handed to a program the game
// starts (the browser). Each start runs in a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/page_opener.h"
#include "app/program_main.h"
#include "platform/window/termination_signal.h"
#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/bounded_child.h"

namespace {

// The child's statuses when the limit on descriptors could not be set, and
// when the handling's watcher was never seen reading.
constexpr int LIMIT_NOT_SET = 95;
constexpr int WATCHER_NOT_READING = 94;

// The file descriptor `fd` has open, any pipe named "pipe".
std::string stream_file(int fd)
{
    std::error_code error;
    const std::string file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
    return file.rfind("pipe:", 0) == 0 ? "pipe" : file;
}

// The three streams' files.
std::string streams()
{
    std::string table;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++)
        table += std::to_string(fd) + " " + (fcntl(fd, F_GETFD) == -1 ? "closed" : stream_file(fd)) + "\n";
    return table;
}

// The three streams' files, then those of the descriptors above them.
std::string descriptors()
{
    std::string table = streams() + "above:";
    for (int fd = STDERR_FILENO + 1; fd < 64; fd++)
        if (fcntl(fd, F_GETFD) != -1) table += " " + stream_file(fd);
    return table;
}

// Waits until another thread of the process is held reading (the
// watcher, on its wake pipe): its start has ended then, and with it what
// a sanitizer's runtime opens for a moment as a thread starts. Bounded, to
// catch a watcher that never reads; false then.
bool watcher_reading()
{
    const std::string own = std::to_string(syscall(SYS_gettid));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == own) continue;
            std::ifstream call(task.path() / "syscall");
            long number = -1;
            if (call >> number && number == SYS_read) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class StartStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_.write("html/index.html", "<html></html>");
        // Lists the descriptors it was started with: those of the game's
        // that were not closed at the browser's start, and its streams.
        scratch_.write("bin/xdg-open", "#!/bin/sh\nls -l /proc/$$/fd > \"" + said_path() + "\"\n");
        ASSERT_EQ(chmod((scratch_.path() + "/bin/xdg-open").c_str(), 0755), 0);
    }

    std::string said_path() const { return scratch_.path() + "/bin/xdg-open.said"; }
    std::string table_path() const { return scratch_.path() + "/descriptors.txt"; }

    // In the child: the program's first line, then its start (its help),
    // with the streams `closed` (the others the null device) and, when
    // `no_room`, no descriptor free above the streams but the one the pipe
    // takes; the descriptors after each written down, then the browser
    // started and a request to end sent.
    [[noreturn]] void start_then_end(const std::vector<int>& closed, bool no_room, bool handled_in)
    {
        // The streams left open are the null device, whatever this test runs under.
        const int nowhere = open("/dev/null", O_RDWR);
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nowhere, stream);
        for (int fd = STDERR_FILENO + 1; fd < 1024; fd++) close(fd);
        for (int fd : closed) close(fd);
        rlimit given = {};
        getrlimit(RLIMIT_NOFILE, &given);
        const rlimit four = {4, given.rlim_max};
        if (no_room && setrlimit(RLIMIT_NOFILE, &four) != 0) _exit(LIMIT_NOT_SET);
        signal(SIGTERM, SIG_DFL);
        char program[] = "game";
        char help[] = "--help";
        char* argv[] = {program, help, nullptr};
        termination_signal_install();
        const std::string handled = streams();  // above them, what the watcher's start holds for a moment
        program_main(2, argv);  // whose own first line finds the handling in
        if (handled_in && !watcher_reading()) _exit(WATCHER_NOT_READING);
        const std::string started = descriptors();
        setrlimit(RLIMIT_NOFILE, &given);
        std::ofstream(table_path()) << handled << "--\n" << started;
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", (scratch_.path() + "/bin:" + path).c_str(), 1);
        unsetenv("GAME_NO_BROWSER");
        if (chdir(scratch_.path().c_str()) != 0 || page_open_in_folder("html", "index.html") != 1) _exit(1);
        kill(getpid(), SIGTERM);
        for (;;) pause();
    }

    ScratchFolder scratch_;
};

// Closed streams (with room above them, and without, where the handling is
// left out): the three streams come out the null device, the pipe's two ends
// above them, and the browser gets no pipe; a request then ends the game
// with its handling (status 0), or as the system would when it is left out.
// The handling fills the streams before its thread starts (one that opens
// descriptors as it starts would take their numbers), a handling left out
// leaves that to the start.
TEST_F(StartStreams, TheStreamsAreTheNullDeviceTheWakePipeAboveThemAndTheBrowserGetsNoneOfIt)
{
    const std::string null_streams = "0 /dev/null\n1 /dev/null\n2 /dev/null\n";
    const auto as_closed = [](const std::vector<int>& closed) {
        std::string table;
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++)
            table += std::to_string(fd) +
                     (std::find(closed.begin(), closed.end(), fd) == closed.end() ? " /dev/null\n" : " closed\n");
        return table;
    };
    struct Case {
        const char* name;
        std::vector<int> closed;
        bool no_room;
        bool handled;
    };
    const Case cases[] = {
        {"stdin closed", {STDIN_FILENO}, false, true},
        {"stdout and stderr closed", {STDOUT_FILENO, STDERR_FILENO}, false, true},
        {"all three closed", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, false, true},
        {"stdin closed, no room: the reading end", {STDIN_FILENO}, true, false},
        {"stdin and stdout closed, no room: the writing end", {STDIN_FILENO, STDOUT_FILENO}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(said_path());
        std::filesystem::remove(table_path());
        FileEvents said(scratch_.path() + "/bin", IN_CLOSE_WRITE);
        const pid_t child = fork();
        if (child == 0) start_then_end(c.closed, c.no_room, c.handled);
        const std::optional<int> ended =
            child_ended_before(child, std::chrono::steady_clock::now() + std::chrono::seconds(60));
        ASSERT_TRUE(ended) << "the child did not end within 60 s";
        const int status = *ended;
        if (c.handled)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << (WIFEXITED(status) && WEXITSTATUS(status) == WATCHER_NOT_READING
                        ? "the handling's watcher was never seen reading within 30 s"
                        : "not ended by the game's handling: status " + std::to_string(status));
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
                << "not ended as the system ends a program: status " << status;
        EXPECT_EQ(file_bytes(table_path()), (c.handled ? null_streams : as_closed(c.closed)) + "--\n" + null_streams +
                                                (c.handled ? "above: pipe pipe" : "above:"));
        ASSERT_TRUE(said.next("xdg-open.said", std::chrono::seconds(60))) << "the browser said nothing within 60 s";
        const std::string browser = file_bytes(said_path());
        EXPECT_NE(browser.find(" 0 -> /dev/null"), std::string::npos) << "not a listing of descriptors: " << browser;
        std::string handed;
        std::istringstream lines(browser);
        for (std::string line; std::getline(lines, line);)
            if (line.find("pipe:") != std::string::npos) handed += line.substr(line.rfind(' ', line.find(" -> ") - 1) + 1) + "\n";
        EXPECT_EQ(handed, "") << "the browser was started with a pipe of the game's";
    }
}

}  // namespace
