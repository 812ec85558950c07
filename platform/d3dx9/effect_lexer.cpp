#include "platform/d3dx9/effect_lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool is_word_start(char ch)
{
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_';
}

bool is_word_char(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
}

void skip_space_and_comments(EffectLexer* lx)
{
    while (lx->pos < lx->length) {
        const char ch = lx->text[lx->pos];
        if (ch == '\n') {
            ++lx->line;
            ++lx->pos;
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            ++lx->pos;
        } else if (ch == '/' && lx->pos + 1 < lx->length && lx->text[lx->pos + 1] == '/') {
            while (lx->pos < lx->length && lx->text[lx->pos] != '\n')
                ++lx->pos;
        } else if (ch == '/' && lx->pos + 1 < lx->length && lx->text[lx->pos + 1] == '*') {
            lx->pos += 2;
            while (lx->pos < lx->length &&
                   !(lx->text[lx->pos] == '*' && lx->pos + 1 < lx->length && lx->text[lx->pos + 1] == '/')) {
                if (lx->text[lx->pos] == '\n')
                    ++lx->line;
                ++lx->pos;
            }
            lx->pos = lx->pos + 2 < lx->length ? lx->pos + 2 : lx->length;
        } else {
            return;
        }
    }
}

} // namespace

void effect_lexer_init(EffectLexer* lx, const char* text, size_t length)
{
    *lx = EffectLexer();
    lx->text = text;
    lx->length = length;
}

EffectToken effect_lexer_next(EffectLexer* lx)
{
    skip_space_and_comments(lx);
    EffectToken tok;
    tok.line = lx->line;
    if (lx->pos >= lx->length)
        return tok;
    const char* t = lx->text;
    const size_t start = lx->pos;
    const char ch = t[start];
    if (is_word_start(ch)) {
        while (lx->pos < lx->length && is_word_char(t[lx->pos]))
            ++lx->pos;
        tok.kind = EffectTokenKind::Word;
        tok.text.assign(t + start, lx->pos - start);
        return tok;
    }
    const bool digit_next = start + 1 < lx->length && std::isdigit(static_cast<unsigned char>(t[start + 1]));
    if (std::isdigit(static_cast<unsigned char>(ch)) || (ch == '.' && digit_next)) {
        const bool hex = ch == '0' && start + 1 < lx->length && (t[start + 1] == 'x' || t[start + 1] == 'X');
        lx->pos = hex ? start + 2 : start;
        while (lx->pos < lx->length) {
            const char c = t[lx->pos];
            const bool exponent_sign = !hex && (c == '+' || c == '-') && lx->pos > start &&
                                       (t[lx->pos - 1] == 'e' || t[lx->pos - 1] == 'E');
            if (!(is_word_char(c) || c == '.' || exponent_sign))
                break;
            ++lx->pos;
        }
        tok.text.assign(t + start, lx->pos - start);
        std::string digits = tok.text;
        if (!hex && (digits.back() == 'f' || digits.back() == 'F'))
            digits.pop_back();
        char* end = nullptr;
        if (hex && digits.size() > 2 && digits.size() <= 10)
            tok.number = static_cast<double>(std::strtoull(digits.c_str() + 2, &end, 16));
        else if (!hex)
            tok.number = std::strtod(digits.c_str(), &end);
        tok.kind = (end && *end == '\0') ? EffectTokenKind::Number : EffectTokenKind::Bad;
        return tok;
    }
    ++lx->pos;
    tok.text.assign(1, ch);
    tok.kind = std::strchr("{}[]<>=;,-", ch) ? EffectTokenKind::Punct : EffectTokenKind::Bad;
    return tok;
}

bool effect_lexer_block(EffectLexer* lx, std::string* raw, int* first_line)
{
    *first_line = lx->line;
    const size_t start = lx->pos;
    int depth = 1;
    while (lx->pos < lx->length) {
        const char ch = lx->text[lx->pos];
        if (ch == '{') {
            ++depth;
        } else if (ch == '}' && --depth == 0) {
            raw->assign(lx->text + start, lx->pos - start);
            ++lx->pos;
            return true;
        } else if (ch == '\n') {
            ++lx->line;
        }
        ++lx->pos;
    }
    return false;
}
