// Making and checking level codes.
#include "game/level_code.h"

#include <cstring>

// Two alphabets of 36 symbols back to back. Even positions of a code use the first, odd positions
// the second.
const char g_level_code_alphabets[2 * LEVEL_CODE_ALPHABET_SIZE + 1] =
    "Q7M2XK9TAZ4FHW0RCL6YBN1JUE8GVS3PDI5O"
    "5HR0WZCM8KTF2YAQ9VLJ1GXE4NPB7DUS6IO3";

namespace {

char g_code[LEVEL_CODE_LENGTH + 1];

// Index into an alphabet, reduced to 0..35 whatever the sign of i.
int wrap(int i)
{
    // In C++ the remainder takes the sign of i: -1 gives -1, which becomes 35.
    const int r = i % LEVEL_CODE_ALPHABET_SIZE;
    return r < 0 ? r + LEVEL_CODE_ALPHABET_SIZE : r;
}

char symbol(int alphabet, int i)
{
    return g_level_code_alphabets[alphabet * LEVEL_CODE_ALPHABET_SIZE + wrap(i)];
}

bool mode_accepts(int mode, int level)
{
    if (level >= 205)
        return false;
    switch (mode) {
    case 0: return level <= 104;
    case 1: return level <= 154;
    case 2:
    case 3:
    case 5: return true;
    default: return false;
    }
}

} // namespace

// The ones digit of the lives shifts the other fields. Level 47, lives 23, mode 1 give the indices
// 11, 5, 4, 3, 5 and the check value 28. Lives survive only modulo 100, and the next call
// overwrites the returned buffer.
const char* level_code_make(int level, int lives, int mode)
{
    const int u = lives % 10;
    const int t = (lives / 10) % 10;
    const int l0 = level % 20;
    const int l1 = (level / 20) % 20;
    const int m = mode;
    g_code[0] = symbol(0, l0 + u + m);
    g_code[1] = symbol(1, l1 + u);
    g_code[2] = symbol(0, m + u);
    g_code[3] = symbol(1, u);
    g_code[4] = symbol(0, t + u);
    // Equals the sum of the five indices before it, which level_code_check recomputes.
    g_code[5] = symbol(1, l0 + l1 + t + 5 * u + 2 * m);
    g_code[LEVEL_CODE_LENGTH] = '\0';
    return g_code;
}

int level_code_symbol_index(int alphabet, char c)
{
    if (alphabet < 0 || alphabet > 1)
        return -1;
    const char* first = g_level_code_alphabets + alphabet * LEVEL_CODE_ALPHABET_SIZE;
    for (int i = 0; i < LEVEL_CODE_ALPHABET_SIZE; ++i)
        if (first[i] == c)
            return i;
    return -1;
}

bool level_code_check(const char* text, int* level, int* lives, int* mode)
{
    if (text == nullptr || std::strlen(text) != LEVEL_CODE_LENGTH)
        return false;
    int idx[LEVEL_CODE_LENGTH];
    for (int i = 0; i < LEVEL_CODE_LENGTH; ++i) {
        idx[i] = level_code_symbol_index(i % 2, text[i]);
        if (idx[i] < 0)
            return false;
    }
    // Undoes the shifts by subtraction. Indices 11, 5, 4, 3, 5 give lives 50 - 27 = 23, mode 4 - 3
    // = 1 and level 11 + 100 - 60 - 4 = 47.
    const int a = idx[0], b = idx[1], c = idx[2], d = idx[3], e = idx[4], g = idx[5];
    if (g != (a + b + c + d + e) % LEVEL_CODE_ALPHABET_SIZE)
        return false;
    *lives = 10 * e - 9 * d;
    *mode = c - d;
    *level = a + 20 * b - 20 * d - c;
    // The outputs are already written here even when the answer is false, so callers must go by
    // the return value.
    return mode_accepts(*mode, *level);
}
