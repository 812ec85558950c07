#include "tools/writers/text_writer.h"

namespace {

// Length of the sequence led by `lead`, 0 for a byte that cannot lead one.
int sequence_length(uint8_t lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool utf8_decode(std::string_view utf8, std::vector<char32_t>& code_points, size_t& bad_offset)
{
    code_points.clear();
    size_t at = 0;
    while (at < utf8.size()) {
        const uint8_t lead = uint8_t(utf8[at]);
        const int length = sequence_length(lead);
        if (length == 0 || at + size_t(length) > utf8.size()) {
            bad_offset = at;
            return false;
        }
        char32_t c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
        for (int k = 1; k < length; ++k) {
            const uint8_t next = uint8_t(utf8[at + size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                bad_offset = at;
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            bad_offset = at;
            return false;
        }
        code_points.push_back(c);
        at += size_t(length);
    }
    return true;
}

bool utf8_to_latin1(std::string_view utf8, std::string& latin1, size_t& bad_offset)
{
    latin1.clear();
    size_t at = 0;
    while (at < utf8.size()) {
        const int length = sequence_length(uint8_t(utf8[at]));
        std::vector<char32_t> one;
        size_t inner = 0;
        if (length == 0 || !utf8_decode(utf8.substr(at, size_t(length)), one, inner) || one.size() != 1 ||
            one[0] > 0xFF) {
            bad_offset = at;
            return false;
        }
        latin1.push_back(char(uint8_t(one[0])));
        at += size_t(length);
    }
    return true;
}

std::string crlf_joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool utf8_to_utf16le_crlf(std::string_view utf8, std::vector<uint8_t>& utf16, size_t& bad_offset)
{
    std::vector<char32_t> code_points;
    if (!utf8_decode(utf8, code_points, bad_offset)) return false;
    utf16 = {0xFF, 0xFE};
    auto unit = [&](char32_t u) {
        utf16.push_back(uint8_t(u & 0xFF));
        utf16.push_back(uint8_t(u >> 8));
    };
    char32_t previous = 0;
    for (char32_t c : code_points) {
        if (c == '\n' && previous != '\r') unit('\r');
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
        previous = c;
    }
    return true;
}
