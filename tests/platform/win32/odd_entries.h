// Entries that stand in a file's place without being one: a socket, a link
// that leads round in a loop, a link to a device and a device node.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

// A Unix socket bound at the path (its entry stays once the socket is closed);
// false when the path does not fit a socket address.
inline bool make_socket(const std::string& path)
{
    std::filesystem::remove(path);
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

// A symbolic link to itself.
inline bool make_link_loop(const std::string& path)
{
    std::filesystem::remove(path);
    return symlink(std::filesystem::path(path).filename().c_str(), path.c_str()) == 0;
}

// A symbolic link to a device such as /dev/zero.
inline bool make_device_link(const std::string& path, const char* device)
{
    std::filesystem::remove(path);
    return symlink(device, path.c_str()) == 0;
}

// A device node of the test's own (S_IFCHR: the null device's numbers;
// S_IFBLK: the first loop device's), for a save to meet where a link to
// /dev/null would lead it: a save gone wrong replaces this node, never the
// system's. Empty when it is made; else why not (mknod needs CAP_MKNOD,
// which a rootless container lacks), for the case to say as it skips.
inline std::string make_device_node(const std::string& path, mode_t type = S_IFCHR)
{
    std::filesystem::remove(path);
    if (mknod(path.c_str(), type | 0600, type == S_IFCHR ? makedev(1, 3) : makedev(7, 0)) == 0) return "";
    return "no device node can be made at " + path + " (mknod: " + std::strerror(errno) + ")";
}

// Which entry stands at `path` (links not followed): its inode and type;
// {0, 0} for none. The same pair after a save tells it was left as it was.
inline std::pair<ino_t, mode_t> entry_identity(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return {0, 0};
    return {info.st_ino, info.st_mode & S_IFMT};
}
