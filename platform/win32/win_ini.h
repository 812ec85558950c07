// INI files read with the Windows profile-string semantics.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/win_types.h"

// Copies the value of `key` in `[section]` of `file` into `out` (at most
// size - 1 characters and a terminating zero) and returns the count of
// characters copied. Section and key match without regard to case; blanks
// around keys and values are trimmed; the default is copied when the file,
// the section or the key is missing. The file is found through the path layer.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                               LPCSTR file);

// Why GetPrivateProfileStringA would give the default for `key` in
// `[section]` of `file`: that the file cannot be read (the file layer's
// words, "missing" among them, or "larger than 1 MB"), "empty", or that it
// holds no such key there; empty when it gives the file's value.
std::string ini_value_fault(const char* file, const char* section, const char* key);

// The lookup over the text of an INI file held in memory: true, with the
// value (trimmed, quotes removed), when the section holds the key; the first
// such line wins.
bool ini_find_value(const char* text, size_t size, const char* section, const char* key, std::string& value);
