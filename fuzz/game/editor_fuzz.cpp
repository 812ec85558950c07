// What the level editor reads: "data/scripts/EDITEUR.TXT" against its schema
// and the level number read back from a file name of the load list. The
// first byte picks the reader; the rest is the input. Any broken bound aborts.
#include "game/editor_description.h"
#include "game/editor_dialogs.h"
#include "game/editor_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (data[0] % 2 == 0) {
        editor_description_read_text(text, static_cast<uint32_t>(length));
        return 0;
    }
    // A file name of the list (at most 127 bytes) under the prefix "LEVEL".
    std::strcpy(g_level_name_prefix, "LEVEL");
    const std::string name(text, std::min<size_t>(length, 127));
    int level = -1;
    if (editor_level_from_name(name.c_str(), level) && (level < 1 || level > 299))
        std::abort();
    return 0;
}
