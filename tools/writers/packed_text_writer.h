// Writer of packed text files: the 12-byte header ("zzz" or "zzw", the
// unpacked and packed sizes) and the packed text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "zzz": raw deflate of the text; "zzw" (filtered): a packed block with
// filter 1 (byte deltas at stride 2, even bytes before odd ones).
std::vector<uint8_t> packed_text_file(const std::string& text, bool filtered);
