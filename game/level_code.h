// Level codes: six characters that restart a game at a level with the lives
// and the game mode it was shown with. Characters 1, 3 and 5 come from the
// first alphabet, 2, 4 and 6 from the second; the sixth is a check symbol.
#pragma once

constexpr int LEVEL_CODE_ALPHABET_SIZE = 36;
constexpr int LEVEL_CODE_LENGTH = 6;

// The two alphabets one after the other (72 characters, no terminator used).
extern const char g_level_code_alphabets[2 * LEVEL_CODE_ALPHABET_SIZE + 1];

// The code for (level, lives, mode) in a static buffer that each call
// overwrites.
const char* level_code_make(int level, int lives, int mode);

// Index of c in alphabet 0 or 1; -1 when it is not there.
int level_code_symbol_index(int alphabet, char c);

// True when text is a valid code. The outputs are written once the check
// symbol matches, even when the level and mode then reject the code.
bool level_code_check(const char* text, int* level, int* lives, int* mode);
