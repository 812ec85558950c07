// "data/gamename.ini", section "Name": the window title ("WindowName", up to
// 1,023 characters) and the two words of the 3D title ("GameName" and
// "SubTitle", up to 511 characters each).
#pragma once

#include <cstddef>

constexpr const char* GAME_NAME_FILE = "data/gamename.ini";

// Reads a key of the file into `out` (`room` bytes with the terminating
// zero), the default when the file or the key is missing. A longer value is
// cut to room - 1 characters with one line on standard error naming the
// file, the key and the length kept.
void game_name_key_read(const char* key, const char* default_value, char* out, size_t room);
