// A UTF-16 text read as whitespace-separated tokens and as lines from one
// shared position. Tokens and lines longer than the cap are cut; at the end
// of the text both readers report false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Utf16Reader {
    std::u16string text;
    size_t position = 0;
    size_t cap = 255;

    bool at_end() const { return position >= text.size(); }
};

// Takes the bytes after a two-byte signature as little-endian 16-bit units.
// A trailing odd byte is ignored.
void utf16_reader_open(Utf16Reader& reader, const uint8_t* bytes, size_t size);
// Next run without white space; false at the end of the text.
bool utf16_read_token(Utf16Reader& reader, std::u16string& token);
// The rest of the current line without its line end; false at the end.
bool utf16_read_line(Utf16Reader& reader, std::u16string& line);

bool utf16_contains(const std::u16string& text, const char* ascii);
// 8-bit form for number scanning: characters of 256 and up become 0x01.
std::string utf16_to_scan_text(const std::u16string& text);
// 8-bit form of a name: ends at the first character of 256 or more.
std::string utf16_to_latin1(const std::u16string& text);
std::u16string utf16_from_ascii(const char* text);
