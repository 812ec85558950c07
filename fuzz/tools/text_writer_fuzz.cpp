// UTF-8 sources turned into Latin-1 and UTF-16LE: malformed input is refused
// at an offset inside it, and accepted input converts consistently.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/writers/text_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<char32_t> code_points;
    size_t bad = 0;
    const bool valid = utf8_decode(text, code_points, bad);
    if (!valid && bad >= size) std::abort();
    std::string latin1;
    size_t latin1_bad = 0;
    if (utf8_to_latin1(text, latin1, latin1_bad)) {
        if (!valid || latin1.size() != code_points.size()) std::abort();
    } else if (latin1_bad >= size) {
        std::abort();
    }
    std::vector<uint8_t> utf16;
    size_t utf16_bad = 0;
    if (utf8_to_utf16le_crlf(text, utf16, utf16_bad) != valid) std::abort();
    if (valid && (utf16.size() < 2 || utf16[0] != 0xFF || utf16[1] != 0xFE)) std::abort();
    return 0;
}
