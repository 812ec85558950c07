// Text files in the game's encodings, made from UTF-8 sources: Latin-1 with
// CR LF line ends, and UTF-16LE with the byte-order mark FF FE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The code points of a UTF-8 text; false, with the byte offset of the first
// malformed, overlong or truncated sequence, when it is not valid UTF-8.
bool utf8_decode(std::string_view utf8, std::vector<char32_t>& code_points, size_t& bad_offset);

// UTF-8 to Latin-1 bytes; false, with the offset of the first character
// Latin-1 lacks (or of the first malformed sequence).
bool utf8_to_latin1(std::string_view utf8, std::string& latin1, size_t& bad_offset);

// The lines of a text joined with CR LF, the last one ended too.
std::string crlf_joined(const std::vector<std::string>& lines);

// UTF-8 to UTF-16LE behind FF FE; every LF of the source becomes CR LF. False
// on malformed UTF-8, with its offset.
bool utf8_to_utf16le_crlf(std::string_view utf8, std::vector<uint8_t>& utf16, size_t& bad_offset);
