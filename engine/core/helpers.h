// Small text and number helpers shared by the compilers, readers and the game.
#pragma once

#include <cstdint>

// 1 when the file opens for reading ("rb"), else 0.
int file_exists(const char* path);

float math_abs_float(float x);
// The most negative int32 is returned unchanged.
int32_t math_abs_int(int32_t a);

int text_starts_with(const char* string, const char* prefix);
int text_contains(const char* string, const char* text);
int text_find_char(const char* string, char character);
// Copies source[start .. start + n - 1] and a terminating zero into
// destination, which holds at least n + 1 bytes. For internal callers only:
// never pass a length taken from data.
void text_copy_range(const char* source, int start, int n, char* destination);
int text_brackets_balanced(const char* text);
int text_is_parenthesised(const char* text);
