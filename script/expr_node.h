// Expression trees: what the interpreter evaluates every run, built once per
// function when the program is bound.
#pragma once

#include <cstdint>

enum ExprKind : int32_t {
    EXPR_NONE = -1,            // argument nodes, unfinished nodes
    EXPR_UNKNOWN = 0,          // evaluates to 0
    EXPR_ADD = 1,
    EXPR_SUBTRACT = 2,         // subtraction chain
    EXPR_MULTIPLY = 3,
    EXPR_DIVIDE = 4,
    EXPR_REMAINDER = 5,
    EXPR_LOCAL_INT = 6,
    EXPR_GLOBAL_INT = 7,
    EXPR_HOST_INT = 8,
    EXPR_PARAMETER_INT = 9,
    EXPR_THIS_INT = 10,
    EXPR_CALL = 11,
    EXPR_INT_CONSTANT = 12,
    EXPR_FLOAT_CONSTANT = 13,
    EXPR_BUILTIN = 14,
    EXPR_LOCAL_FLOAT = 15,
    EXPR_GLOBAL_FLOAT = 16,
    EXPR_HOST_FLOAT = 17,
    EXPR_PARAMETER_FLOAT = 18,
    EXPR_THIS_FLOAT = 19,
    EXPR_LOCAL_INT_ELEMENT = 20,
    EXPR_GLOBAL_INT_ELEMENT = 21,
    EXPR_HOST_INT_ELEMENT = 22,
    EXPR_PARAMETER_INT_ELEMENT = 23,
    EXPR_LOCAL_CHAR = 25,
    EXPR_GLOBAL_CHAR = 26,
    EXPR_PARAMETER_CHAR = 28,
    EXPR_AND = 30,
    EXPR_OR = 31,
    EXPR_EQUAL = 32,
    EXPR_GREATER_EQUAL = 33,
    EXPR_LESS_EQUAL = 34,
    EXPR_GREATER = 35,
    EXPR_LESS = 36,
    EXPR_NOT_EQUAL = 37,
    EXPR_LOCAL_FLOAT_ELEMENT = 38,
    EXPR_GLOBAL_FLOAT_ELEMENT = 39,
    EXPR_HOST_FLOAT_ELEMENT = 40,
    EXPR_PARAMETER_FLOAT_ELEMENT = 41,
    // Struct members: int, float, int array element, float array element.
    EXPR_GLOBAL_MEMBER = 44,
    EXPR_LOCAL_MEMBER = 48,
    EXPR_PARAMETER_MEMBER = 52,
};

struct ExprNode {
    char* text = nullptr;          // built-in letter, call arguments, char* or struct argument
    int32_t kind = EXPR_NONE;
    ExprNode* left = nullptr;
    ExprNode* right = nullptr;     // also the value tree of an int or float argument
    ExprNode* link = nullptr;      // chain, argument list, element index, built-in argument
    ExprNode* inner_index = nullptr;
    int32_t member = 0;
    int32_t slot = 0;              // variable, field, callable number, int constant; -666 literal
    float fvalue = 0.0f;
    int32_t* int_ref = nullptr;
    float* float_ref = nullptr;

    static void free_tree(ExprNode* node);
};

// Masks and number readers over a range of an OperandCode text.
int operand_code_operator_mask(const char* text, int start, int length);
int condition_operator_mask(const char* text, int start, int length);
int text_prefix_balanced(const char* text, int start, int n);
int text_find_char_in_range(const char* text, int start, int length, char c);
int find_comparison_letter(const char* text, int start, int length);
// Digits accumulate with 32-bit wrap-around.
int32_t parse_int_digits(const char* text, int start, int length);
float parse_decimal(const char* text, int start, int length);
