// Trees from OperandCode: leftmost '+' or '-' splits first, then the leftmost
// '*', '/' or '%'.
#include "script/expr_node.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include <cstdlib>
#include <cstring>

namespace {

int byte_at(const char* text, int position)
{
    return static_cast<unsigned char>(text[position]);
}

// End of the range's parenthesis group that opens at position, -1 when it
// does not close inside the range.
int closing_parenthesis(const char* text, int position, int end)
{
    int depth = 0;
    for (int i = position; i < end; i++) {
        if (text[i] == '(')
            depth++;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return -1;
}

char* copy_range(const char* text, int start, int length)
{
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    std::memcpy(copy, text + start, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

ExprNode* constant_zero()
{
    ExprNode* node = new ExprNode();
    node->kind = EXPR_INT_CONSTANT;
    return node;
}

bool is_number_range(const char* text, int start, int length)
{
    for (int i = start; i < start + length; i++)
        if (!((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
            return false;
    return length > 0;
}

} // namespace

void ExprNode::free_tree(ExprNode* node)
{
    if (!node)
        return;
    free_tree(node->inner_index);
    free_tree(node->link);
    free_tree(node->left);
    free_tree(node->right);
    std::free(node->text);
    delete node;
}

int operand_code_operator_mask(const char* text, int start, int length)
{
    int mask = text_wholly_parenthesised(text, start, length) ? 1 : 0;
    static const char OPERATORS[] = "+-*/%^|";
    for (int i = start; i < start + length; i++) {
        const char* at = std::strchr(OPERATORS, text[i]);
        if (at && text[i])
            mask |= 2 << (at - OPERATORS);
    }
    return mask;
}

int condition_operator_mask(const char* text, int start, int length)
{
    int mask = text_wholly_parenthesised(text, start, length) ? 1 : 0;
    for (int i = start; i < start + length; i++) {
        if (text[i] == '|')
            mask |= 2;
        else if (text[i] == '&')
            mask |= 4;
    }
    return mask;
}

int text_prefix_balanced(const char* text, int start, int n)
{
    int depth = 0;
    for (int i = start; i < start + n; i++) {
        if (text[i] == '(')
            depth++;
        else if (text[i] == ')')
            depth--;
    }
    return depth == 0 ? 1 : 0;
}

int text_find_char_in_range(const char* text, int start, int length, char c)
{
    for (int i = start; i < start + length; i++)
        if (text[i] == c)
            return i;
    return -1;
}

int find_comparison_letter(const char* text, int start, int length)
{
    for (int i = start; i < start + length; i++)
        if (text[i] >= 'a' && text[i] <= 'f')
            return i;
    return -1;
}

int32_t parse_int_digits(const char* text, int start, int length)
{
    uint32_t value = 0;
    for (int i = start; i < start + length; i++)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(value);
}

float parse_decimal(const char* text, int start, int length)
{
    uint32_t value = 0;
    float divisor = 0.0f;
    for (int i = start; i < start + length; i++) {
        if (text[i] == '.') {
            divisor = 1.0f;
            continue;
        }
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        if (divisor > 0.0f)
            divisor *= 10.0f;
    }
    if (divisor == 0.0f)
        divisor = 1.0f;
    return static_cast<float>(static_cast<int32_t>(value)) / divisor;
}

ExprNode* ScriptFunction::build_tree(const char* text, int start, int length)
{
    while (text_wholly_parenthesised(text, start, length)) {
        start++;
        length -= 2;
    }
    if (length <= 0)
        return constant_zero();
    int end = start + length;
    if (operand_code_operator_mask(text, start, length) & ~1) {
        int depth = 0;
        for (int i = start; i < end; i++) {
            char c = text[i];
            if (c == '(')
                depth++;
            else if (c == ')')
                depth--;
            if (depth != 0 || (c != '+' && c != '-'))
                continue;
            ExprNode* node = new ExprNode();
            if (c == '+') {
                node->kind = EXPR_ADD;
                node->right = build_tree(text, i + 1, end - i - 1);
                node->left = build_tree(text, start, i - start);
                return node;
            }
            node->kind = EXPR_SUBTRACT;
            node->left = build_tree(text, start, i - start);
            ExprNode* current = node;
            int piece = i + 1;
            int inner = 0;
            for (int j = piece; j < end; j++) {
                char d = text[j];
                if (d == '(')
                    inner++;
                else if (d == ')')
                    inner--;
                if (inner != 0 || (d != '+' && d != '-'))
                    continue;
                ExprNode* next = new ExprNode();
                next->kind = EXPR_SUBTRACT;
                next->left = build_tree(text, piece, j - piece);
                current->link = next;
                current = next;
                if (d == '+') {
                    current->kind = EXPR_ADD;
                    current->right = build_tree(text, j + 1, end - j - 1);
                    return node;
                }
                piece = j + 1;
            }
            current->right = build_tree(text, piece, end - piece);
            return node;
        }
        depth = 0;
        for (int i = start; i < end; i++) {
            char c = text[i];
            if (c == '(')
                depth++;
            else if (c == ')')
                depth--;
            if (depth != 0 || (c != '*' && c != '/' && c != '%'))
                continue;
            ExprNode* node = new ExprNode();
            node->kind = c == '*' ? EXPR_MULTIPLY : (c == '/' ? EXPR_DIVIDE : EXPR_REMAINDER);
            node->right = build_tree(text, i + 1, end - i - 1);
            node->left = build_tree(text, start, i - start);
            return node;
        }
    }
    return build_operand(text, start, length);
}

ExprNode* ScriptFunction::build_variable_operand(ExprNode* node, const char* text, int start, int length)
{
    char letter = text[start];
    int end = start + length;
    node->slot = byte_at(text, start + 1) - 128;
    ScriptVariable* variable = variable_of(letter, node->slot);
    if (!variable || variable->type == VARIABLE_FREE) {
        node->kind = EXPR_UNKNOWN;
        return node;
    }
    bool indexed = length >= 3 && text[start + 2] == ':';
    int after_index = start + 2;
    if (indexed) {
        int close = length >= 4 ? closing_parenthesis(text, start + 3, end) : -1;
        if (close < 0) {
            node->kind = EXPR_UNKNOWN;
            return node;
        }
        node->link = build_tree(text, start + 3, close - start - 2);
        after_index = close + 1;
    }
    int base_index = letter == 'V' ? 0 : (letter == 'G' ? 1 : 3);
    switch (variable->type) {
    case VARIABLE_INT:
        node->kind = indexed ? EXPR_UNKNOWN : (letter == 'V' ? EXPR_LOCAL_INT : letter == 'G' ? EXPR_GLOBAL_INT : EXPR_PARAMETER_INT);
        return node;
    case VARIABLE_FLOAT:
        node->kind = indexed ? EXPR_UNKNOWN
                             : (letter == 'V' ? EXPR_LOCAL_FLOAT : letter == 'G' ? EXPR_GLOBAL_FLOAT : EXPR_PARAMETER_FLOAT);
        return node;
    case VARIABLE_INT_ARRAY:
        node->kind = indexed ? EXPR_LOCAL_INT_ELEMENT + base_index : EXPR_UNKNOWN;
        return node;
    case VARIABLE_FLOAT_ARRAY:
        node->kind = indexed ? EXPR_LOCAL_FLOAT_ELEMENT + base_index : EXPR_UNKNOWN;
        return node;
    case VARIABLE_TEXT:
        node->kind = indexed ? EXPR_LOCAL_CHAR + base_index : EXPR_UNKNOWN;
        return node;
    case VARIABLE_STRUCT:
        break;
    default:
        node->kind = EXPR_UNKNOWN;
        return node;
    }
    int tilde = text_find_char_in_range(text, after_index, end - after_index, '~');
    if (tilde >= 0) {
        node->member = tilde + 1 < end ? byte_at(text, tilde + 1) - 128 : -1;
        if (tilde + 2 < end && text[tilde + 2] == ':')
            node->inner_index = build_tree(text, tilde + 3, end - tilde - 3);
    }
    int type_index = variable->struct_type;
    if (type_index < 0 || type_index >= *struct_type_count || node->member < 0 ||
        node->member >= struct_types[type_index].member_count) {
        node->kind = EXPR_UNKNOWN;
        return node;
    }
    int base = letter == 'V' ? EXPR_LOCAL_MEMBER : (letter == 'G' ? EXPR_GLOBAL_MEMBER : EXPR_PARAMETER_MEMBER);
    switch (struct_types[type_index].member_types[node->member]) {
    case VARIABLE_INT: node->kind = base; break;
    case VARIABLE_FLOAT: node->kind = base + 1; break;
    case VARIABLE_INT_ARRAY: node->kind = base + 2; break;
    case VARIABLE_FLOAT_ARRAY: node->kind = base + 3; break;
    default: node->kind = EXPR_UNKNOWN; break;
    }
    return node;
}

ExprNode* ScriptFunction::build_operand(const char* text, int start, int length)
{
    ExprNode* node = new ExprNode();
    char letter = text[start];
    if ((letter == 'V' || letter == 'P' || letter == 'G') && length >= 2)
        return build_variable_operand(node, text, start, length);
    if (letter == 'T' && length >= 2) {
        node->slot = byte_at(text, start + 1) - 128;
        bool indexed = length >= 3 && text[start + 2] == ':';
        // Host bindings are plain variables: an index never reaches beside them.
        if (indexed || node->slot < 0 || node->slot >= host_variable_count)
            node->kind = EXPR_UNKNOWN;
        else
            node->kind = host_table[node->slot].kind == HOST_INT_VARIABLE ? EXPR_HOST_INT : EXPR_HOST_FLOAT;
        return node;
    }
    if (letter == 'C' && length >= 2) {
        node->slot = byte_at(text, start + 1) - 128;
        if (node->slot < 0 || node->slot >= this_field_count)
            node->kind = EXPR_UNKNOWN;
        else
            node->kind = this_table[node->slot].kind == THIS_INT ? EXPR_THIS_INT : EXPR_THIS_FLOAT;
        return node;
    }
    if (letter == 'F' && length >= 4 && text[start + 3] == '(') {
        node->slot = (byte_at(text, start + 1) - 128) * 127 + (byte_at(text, start + 2) - 128);
        const ScriptFunction* callee = function_at(node->slot);
        if (!callee || node->slot >= SCRIPT_MAX_CALLABLE || text[start + length - 1] != ')') {
            node->kind = EXPR_UNKNOWN;
            return node;
        }
        node->kind = EXPR_CALL;
        node->text = copy_range(text, start + 4, length - 5);
        node->link = build_argument_list(callee, node->text);
        return node;
    }
    if (std::strchr("UWYZwz", letter) && letter) {
        node->kind = EXPR_BUILTIN;
        node->text = copy_range(text, start, 1);
        node->link = build_tree(text, start + 1, length - 1);
        return node;
    }
    if (is_number_range(text, start, length)) {
        if (text_find_char_in_range(text, start, length, '.') < 0) {
            node->kind = EXPR_INT_CONSTANT;
            node->slot = parse_int_digits(text, start, length);
        } else {
            node->kind = EXPR_FLOAT_CONSTANT;
            node->fvalue = parse_decimal(text, start, length);
        }
        return node;
    }
    node->kind = EXPR_UNKNOWN;
    return node;
}

ExprNode* ScriptFunction::build_condition_tree(const char* text, int start, int length)
{
    while (text_wholly_parenthesised(text, start, length)) {
        start++;
        length -= 2;
    }
    ExprNode* node = new ExprNode();
    int end = start + length;
    if (condition_operator_mask(text, start, length) & 6) {
        int depth = 0;
        for (int i = start; i < end; i++) {
            char c = text[i];
            if (c == '(')
                depth++;
            else if (c == ')')
                depth--;
            if (depth != 0 || (c != '|' && c != '&'))
                continue;
            node->kind = c == '|' ? EXPR_OR : EXPR_AND;
            node->left = build_condition_tree(text, start, i - start);
            node->right = build_condition_tree(text, i + 1, end - i - 1);
            return node;
        }
        delete node;
        return nullptr;
    }
    int at = find_comparison_letter(text, start, length);
    if (at < 0)
        return node;
    static const int32_t KINDS[] = {EXPR_NOT_EQUAL, EXPR_EQUAL, EXPR_LESS_EQUAL, EXPR_GREATER_EQUAL, EXPR_LESS,
                                    EXPR_GREATER};
    node->kind = KINDS[text[at] - 'a'];
    node->left = build_tree(text, start, at - start);
    node->right = build_tree(text, at + 1, end - at - 1);
    return node;
}

void ScriptFunction::resolve_references(ExprNode* node)
{
    if (!node)
        return;
    switch (node->kind) {
    case EXPR_LOCAL_INT:
    case EXPR_GLOBAL_INT:
    case EXPR_PARAMETER_INT:
        node->int_ref = &variable_of_node(node)->int_value;
        return;
    case EXPR_HOST_INT:
        node->int_ref = host_table[node->slot].int_variable;
        return;
    case EXPR_INT_CONSTANT:
        node->int_ref = &node->slot;
        return;
    case EXPR_LOCAL_FLOAT:
    case EXPR_GLOBAL_FLOAT:
    case EXPR_PARAMETER_FLOAT:
        node->float_ref = &variable_of_node(node)->float_value;
        return;
    case EXPR_HOST_FLOAT:
        node->float_ref = host_table[node->slot].float_variable;
        return;
    case EXPR_FLOAT_CONSTANT:
        node->float_ref = &node->fvalue;
        return;
    case EXPR_SUBTRACT:
        for (ExprNode* n = node; n; n = n->link) {
            resolve_references(n->left);
            if (!n->link)
                resolve_references(n->right);
        }
        return;
    default:
        break;
    }
    resolve_references(node->left);
    resolve_references(node->right);
    if (node->kind != EXPR_NONE)
        resolve_references(node->link);
    resolve_references(node->inner_index);
}
