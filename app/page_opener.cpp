/*
 * Resolves a page to its real absolute path, encodes that as a file URI and hands it to a hook or
 * to xdg-open in a child process. A page named relative to a folder is first checked as text, then
 * again after links are resolved, and only then goes the common way. A result of 1 means that the
 * page was handed on; whether the child succeeds is not looked at.
 */
#include "app/page_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/win_files.h"
#include "platform/window/termination_signal.h"

extern char** environ;

void (*g_page_open_hook)(const char* uri) = nullptr;

namespace {

bool has_page_extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    // tolower needs a value in the range of unsigned char; a plain char may be negative.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".htm" || extension == ".html";
}

std::string file_uri(const std::string& absolute_path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolute_path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            // Two hex digits for each byte: a space, 0x20, becomes %20, and a # in a file name
            // becomes %23 and does not start a fragment.
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string real_path(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails when the path does not exist; the empty string tells the callers so.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

int page_open_file(const char* path)
{
    const std::string page = real_path(win_resolve_read_path(path));
    struct stat info;
    if (page.empty() || stat(page.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    // Stands before the hook, so the variable keeps the hook from being called as well.
    if (std::getenv("GAME_NO_BROWSER")) return 0;
    const std::string uri = file_uri(page);
    if (g_page_open_hook) {
        g_page_open_hook(uri.c_str());
        return 1;
    }
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(uri.c_str()), nullptr};
    // The game ignores SIGPIPE and SIGXFSZ and blocks the requests to end for
    // itself only: the browser gets the defaults and the mask the game was
    // started with.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    const sigset_t given_mask = termination_signal_given_mask();
    posix_spawnattr_setsigmask(&attributes, &given_mask);
    // Without these flags the signal set and the mask stored above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child;
    const int spawned = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return 0;
    // The browser is not waited for, but the xdg-open child is collected.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return 1;
}

int page_open_in_folder(const char* folder, const char* name)
{
    std::string relative = name;
    // Backslashes go first, so that the tests for .. below see one kind of separator.
    for (char& c : relative)
        if (c == '\\') c = '/';
    while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
    if (relative.empty() || relative[0] == '/' || relative.find(':') != std::string::npos) return 0;
    if (relative == ".." || relative.rfind("../", 0) == 0 || relative.find("/../") != std::string::npos ||
        (relative.size() >= 3 && relative.compare(relative.size() - 3, 3, "/..") == 0))
        return 0;
    if (!has_page_extension(relative)) return 0;
    const std::string root = real_path(win_resolve_path(folder));
    const std::string page = real_path(win_resolve_path((std::string(folder) + "/" + relative).c_str()));
    // The slash after root keeps out siblings: with root /a/help, the page /a/help2/x.htm does not
    // match.
    if (root.empty() || page.empty() || page.compare(0, root.size() + 1, root + "/") != 0) return 0;
    return page_open_file(page.c_str());
}
