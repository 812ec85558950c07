// A read cursor over a whole text held in memory: description files, code
// blocks and text tables are read through it.
#pragma once

#include <cstdint>

struct TextStream {
    const char* data = nullptr;   // owned by whoever opened the stream
    uint32_t position = 0;        // next unread byte
    uint32_t end = 0;             // number of bytes
    int line = 0;                 // CRs passed
    int rewind_line = 0;          // start of the statement or declaration being compiled
    uint32_t rewind_position = 0;

    // Copies a statement up to the stop character (kept), or a line end met
    // outside parentheses (not kept), into buffer (cut to size - 1). Sets the
    // rewind point to where the statement starts.
    void read_statement(char stop, char* buffer, int size);
    // From the rewind point: 1 when a ';' comes before any '{' outside
    // parentheses. The position is left as it was.
    int statement_is_simple();
    // From the rewind point, moves past the ')' that closes the first '('.
    void skip_condition();
    // From the rewind point, moves past the first "else".
    void skip_else();
    // From the rewind point, moves past the first occurrence of c and sets the
    // rewind point there.
    void skip_past(char c);
    void rewind();
};

// Copies up to the next CR into buffer (lines of size or more characters are
// cut to size - 1), moves past the CR and every LF after it, and counts the
// line (also at the end, where buffer is left as it was).
void text_stream_read_line(TextStream* stream, char* buffer, int size);
int text_stream_at_end(const TextStream* stream);
