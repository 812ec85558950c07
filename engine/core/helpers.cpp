#include "engine/core/helpers.h"

#include <climits>
#include <cstring>

#include "platform/win32/win_files.h"

int file_exists(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

float math_abs_float(float x) { return x < 0.0f ? -x : x; }

int32_t math_abs_int(int32_t a)
{
    if (a == INT32_MIN) return a;  // -a does not exist in 32 bits
    return a < 0 ? -a : a;
}

int text_starts_with(const char* string, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (string[i] != prefix[i]) return 0;  // also stops at the end of a shorter string
    return 1;
}

int text_contains(const char* string, const char* text)
{
    for (size_t i = 0; string[i]; ++i)
        if (text_starts_with(string + i, text)) return 1;
    return 0;
}

int text_find_char(const char* string, char character)
{
    for (int i = 0; string[i]; ++i)
        if (string[i] == character) return i;
    return -1;
}

void text_copy_range(const char* source, int start, int n, char* destination)
{
    if (n > 0) std::memcpy(destination, source + start, size_t(n));
    destination[n > 0 ? n : 0] = 0;
}

int text_brackets_balanced(const char* text)
{
    int parentheses = 0;
    int brackets = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '(') ++parentheses;
        if (*p == ')') --parentheses;
        if (*p == '[') ++brackets;
        if (*p == ']') --brackets;
    }
    return parentheses == 0 && brackets == 0;
}

int text_is_parenthesised(const char* text)
{
    if (text[0] != '(') return 0;
    int depth = 1;
    for (size_t i = 1; text[i]; ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')') --depth;
        if (depth == 0) return text[i + 1] == 0;
    }
    return 1;
}
