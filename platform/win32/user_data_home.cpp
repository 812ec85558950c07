/*
 * Takes the first absolute path among XDG_DATA_HOME, HOME and the password database, and only
 * builds the name: no folder is created or tested here.
 */
#include "platform/win32/user_data_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Null and "" both fail, so an unset and an empty variable fall through alike.
bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string xdg_data_home(std::string* why)
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg)) return xdg;
    const char* home = std::getenv("HOME");
    if (!absolute(home)) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (absolute(home)) return std::string(home) + "/.local/share";
    if (why)
        *why = "no home folder: HOME is " + std::string(std::getenv("HOME") ? "not an absolute path" : "unset") +
               " and the password database gives none for user " + std::to_string(getuid());
    return std::string();
}
