// INI files read with the Windows profile-string semantics.
#pragma once

#include "platform/win32/win_types.h"

// Copies the value of `key` in `[section]` of `file` into `out` (at most
// size - 1 characters and a terminating zero) and returns the count of
// characters copied. Section and key match without regard to case; blanks
// around keys and values are trimmed; the default is copied when the file,
// the section or the key is missing. The file is found through the path layer.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                               LPCSTR file);
