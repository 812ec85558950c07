#include "media/text/utf16_reader.h"

namespace {

bool is_space(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

}  // namespace

void utf16_reader_open(Utf16Reader& reader, const uint8_t* bytes, size_t size)
{
    reader.text.clear();
    reader.position = 0;
    if (size < 2) return;
    reader.text.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2) reader.text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
}

bool utf16_read_token(Utf16Reader& reader, std::u16string& token)
{
    token.clear();
    while (!reader.at_end() && is_space(reader.text[reader.position])) reader.position++;
    if (reader.at_end()) return false;
    while (!reader.at_end() && !is_space(reader.text[reader.position])) {
        if (token.size() < reader.cap) token.push_back(reader.text[reader.position]);
        reader.position++;
    }
    return true;
}

bool utf16_read_line(Utf16Reader& reader, std::u16string& line)
{
    line.clear();
    if (reader.at_end()) return false;
    while (!reader.at_end()) {
        char16_t c = reader.text[reader.position++];
        if (c == u'\n') break;
        if (c == u'\r') continue;
        if (line.size() < reader.cap) line.push_back(c);
    }
    return true;
}

bool utf16_contains(const std::u16string& text, const char* ascii)
{
    return text.find(utf16_from_ascii(ascii)) != std::u16string::npos;
}

std::string utf16_to_scan_text(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out.push_back(c < 256 && c != 0 ? char(c) : '\x01');
    return out;
}

std::string utf16_to_latin1(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c >= 256 || c == 0) break;
        out.push_back(char(c));
    }
    return out;
}

std::u16string utf16_from_ascii(const char* text)
{
    std::u16string out;
    for (; *text; ++text) out.push_back(char16_t(uint8_t(*text)));
    return out;
}
