// Text tests and extractions of the script compiler and the description
// reader. Positions count from 0; -1 means absent. The extraction helpers
// that return const char* share static buffers: a call overwrites the result
// of the previous call.
#pragma once

#include <string>

int text_has_open_brace(const char* text);
int text_has_close_brace(const char* text);
// 1 when word occurs outside double quotes (each '"' toggles).
int text_contains_unquoted(const char* text, const char* word);
// 1 when the text without blanks, tabs, CRs and LFs begins with word.
int text_starts_with_compact(const char* text, const char* word);
// Between the first and the second double quote; "" without two of them.
const char* text_quoted(const char* text);
// Inside the first '(' and its matching ')'; null without '(' or unclosed.
const char* text_parenthesised(const char* text);
// Three floats from the first three comma-separated fields, 0 when missing.
void text_parse_float3(const char* text, float* out);

// 1 "==", 2 "<=", 3 ">=", 4 "<", 5 ">" for the first contained; else 0.
int text_comparison_kind(const char* text);
std::string text_comparison_left(const char* text);
std::string text_comparison_right(const char* text);
// 6 "++", 7 "--", 8 "+=", 9 "-=", 10 "=" for the first contained; -1 when
// none or when the text has no ';'.
int text_assignment_operator(const char* text);
int text_assignment_operator_unquoted(const char* text);
std::string text_assignment_target(const char* text);
std::string text_assignment_value(const char* text);
// Loop variable, start value, condition and step ("++", "--" or "" when
// neither) of a for header; false when the start assignment or either ';' is missing.
bool text_split_for_header(const char* text, std::string* variable, std::string* start,
                           std::string* condition, std::string* step);

// In place.
void text_remove_unquoted_whitespace(char* text);
void text_tabs_to_blanks(char* text);
std::string text_without_whitespace(const std::string& text);

int text_is_number(const char* text);
int text_is_declaration(const char* text);
int text_is_function_header(const char* text);

int text_matching_bracket(const char* text, int position);
// True when the range text[start .. start + length - 1] is one parenthesis
// group: it opens with '(' and that '(' closes on its last character.
bool text_wholly_parenthesised(const char* text, int start, int length);
// Position of the first '[' and of the member '.' (the first '.' when there
// is no '[', else the first '.' after the matching ']').
void text_index_and_member(const char* text, int* bracket, int* dot);
// Pieces between commas outside parentheses and double quotes.
void text_split_top_level(const std::string& text, std::string* pieces, int capacity, int* count);
// In place: every 'c' literal becomes its decimal code ('\\0' 0, a backslash
// 92, '"' 34, else the first character as a signed byte); the result is cut
// to size - 1 characters.
void text_replace_char_literals(char* text, int size);
