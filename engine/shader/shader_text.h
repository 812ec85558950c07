// Token and text helpers of the shader script compiler. Readers take the
// source text and a position that they advance; they return false at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Skips blanks, tabs and line feeds, then takes the characters up to the next
// blank, tab, line feed or end (possibly none) and moves past that separator.
bool shader_next_token(const std::string& text, size_t& pos, std::string& token);
// The characters up to the next ';' (or the end); the position moves past it.
bool shader_next_statement(const std::string& text, size_t& pos, std::string& statement);
bool shader_read_until(const std::string& text, size_t& pos, char stop, std::string& out);

// Removes every blank, tab, carriage return and line feed.
void shader_strip_blanks(std::string& text);
void shader_to_upper(std::string& text);
// 1 when every character is a decimal digit (an empty text counts).
int shader_is_number(const std::string& text);
int shader_text_contains(const std::string& text, const std::string& part);
int shader_text_starts_with(const std::string& text, const std::string& part);
// Up to four comma-separated fields; a missing or unreadable one gives 0.
void shader_parse_vector4(const std::string& text, float out[4]);
// The text between the first '(' (or '[') and its matching close, nesting
// counted; false when there is no opening bracket or it is never closed.
bool shader_paren_content(const std::string& text, std::string& out);
bool shader_bracket_content(const std::string& text, std::string& out);
// 1 when the operand, after a leading "-" or "1-", holds none of + - * / | ( ^.
int shader_is_simple_operand(const std::string& operand);
// modifier 0: text, 1: "-text", 2: "1-text". Negating a negated text drops the sign.
std::string shader_apply_modifier(const std::string& text, int modifier);
// True when the text opens as many ( and [ as it closes.
bool shader_balanced(const std::string& text);
// Index of the first '+' or '-' at which both sides are balanced and which is
// a real operator: not a sign at the start, after "1" of a complement at the
// start, or directly after another operator. npos when there is none.
size_t shader_find_additive(const std::string& text);
// Splits at that operator: returns 1 for '-', 2 for '+', 0 when there is none.
int shader_split_additive(const std::string& text, std::string& left, std::string& right);
// Splits at every ','.
std::vector<std::string> shader_split_arguments(const std::string& text);
// True when the operand carries a component suffix (a '.' after any index).
bool shader_has_suffix(const std::string& operand);
// The operand without its component suffix.
std::string shader_without_suffix(const std::string& operand);
// prefix followed by n in decimal ("r3", "c12").
std::string shader_numbered(const char* prefix, int n);
