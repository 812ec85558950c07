#include "app/game_name_file.h"

#include <cstdio>
#include <vector>

#include "platform/win32/win_files.h"
#include "platform/win32/win_ini.h"

void game_name_key_read(const char* key, const char* default_value, char* out, size_t room)
{
    if (!out || room == 0) return;
    // One byte more than the room tells a value that does not fit.
    std::vector<char> value(room + 1);
    const DWORD length = GetPrivateProfileStringA("Name", key, default_value, value.data(), DWORD(value.size()),
                                                  GAME_NAME_FILE);
    if (length >= room)
        std::fprintf(stderr, "%s: %s is longer than %zu characters: only its first %zu are used\n",
                     win_resolve_path(GAME_NAME_FILE).c_str(), key, room - 1, room - 1);
    // A value past the room is cut here, to its first room - 1 characters.
    std::snprintf(out, room, "%s", value.data());
}
