// Line-end check of the CR LF text sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 0 when every line of the text ends in CR LF (a last line without an end is
// allowed); else the 1-based number of the first line with a lone CR or LF.
int first_bad_line_end(const std::vector<uint8_t>& text);
