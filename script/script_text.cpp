#include "script/script_text.h"

#include "script/script_limits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_quoted_buffer[SCHEMA_LINE];

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int text_has_open_brace(const char* text)
{
    return std::strchr(text, '{') ? 1 : 0;
}

int text_has_close_brace(const char* text)
{
    return std::strchr(text, '}') ? 1 : 0;
}

int text_contains_unquoted(const char* text, const char* word)
{
    size_t n = std::strlen(word);
    bool quoted = false;
    for (const char* p = text; *p; p++) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && std::strncmp(p, word, n) == 0)
            return 1;
    }
    return 0;
}

int text_starts_with_compact(const char* text, const char* word)
{
    const char* w = word;
    for (const char* p = text; *p && *w; p++) {
        if (is_space(*p))
            continue;
        if (*p != *w)
            return 0;
        w++;
    }
    return *w == 0 ? 1 : 0;
}

const char* text_quoted(const char* text)
{
    g_quoted_buffer[0] = 0;
    const char* a = std::strchr(text, '"');
    if (!a)
        return g_quoted_buffer;
    const char* b = std::strchr(a + 1, '"');
    if (!b)
        return g_quoted_buffer;
    size_t n = static_cast<size_t>(b - a - 1);
    if (n > sizeof(g_quoted_buffer) - 1)
        n = sizeof(g_quoted_buffer) - 1;
    std::memcpy(g_quoted_buffer, a + 1, n);
    g_quoted_buffer[n] = 0;
    return g_quoted_buffer;
}

const char* text_parenthesised(const char* text)
{
    const char* a = std::strchr(text, '(');
    if (!a)
        return nullptr;
    int depth = 0;
    for (const char* p = a; *p; p++) {
        if (*p == '(')
            depth++;
        else if (*p == ')' && --depth == 0) {
            size_t n = static_cast<size_t>(p - a - 1);
            if (n > sizeof(g_quoted_buffer) - 1)
                n = sizeof(g_quoted_buffer) - 1;
            std::memcpy(g_quoted_buffer, a + 1, n);
            g_quoted_buffer[n] = 0;
            return g_quoted_buffer;
        }
    }
    return nullptr;
}

void text_parse_float3(const char* text, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    const char* p = text;
    for (int i = 0; i < 3 && p; i++) {
        std::sscanf(p, "%f", &out[i]);
        p = std::strchr(p, ',');
        if (p)
            p++;
    }
}

int text_comparison_kind(const char* text)
{
    static const char* const KINDS[] = {"==", "<=", ">=", "<", ">"};
    for (int i = 0; i < 5; i++)
        if (std::strstr(text, KINDS[i]))
            return i + 1;
    return 0;
}

std::string text_comparison_left(const char* text)
{
    size_t n = std::strcspn(text, "=<!>");
    return std::string(text, n);
}

std::string text_comparison_right(const char* text)
{
    size_t n = std::strcspn(text, "!<=>");
    if (!text[n])
        return std::string();
    const char* p = text + n + 1;
    if (*p == '=')
        p++;
    return std::string(p, std::strcspn(p, ";"));
}

int text_assignment_operator(const char* text)
{
    if (!std::strchr(text, ';'))
        return -1;
    static const char* const OPERATORS[] = {"++", "--", "+=", "-=", "="};
    for (int i = 0; i < 5; i++)
        if (std::strstr(text, OPERATORS[i]))
            return i + 6;
    return -1;
}

int text_assignment_operator_unquoted(const char* text)
{
    std::string blanked(text);
    bool quoted = false;
    std::string out;
    for (char c : blanked) {
        if (c == '"') {
            quoted = !quoted;
            out += c;
        } else if (!quoted) {
            out += c;
        }
    }
    return text_assignment_operator(out.c_str());
}

std::string text_assignment_target(const char* text)
{
    size_t i = 0;
    for (; text[i]; i++) {
        char c = text[i];
        if (c == '=' || c == '<' || c == '>')
            break;
        if ((c == '+' || c == '-') && (text[i + 1] == '=' || text[i + 1] == c))
            break;
    }
    return std::string(text, i);
}

std::string text_assignment_value(const char* text)
{
    size_t n = std::strcspn(text, "<=>");
    if (!text[n])
        return std::string();
    const char* p = text + n + 1;
    if (*p == '=')
        p++;
    return std::string(p, std::strcspn(p, ";"));
}

bool text_split_for_header(const char* text, std::string* variable, std::string* start,
                           std::string* condition, std::string* step)
{
    const char* equal = std::strchr(text, '=');
    const char* first = std::strchr(text, ';');
    // The start assignment comes before the first ';': "(; i < 3; ...)" or
    // "(i; i < 3; i = i + 1)" has none and cannot be split.
    if (!equal || !first || equal > first)
        return false;
    const char* second = std::strchr(first + 1, ';');
    if (!second)
        return false;
    *variable = std::string(text, static_cast<size_t>(equal - text));
    *start = std::string(equal + 1, static_cast<size_t>(first - equal - 1));
    *condition = std::string(first + 1, static_cast<size_t>(second - first - 1));
    if (std::strstr(text, "--"))
        *step = "--";
    else if (std::strstr(text, "++"))
        *step = "++";
    else
        *step = "";
    return true;
}

void text_remove_unquoted_whitespace(char* text)
{
    char* out = text;
    bool quoted = false;
    for (char* p = text; *p; p++) {
        if (*p == '"')
            quoted = !quoted;
        if (quoted || !is_space(*p))
            *out++ = *p;
    }
    *out = 0;
}

void text_tabs_to_blanks(char* text)
{
    char* out = text;
    for (char* p = text; *p; p++) {
        if (*p == '\t')
            *out++ = ' ';
        else if (*p != '\r' && *p != '\n')
            *out++ = *p;
    }
    *out = 0;
}

std::string text_without_whitespace(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!is_space(c))
            out += c;
    return out;
}

int text_is_number(const char* text)
{
    for (const char* p = text; *p; p++)
        if (!((*p >= '0' && *p <= '9') || *p == '.'))
            return 0;
    return 1;
}

int text_is_declaration(const char* text)
{
    static const char* const WORDS[] = {"float", "int", "vector", "matrix", "char *", "char*"};
    for (const char* word : WORDS)
        if (std::strstr(text, word))
            return 1;
    return 0;
}

int text_is_function_header(const char* text)
{
    if (!std::strstr(text, "()"))
        return 0;
    static const char* const WORDS[] = {"void", "int", "float"};
    for (const char* word : WORDS) {
        size_t n = std::strlen(word);
        for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word)) {
            bool blank_after = p[n] == ' ' || p[n] == '\t';
            bool at_start = p == text;
            bool blank_before = !at_start && (p[-1] == ' ' || p[-1] == '\t');
            if (blank_after && (at_start || blank_before))
                return 1;
        }
    }
    return 0;
}

int text_matching_bracket(const char* text, int position)
{
    int depth = 0;
    for (int i = position; text[i]; i++) {
        if (text[i] == '[')
            depth++;
        else if (text[i] == ']' && --depth == 0)
            return i;
    }
    return -1;
}

void text_index_and_member(const char* text, int* bracket, int* dot)
{
    const char* b = std::strchr(text, '[');
    *bracket = b ? static_cast<int>(b - text) : -1;
    if (!b) {
        const char* d = std::strchr(text, '.');
        *dot = d ? static_cast<int>(d - text) : -1;
        return;
    }
    int close = text_matching_bracket(text, *bracket);
    const char* d = close >= 0 ? std::strchr(text + close, '.') : nullptr;
    *dot = d ? static_cast<int>(d - text) : -1;
}

void text_split_top_level(const std::string& text, std::string* pieces, int capacity, int* count)
{
    *count = 0;
    int depth = 0;
    bool quoted = false;
    std::string current;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted) {
            if (c == '(')
                depth++;
            else if (c == ')')
                depth--;
            else if (c == ',' && depth == 0) {
                if (*count < capacity)
                    pieces[(*count)++] = current;
                current.clear();
                continue;
            }
        }
        current += c;
    }
    if (*count < capacity)
        pieces[(*count)++] = current;
}

bool text_wholly_parenthesised(const char* text, int start, int length)
{
    if (length < 2 || text[start] != '(')
        return false;
    int depth = 0;
    for (int i = start; i < start + length; i++) {
        if (text[i] == '(')
            depth++;
        else if (text[i] == ')' && --depth == 0)
            return i == start + length - 1;
    }
    return false;
}
