// Entries that stand in a file's place without being one: a socket, a link
// that leads round in a loop and a link to a device.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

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
