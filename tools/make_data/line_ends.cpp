/*
 * Walks the bytes once, stepping over each CR LF pair and stopping at the first CR or LF outside
 * one.
 */
#include "tools/make_data/line_ends.h"

int first_bad_line_end(const std::vector<uint8_t>& text)
{
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return line;
            ++i;
            ++line;
        } else if (text[i] == '\n') {
            return line;
        }
    }
    return 0;
}
