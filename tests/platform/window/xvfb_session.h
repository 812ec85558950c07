// A private Xvfb server and xdotool, for tests that send real X11 input.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

inline bool on_path(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs xdotool with the arguments; its standard output goes to the file
// descriptor given, else nowhere. Spawned rather than forked: a sanitized
// process is slow to fork.
inline int run_xdotool(const std::vector<std::string>& arguments, int output_fd = -1)
{
    std::vector<char*> argv;
    std::string name = "xdotool";
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int spawned = posix_spawnp(&child, "xdotool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What xdotool writes to its standard output with the arguments ("" when
// it cannot be had). It goes through a file of the temporary folder, which
// std::tmpfile() would take in /tmp whatever $TMPDIR says.
inline std::string xdotool_output(const std::vector<std::string>& arguments)
{
    std::string path = (std::filesystem::temp_directory_path() / "xdotool_output_XXXXXX").string();
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) return "";
    unlink(path.c_str());
    FILE* file = fdopen(descriptor, "w+");
    if (!file) {
        close(descriptor);
        return "";
    }
    run_xdotool(arguments, fileno(file));
    std::rewind(file);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file)) output += buffer;
    std::fclose(file);
    return output;
}

// What xvfb_start says on standard error when no server came up: the one
// failure of an x_server test that scripts/run-tests.sh runs a second time.
constexpr const char* XVFB_DID_NOT_START = "xvfb_start: the private X server did not start";

// Starts Xvfb on a free display with one 1024x768 screen, listening on its
// local sockets and, when `over_tcp`, on TCP port 6000 + N of every address
// as well; it ends by itself once the last client's connection closes. Returns its pid and sets
// *display (":N"), or -1 (saying XVFB_DID_NOT_START) when no display came
// within 30 seconds. A test that CTest runs must be labelled as one that
// starts a server (game_add_test's X_SERVER_SUITES sets GAME_X_SERVER_TEST=1,
// others have 0): the process ends with 1 otherwise.
inline pid_t xvfb_start(std::string* display, bool over_tcp = false)
{
    if (const char* labelled = std::getenv("GAME_X_SERVER_TEST"); labelled && std::strcmp(labelled, "1") != 0) {
        std::fprintf(stderr, "xvfb_start: this test starts a private X server but is not labelled x_server: "
                             "name its suite in X_SERVER_SUITES of its game_add_test\n");
        std::exit(1);
    }
    int fds[2];
    if (pipe(fds) != 0) {
        std::fprintf(stderr, "%s\n", XVFB_DID_NOT_START);
        return -1;
    }
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",   "0",
                          "1024x768x24", over_tcp ? "-listen" : "-nolisten", "tcp", "-terminate", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t server = -1;
    if (posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) server = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    char c;
    while (server > 0 && poll(&wait, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (server <= 0 || number.empty()) {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::fprintf(stderr, "%s\n", XVFB_DID_NOT_START);
        return -1;
    }
    *display = ":" + number;
    return server;
}

// Ends a server xvfb_start started, if any, and waits for it: *server is -1
// afterwards.
inline void xvfb_stop(pid_t* server)
{
    if (*server <= 0) return;
    kill(*server, SIGTERM);
    waitpid(*server, nullptr, 0);
    *server = -1;
}
