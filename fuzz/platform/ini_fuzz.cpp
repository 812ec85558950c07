// INI texts as the profile-string lookup reads them, with the keys the game
// asks for: the text is not zero-terminated and its length is exact.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> text(data, data + size);
    const char* const lookups[][2] = {{"Name", "WindowName"}, {"Name", "GameName"}, {"Name", "SubTitle"},
                                      {"Path", "GamePath"},   {"Html", "FileName"}};
    for (const auto& lookup : lookups) {
        std::string value;
        ini_find_value(text.data(), text.size(), lookup[0], lookup[1], value);
    }
    return 0;
}
