// OperandCode: expressions and conditions with every operand replaced by a
// letter and an index byte (index + 128).
#include "script/operand_code.h"
#include "script/script_errors.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include "engine/core/helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Builtin {
    const char* name;
    char letter;
};
// Found by containment, in this order.
const Builtin BUILTINS[] = {{"acos", 'z'}, {"cos", 'Z'}, {"sqrt", 'Y'}, {"asin", 'w'}, {"sin", 'W'}, {"abs", 'U'}};

// The position of the ')' that closes the '(' at position, -1 when unclosed.
int matching_parenthesis(const std::string& text, size_t position)
{
    int depth = 0;
    for (size_t i = position; i < text.size(); i++) {
        if (text[i] == '(')
            depth++;
        else if (text[i] == ')' && --depth == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Wholly enclosed in one pair of parentheses (and at least that pair).
bool wholly_parenthesised(const std::string& text)
{
    return text.size() >= 2 && text[0] == '(' && matching_parenthesis(text, 0) == static_cast<int>(text.size()) - 1;
}

std::string parenthesised(const std::string& text)
{
    const char* inside = text_parenthesised(text.c_str());
    return inside ? std::string(inside) : std::string();
}

// Leftmost operator of the set whose two sides have balanced brackets.
int split_point(const std::string& text, const char* operators)
{
    for (size_t i = 0; i < text.size(); i++) {
        if (!std::strchr(operators, text[i]))
            continue;
        std::string left = text.substr(0, i);
        std::string right = text.substr(i + 1);
        if (text_brackets_balanced(left.c_str()) && text_brackets_balanced(right.c_str()))
            return static_cast<int>(i);
    }
    return -1;
}

bool has_top_level_operator(const std::string& text)
{
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            depth++;
        else if (c == ')')
            depth--;
        else if (depth == 0 && std::strchr("^|+-*/%", c))
            return true;
    }
    return false;
}

} // namespace

std::string ScriptFunction::finish_code(const std::string& code)
{
    if (static_cast<int>(code.size()) <= SCRIPT_CODE_MAX)
        return code;
    if (!m_code_overflow)
        script_report_error("expression too long...", code.c_str());
    m_code_overflow = true;
    return "0";
}

std::string ScriptFunction::compile_expression(const std::string& text)
{
    if (text.empty())
        return "";
    // Every enclosing pair comes off and goes back around the result.
    int layers = 0;
    std::string inner = text;
    while (wholly_parenthesised(inner)) {
        inner = inner.substr(1, inner.size() - 2);
        layers++;
    }
    bool wrapped = layers > 0;
    auto wrap = [layers](const std::string& code) {
        return std::string(static_cast<size_t>(layers), '(') + code + std::string(static_cast<size_t>(layers), ')');
    };
    if (!inner.empty() && inner[0] == '"') {
        std::string literal = inner;
        std::vector<char> buffer(literal.begin(), literal.end());
        buffer.push_back(0);
        text_remove_unquoted_whitespace(buffer.data());
        return finish_code(wrap(buffer.data()));
    }
    if (has_top_level_operator(inner)) {
        int at = split_point(inner, "+-");
        if (at < 0)
            at = split_point(inner, "*^|/%");
        if (at < 0)
            return compile_alternative_operand(inner, wrapped);
        std::string left = compile_expression(inner.substr(0, static_cast<size_t>(at)));
        std::string right = compile_expression(inner.substr(static_cast<size_t>(at) + 1));
        return finish_code(wrap(left + inner[static_cast<size_t>(at)] + right));
    }
    return compile_operand(inner, wrapped);
}

namespace {

std::string builtin_or_plain(ScriptFunction* function, const std::string& text, bool wrapped)
{
    for (const Builtin& builtin : BUILTINS) {
        if (text.find(builtin.name) == std::string::npos)
            continue;
        std::string code = std::string(1, builtin.letter) + "(" + function->compile_expression(parenthesised(text)) + ")";
        return wrapped ? "(" + code + ")" : code;
    }
    if (text_is_number(text.c_str()))
        return wrapped ? "(" + text + ")" : text;
    // Unknown names become the constant 0: the tree and text readers never
    // see a raw name they could take for a code.
    script_report_error("unknown operand or variable not initialized...", text.c_str());
    return "0";
}

} // namespace

// Member code of a struct variable named name: "~" + member byte, with
// ":(" + index code + ")" for an element of an array member.
static std::string member_code(ScriptFunction* function, const std::string& name, const std::string& member_text)
{
    if (member_text.empty())
        return "";
    int struct_type = -1;
    int global = function->find_global(name.c_str());
    int parameter = function->find_parameter(name.c_str());
    int local = function->find_local(name.c_str());
    if (global >= 0)
        struct_type = function->globals[global].struct_type;
    else if (parameter >= 0)
        struct_type = function->variables[SCRIPT_MAX_LOCALS + parameter].struct_type;
    else if (local >= 0)
        struct_type = function->variables[local].struct_type;
    std::string member_name = member_text.substr(0, member_text.find('['));
    int member = 0;
    if (struct_type >= 0)
        member = function->struct_types[struct_type].find_member(member_name.c_str());
    std::string code = letter_code('~', index_byte(member));
    size_t bracket = member_text.find('[');
    if (bracket != std::string::npos) {
        int close = text_matching_bracket(member_text.c_str(), static_cast<int>(bracket));
        std::string index = member_text.substr(bracket + 1, close < 0 ? std::string::npos
                                                                      : static_cast<size_t>(close) - bracket - 1);
        code += ":(" + function->compile_expression(index) + ")";
    }
    return code;
}

std::string ScriptFunction::compile_operand(const std::string& text, bool wrapped)
{
    int bracket = -1;
    int dot = -1;
    text_index_and_member(text.c_str(), &bracket, &dot);
    size_t paren = text.find('(');
    size_t name_end = std::min(paren, bracket < 0 ? std::string::npos : static_cast<size_t>(bracket));
    std::string full = text.substr(0, name_end);
    std::string variable = text.substr(0, std::min(name_end, dot < 0 ? std::string::npos : static_cast<size_t>(dot)));
    bool number = paren == std::string::npos && !text.empty() && text[0] >= '0' && text[0] <= '9';
    if (number)
        return builtin_or_plain(this, text, wrapped);

    int this_field = find_this_field(full.c_str());
    int host = find_host_variable(full.c_str());
    int local = find_local(variable.c_str());
    int parameter = find_parameter(variable.c_str());
    int global = find_global(variable.c_str());
    int function = paren != std::string::npos ? find_function(variable.c_str()) : -1;

    std::string index;
    if (bracket >= 0) {
        int close = text_matching_bracket(text.c_str(), bracket);
        index = ":(" + compile_expression(text.substr(static_cast<size_t>(bracket) + 1,
                                                      close < 0 ? std::string::npos
                                                                : static_cast<size_t>(close - bracket - 1))) +
                ")";
    }
    std::string member;
    if (dot >= 0 && this_field < 0 && host < 0 && function < 0)
        member = member_code(this, variable, text.substr(static_cast<size_t>(dot) + 1));

    for (int i : {this_field, host, local, parameter, global}) {
        if (i > SCRIPT_CODE_MAX) {
            script_report_error("unknown operand or variable not initialized...", text.c_str());
            return "0";
        }
    }
    if (function >= 127 * 127)
        return "0";

    std::string code;
    if (host >= 0) {
        code = letter_code('T', index_byte(host)) + index;
    } else if (local < 0 && global < 0 && function < 0) {
        if (this_field >= 0)
            code = letter_code('C', index_byte(this_field));
        else if (parameter < 0)
            return finish_code(builtin_or_plain(this, text, wrapped));
        else
            code = letter_code('P', index_byte(parameter)) + index + member;
    } else if (this_field >= 0) {
        code = letter_code('C', index_byte(this_field));
    } else if (local >= 0) {
        code = letter_code('V', index_byte(local)) + index + member;
    } else if (function >= 0) {
        code = letter_code('F', index_byte(function / 127)) + index_byte(function % 127) + "(" +
               compile_arguments(parenthesised(text)) + ")";
    } else if (parameter >= 0) {
        code = letter_code('P', index_byte(parameter)) + index + member;
    } else {
        code = letter_code('G', index_byte(global)) + index + member;
    }
    return finish_code(code);
}

std::string ScriptFunction::compile_alternative_operand(const std::string& text, bool wrapped)
{
    int bracket = -1;
    int dot = -1;
    text_index_and_member(text.c_str(), &bracket, &dot);
    if (bracket < 0) {
        for (const Builtin& builtin : BUILTINS)
            if (text.find(builtin.name) != std::string::npos)
                return finish_code(builtin_or_plain(this, text, wrapped));
        size_t paren = text.find('(');
        if (paren != std::string::npos) {
            int function = find_function(text.substr(0, paren).c_str());
            if (function >= 0 && function < 127 * 127)
                return finish_code(letter_code('F', index_byte(function / 127)) +
                                   std::string(1, index_byte(function % 127)) + "(" +
                                   compile_arguments(parenthesised(text)) + ")");
        }
        return finish_code(builtin_or_plain(this, text, wrapped));
    }
    std::string name = text.substr(0, static_cast<size_t>(bracket));
    int close = text_matching_bracket(text.c_str(), bracket);
    std::string index = ":(" + compile_expression(text.substr(static_cast<size_t>(bracket) + 1,
                                                             close < 0 ? std::string::npos
                                                                       : static_cast<size_t>(close - bracket - 1))) +
                        ")";
    std::string member = dot >= 0 ? member_code(this, name, text.substr(static_cast<size_t>(dot) + 1)) : "";
    int global = find_global(name.c_str());
    int local = find_local(name.c_str());
    int parameter = find_parameter(name.c_str());
    int host = find_host_variable(name.c_str());
    if (global >= 0)
        return finish_code(letter_code('G', index_byte(global)) + index + member);
    if (local >= 0)
        return finish_code(letter_code('V', index_byte(local)) + index + member);
    if (parameter >= 0)
        return finish_code(letter_code('P', index_byte(parameter)) + index);
    if (host >= 0 && host <= SCRIPT_CODE_MAX)
        return finish_code(letter_code('T', index_byte(host)) + index);
    script_report_error("unknown operand or variable not initialized...", text.c_str());
    return "0";
}

std::string ScriptFunction::compile_arguments(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    text_remove_unquoted_whitespace(buffer.data());
    std::string list = buffer.data();
    if (list.empty())
        return "";
    std::string pieces[SCRIPT_MAX_PARAMETERS + 1];
    int count = 0;
    text_split_top_level(list, pieces, SCRIPT_MAX_PARAMETERS + 1, &count);
    if (count > SCRIPT_MAX_PARAMETERS) {
        script_report_error("too many arguments...", list.c_str());
        count = SCRIPT_MAX_PARAMETERS;
    }
    std::string code;
    for (int i = 0; i < count; i++) {
        if (i > 0)
            code += ",";
        code += compile_expression(pieces[i]);
    }
    return code;
}

std::string ScriptFunction::compile_condition(const std::string& text, bool* ok)
{
    *ok = true;
    bool wrapped = wholly_parenthesised(text);
    std::string inner = wrapped ? text.substr(1, text.size() - 2) : text;
    auto wrap = [wrapped](const std::string& code) { return wrapped ? "(" + code + ")" : code; };
    if (inner.find('&') == std::string::npos && inner.find('|') == std::string::npos) {
        std::string left = compile_expression(text_comparison_left(inner.c_str()));
        std::string right = compile_expression(text_comparison_right(inner.c_str()));
        char letter = "abcdef"[text_comparison_kind(inner.c_str())];
        return finish_code(wrap(left + letter + right));
    }
    for (size_t i = 0; i + 1 < inner.size(); i++) {
        bool is_or = inner[i] == '|' && inner[i + 1] == '|';
        bool is_and = inner[i] == '&' && inner[i + 1] == '&';
        if (!is_or && !is_and)
            continue;
        std::string left = inner.substr(0, i);
        std::string right = inner.substr(i + 2);
        if (!text_brackets_balanced(left.c_str()) || !text_brackets_balanced(right.c_str()))
            continue;
        bool left_ok = false;
        bool right_ok = false;
        std::string left_code = compile_condition(left, &left_ok);
        std::string right_code = compile_condition(right, &right_ok);
        if (!left_ok || !right_ok)
            break;
        return finish_code(wrap(left_code + (is_or ? "|" : "&") + right_code));
    }
    *ok = false;
    return "";
}

void text_replace_char_literals(char* text, int size)
{
    std::string out;
    for (const char* p = text; *p; p++) {
        const char* close = *p == '\'' ? std::strchr(p + 1, '\'') : nullptr;
        if (!close) {
            out += *p;
            continue;
        }
        std::string inside(p + 1, static_cast<size_t>(close - p - 1));
        int code = 0;
        if (inside == "\\0")
            code = 0;
        else if (!inside.empty() && inside[0] == '\\')
            code = 92;
        else if (!inside.empty() && inside[0] == '"')
            code = 34;
        else if (!inside.empty())
            code = static_cast<signed char>(inside[0]);
        out += std::to_string(code);
        p = close;
    }
    std::snprintf(text, static_cast<size_t>(size), "%s", out.c_str());
}
