// Tokens of effect text: words, numbers and punctuation, with line numbers.
// Shader blocks are taken as raw text by the parser.
#pragma once

#include <cstddef>
#include <string>

enum class EffectTokenKind : unsigned char { End, Word, Number, Punct, Bad };

struct EffectToken {
    EffectTokenKind kind = EffectTokenKind::End;
    std::string text;
    double number = 0.0; // for Number
    int line = 1;
};

struct EffectLexer {
    const char* text = nullptr;
    size_t length = 0;
    size_t pos = 0;
    int line = 1;
};

void effect_lexer_init(EffectLexer* lx, const char* text, size_t length);

// The next token; comments and white space are skipped.
EffectToken effect_lexer_next(EffectLexer* lx);

// The raw text up to the '}' that closes a block whose '{' was just read; the
// '}' is consumed. first_line is the line the raw text starts on. False when
// the text ends first.
bool effect_lexer_block(EffectLexer* lx, std::string* raw, int* first_line);
