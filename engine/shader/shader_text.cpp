/*
 * Cuts script text into tokens, statements, arguments and operands, and takes apart or builds the
 * operand strings that the shader compiler passes around. The readers share one pattern: the
 * caller keeps a position, each call moves it past the piece it returns, and false means the end
 * was reached. The expression helpers look for operators outside brackets and tell a sign or a
 * "1-" complement from a subtraction. The functions keep no state between calls; results come back
 * as return values or through reference arguments.
 */
#include "engine/shader/shader_text.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/helpers.h"

// A carriage return is no separator here and stays inside a token, although shader_strip_blanks
// removes it.
static bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Trailing blanks can yield one more token that is empty with a true result, as "a" followed by
// two spaces does, so callers must expect empty tokens.
bool shader_next_token(const std::string& text, size_t& pos, std::string& token) {
    if (pos >= text.size()) return false;
    while (pos < text.size() && is_separator(text[pos])) pos++;
    size_t start = pos;
    while (pos < text.size() && !is_separator(text[pos])) pos++;
    token.assign(text, start, pos - start);
    if (pos < text.size()) pos++;
    return true;
}

// Without a stop character the rest of the text is the last piece. With ';', "a;;b" gives "a", an
// empty piece and "b", while "a;" gives just "a".
bool shader_read_until(const std::string& text, size_t& pos, char stop, std::string& out) {
    if (pos >= text.size()) return false;
    size_t end = text.find(stop, pos);
    if (end == std::string::npos) end = text.size();
    out.assign(text, pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return true;
}

bool shader_next_statement(const std::string& text, size_t& pos, std::string& statement) {
    return shader_read_until(text, pos, ';', statement);
}

// Works in place: the write index never passes the character being read.
void shader_strip_blanks(std::string& text) {
    size_t out = 0;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text[out++] = c;
    text.resize(out);
}

void shader_to_upper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Empty text counts as a number, so a caller that goes on to convert it has to test for that
// first.
int shader_is_number(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    return 1;
}

int shader_text_contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos ? 1 : 0;
}

int shader_text_starts_with(const std::string& text, const std::string& part) {
    return text.compare(0, part.size(), part) == 0 ? 1 : 0;
}

// Missing or unreadable fields become 0, so "1,,3" gives (1,0,3,0), and fields after the fourth
// are ignored.
void shader_parse_vector4(const std::string& text, float out[4]) {
    size_t pos = 0;
    for (int i = 0; i < 4; i++) {
        out[i] = 0.0f;
        // Once the last field is read, pos lies one past the end, where substr would throw.
        if (pos > text.size()) continue;
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        std::string field = text.substr(pos, end - pos);
        float value = 0.0f;
        if (std::sscanf(field.c_str(), "%f", &value) == 1) out[i] = value;
        pos = end + 1;
    }
}

// Returns what lies between the first opening bracket and its partner: "f(a,(b))+g(c)" gives
// "a,(b)". Only the given kind of bracket is counted, and out is left untouched on failure.
static bool bracket_content(const std::string& text, char open, char close, std::string& out) {
    size_t start = text.find(open);
    if (start == std::string::npos) return false;
    int depth = 0;
    for (size_t i = start; i < text.size(); i++) {
        if (text[i] == open) depth++;
        if (text[i] == close && --depth == 0) {
            out = text.substr(start + 1, i - start - 1);
            return true;
        }
    }
    return false;
}

bool shader_paren_content(const std::string& text, std::string& out) {
    return bracket_content(text, '(', ')', out);
}

bool shader_bracket_content(const std::string& text, std::string& out) {
    return bracket_content(text, '[', ']', out);
}

static size_t modifier_length(const std::string& operand) {
    if (operand.compare(0, 1, "-") == 0) return 1;
    if (operand.compare(0, 2, "1-") == 0) return 2;
    return 0;
}

// The search starts behind a leading modifier, so "-a" and "1-a" are simple, while "a-b" and
// "f(x)" are not.
int shader_is_simple_operand(const std::string& operand) {
    return operand.find_first_of("+-*/|(^", modifier_length(operand)) == std::string::npos ? 1 : 0;
}

std::string shader_apply_modifier(const std::string& text, int modifier) {
    if (modifier == 1) return text.compare(0, 1, "-") == 0 ? text.substr(1) : "-" + text;
    if (modifier == 2) return "1-" + text;
    return text;
}

bool shader_balanced(const std::string& text) { return text_brackets_balanced(text.c_str()) != 0; }

size_t shader_find_additive(const std::string& text) {
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c != '+' && c != '-') continue;
        if (i == 0) continue;  // a sign, not an operator
        if (i == 1 && text[0] == '1' && c == '-') continue;  // complement "1-x"
        // After another operator, an opening bracket or a comma it is a sign, so "a*-b" holds no
        // additive operator.
        if (std::string("+-*/|^(,").find(text[i - 1]) != std::string::npos) continue;
        if (shader_balanced(text.substr(0, i)) && shader_balanced(text.substr(i + 1))) return i;
    }
    return std::string::npos;
}

// Returns 1 for minus, 2 for plus and 0 for no split. The right part of "a-b+c" is "b+c", so the
// caller must apply the operators one by one and not subtract the whole rest.
int shader_split_additive(const std::string& text, std::string& left, std::string& right) {
    size_t at = shader_find_additive(text);
    if (at == std::string::npos) return 0;
    left = text.substr(0, at);
    right = text.substr(at + 1);
    return text[at] == '-' ? 1 : 2;
}

// Splits at each comma, even inside brackets, which suits lists of plain names. Empty text gives
// one empty piece.
std::vector<std::string> shader_split_arguments(const std::string& text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(pos));
            return pieces;
        }
        pieces.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// Starts at the last ']' so that the dot inside "c[20+a0.x].y" is not taken for the suffix.
static size_t suffix_start(const std::string& operand) {
    size_t close = operand.rfind(']');
    return operand.find('.', close == std::string::npos ? 0 : close);
}

bool shader_has_suffix(const std::string& operand) { return suffix_start(operand) != std::string::npos; }

std::string shader_without_suffix(const std::string& operand) {
    size_t at = suffix_start(operand);
    return at == std::string::npos ? operand : operand.substr(0, at);
}

std::string shader_numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}
