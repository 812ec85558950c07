// Tree evaluators and stores. Every index is checked against its storage:
// out of range reads 0 and writes nothing.
#include "script/script_program.h"

#include "engine/core/helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrap_subtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrap_multiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Integer division and remainder that never trap (INT_MIN / -1 wraps).
int32_t safe_divide(int32_t a, int32_t d)
{
    return d == -1 ? wrap_subtract(0, a) : a / d;
}

int32_t safe_remainder(int32_t a, int32_t d)
{
    return d == -1 ? 0 : a % d;
}

float apply_builtin(char letter, float x)
{
    switch (letter) {
    case 'U': return math_abs_float(x);
    case 'W': return std::sin(x);
    case 'Y': return std::sqrt(x);
    case 'Z': return std::cos(x);
    case 'w': return std::asin(x);
    case 'z': return std::acos(x);
    default: return 0.0f;
    }
}

char kind_letter(int kind)
{
    switch (kind) {
    case EXPR_LOCAL_INT: case EXPR_LOCAL_FLOAT: case EXPR_LOCAL_INT_ELEMENT: case EXPR_LOCAL_FLOAT_ELEMENT:
    case EXPR_LOCAL_CHAR:
        return 'V';
    case EXPR_GLOBAL_INT: case EXPR_GLOBAL_FLOAT: case EXPR_GLOBAL_INT_ELEMENT: case EXPR_GLOBAL_FLOAT_ELEMENT:
    case EXPR_GLOBAL_CHAR:
        return 'G';
    case EXPR_PARAMETER_INT: case EXPR_PARAMETER_FLOAT: case EXPR_PARAMETER_INT_ELEMENT:
    case EXPR_PARAMETER_FLOAT_ELEMENT: case EXPR_PARAMETER_CHAR:
        return 'P';
    default:
        if (kind >= EXPR_GLOBAL_MEMBER && kind < EXPR_LOCAL_MEMBER)
            return 'G';
        if (kind >= EXPR_LOCAL_MEMBER && kind < EXPR_PARAMETER_MEMBER)
            return 'V';
        if (kind >= EXPR_PARAMETER_MEMBER && kind < EXPR_PARAMETER_MEMBER + 4)
            return 'P';
        return 0;
    }
}

bool is_member_kind(int kind)
{
    return kind >= EXPR_GLOBAL_MEMBER && kind < EXPR_PARAMETER_MEMBER + 4;
}

} // namespace

ScriptVariable* ScriptFunction::variable_of(char letter, int index)
{
    if (index < 0)
        return nullptr;
    if (letter == 'V')
        return index < local_count ? &variables[index] : nullptr;
    if (letter == 'P')
        return index < parameter_count ? &variables[SCRIPT_MAX_LOCALS + index] : nullptr;
    if (letter == 'G')
        return globals && index < global_count ? &globals[index] : nullptr;
    return nullptr;
}

ScriptVariable* ScriptFunction::variable_of_node(const ExprNode* node)
{
    return variable_of(kind_letter(node->kind), node->slot);
}

int32_t* ScriptFunction::member_word(ScriptVariable* variable, const ExprNode* node, bool* is_float)
{
    if (!variable || !variable->int_data || variable->struct_type < 0 || variable->struct_type >= *struct_type_count)
        return nullptr;
    const ScriptStructType& type = struct_types[variable->struct_type];
    int member = node->member;
    int words = type.size / 4;
    if (member < 0 || member >= type.member_count || words <= 0)
        return nullptr;
    int element = node->link ? eval_int(node->link) : 0;
    if (element < 0 || element >= variable->count)
        return nullptr;
    int inner = 0;
    int member_type = type.member_types[member];
    if (member_type == VARIABLE_INT_ARRAY || member_type == VARIABLE_FLOAT_ARRAY) {
        inner = node->inner_index ? eval_int(node->inner_index) : 0;
        if (inner < 0 || inner >= type.member_counts[member])
            return nullptr;
    }
    *is_float = member_type == VARIABLE_FLOAT || member_type == VARIABLE_FLOAT_ARRAY;
    return variable->int_data + static_cast<size_t>(element) * static_cast<size_t>(words) +
           type.member_offsets[member] + inner;
}

int32_t* ScriptFunction::int_location(const ExprNode* node)
{
    switch (node->kind) {
    case EXPR_LOCAL_INT:
    case EXPR_GLOBAL_INT:
    case EXPR_PARAMETER_INT: {
        ScriptVariable* variable = variable_of_node(node);
        return variable ? &variable->int_value : nullptr;
    }
    case EXPR_HOST_INT:
        return host_table[node->slot].int_variable;
    case EXPR_THIS_INT:
        return this_ints ? this_ints + node->slot : nullptr;
    case EXPR_LOCAL_INT_ELEMENT:
    case EXPR_GLOBAL_INT_ELEMENT:
    case EXPR_PARAMETER_INT_ELEMENT: {
        ScriptVariable* variable = variable_of_node(node);
        int i = eval_int(node->link);
        if (!variable || !variable->int_data || i < 0 || i >= variable->count)
            return nullptr;
        return variable->int_data + i;
    }
    default:
        if (is_member_kind(node->kind)) {
            bool is_float = false;
            int32_t* word = member_word(variable_of_node(node), node, &is_float);
            return word && !is_float ? word : nullptr;
        }
        return nullptr;
    }
}

float* ScriptFunction::float_location(const ExprNode* node)
{
    switch (node->kind) {
    case EXPR_LOCAL_FLOAT:
    case EXPR_GLOBAL_FLOAT:
    case EXPR_PARAMETER_FLOAT: {
        ScriptVariable* variable = variable_of_node(node);
        return variable ? &variable->float_value : nullptr;
    }
    case EXPR_HOST_FLOAT:
        return host_table[node->slot].float_variable;
    case EXPR_THIS_FLOAT:
        return this_floats ? this_floats + node->slot : nullptr;
    case EXPR_LOCAL_FLOAT_ELEMENT:
    case EXPR_GLOBAL_FLOAT_ELEMENT:
    case EXPR_PARAMETER_FLOAT_ELEMENT: {
        ScriptVariable* variable = variable_of_node(node);
        int i = eval_int(node->link);
        if (!variable || !variable->float_data || i < 0 || i >= variable->count)
            return nullptr;
        return variable->float_data + i;
    }
    default:
        if (is_member_kind(node->kind)) {
            bool is_float = false;
            int32_t* word = member_word(variable_of_node(node), node, &is_float);
            return word && is_float ? reinterpret_cast<float*>(word) : nullptr;
        }
        return nullptr;
    }
}

uint8_t* ScriptFunction::char_location(const ExprNode* node)
{
    if (node->kind != EXPR_LOCAL_CHAR && node->kind != EXPR_GLOBAL_CHAR && node->kind != EXPR_PARAMETER_CHAR)
        return nullptr;
    ScriptVariable* variable = variable_of_node(node);
    int i = eval_int(node->link);
    if (!variable || !variable->text || i < 0 || i >= variable->text_size)
        return nullptr;
    return reinterpret_cast<uint8_t*>(variable->text) + i;
}

int32_t ScriptFunction::call_int(const ExprNode* node)
{
    ScriptFunction* callee = node->slot >= 0 && node->slot < SCRIPT_MAX_CALLABLE ? callable[node->slot] : nullptr;
    if (!callee)
        return 0;
    bind_arguments(callee, node->link);
    return callee->run(this_object);
}

float ScriptFunction::call_float(const ExprNode* node)
{
    ScriptFunction* callee = node->slot >= 0 && node->slot < SCRIPT_MAX_CALLABLE ? callable[node->slot] : nullptr;
    if (!callee)
        return 0.0f;
    bind_arguments(callee, node->link);
    return callee->execute_float(this_object);
}

int32_t ScriptFunction::eval_int(const ExprNode* node)
{
    return eval_int_node(node, false);
}

float ScriptFunction::eval_float(const ExprNode* node)
{
    return eval_float_node(node, false);
}

bool ScriptFunction::eval_condition(const ExprNode* node)
{
    return eval_condition_node(node, false);
}

int32_t ScriptFunction::eval_int_node(const ExprNode* node, bool text_rules)
{
    if (!node)
        return 0;
    if (node->int_ref)
        return *node->int_ref;
    if (node->float_ref)
        return script_float_to_int(*node->float_ref);
    switch (node->kind) {
    case EXPR_ADD: {
        int32_t right = eval_int_node(node->right, text_rules);
        return wrap_add(right, eval_int_node(node->left, text_rules));
    }
    case EXPR_SUBTRACT: {
        int32_t value = eval_int_node(node->left, text_rules);
        const ExprNode* last = node;
        for (const ExprNode* n = node->link; n; n = n->link) {
            value = wrap_subtract(value, eval_int_node(n->left, text_rules));
            last = n;
        }
        int32_t tail = eval_int_node(last->right, text_rules);
        return last->kind == EXPR_ADD ? wrap_add(value, tail) : wrap_subtract(value, tail);
    }
    case EXPR_MULTIPLY: {
        int32_t right = eval_int_node(node->right, text_rules);
        return wrap_multiply(right, eval_int_node(node->left, text_rules));
    }
    case EXPR_DIVIDE: {
        int32_t d = eval_int_node(node->right, text_rules);
        if (d == 0)
            return text_rules ? 99999999 : 999999;
        return safe_divide(eval_int_node(node->left, text_rules), d);
    }
    case EXPR_REMAINDER: {
        int32_t d = eval_int_node(node->right, text_rules);
        if (d == 0)
            return 0;
        return safe_remainder(eval_int_node(node->left, text_rules), d);
    }
    case EXPR_CALL:
        return call_int(node);
    case EXPR_INT_CONSTANT:
        return node->slot;
    case EXPR_FLOAT_CONSTANT:
        return script_float_to_int(node->fvalue);
    case EXPR_BUILTIN: {
        char letter = node->text ? node->text[0] : 0;
        if (text_rules) {
            int32_t argument = eval_int_node(node->link, true);
            if (letter == 'U')
                return math_abs_int(argument);
            return script_float_to_int(apply_builtin(letter, static_cast<float>(argument)));
        }
        if (letter == 'U')
            return math_abs_int(eval_int_node(node->link, false));
        return script_float_to_int(apply_builtin(letter, eval_float_node(node->link, false)));
    }
    default:
        break;
    }
    if (const int32_t* i = int_location(node))
        return *i;
    if (const float* f = float_location(node))
        return script_float_to_int(*f);
    if (const uint8_t* c = char_location(node))
        return *c;
    return 0;
}

float ScriptFunction::eval_float_node(const ExprNode* node, bool text_rules)
{
    if (!node)
        return 0.0f;
    if (node->int_ref)
        return static_cast<float>(*node->int_ref);
    if (node->float_ref)
        return *node->float_ref;
    switch (node->kind) {
    case EXPR_ADD: {
        float right = eval_float_node(node->right, text_rules);
        return right + eval_float_node(node->left, text_rules);
    }
    case EXPR_SUBTRACT: {
        float value = eval_float_node(node->left, text_rules);
        const ExprNode* last = node;
        for (const ExprNode* n = node->link; n; n = n->link) {
            value -= eval_float_node(n->left, text_rules);
            last = n;
        }
        float tail = eval_float_node(last->right, text_rules);
        return last->kind == EXPR_ADD ? value + tail : value - tail;
    }
    case EXPR_MULTIPLY: {
        float right = eval_float_node(node->right, text_rules);
        return right * eval_float_node(node->left, text_rules);
    }
    case EXPR_DIVIDE: {
        float left = eval_float_node(node->left, text_rules);
        return left / eval_float_node(node->right, text_rules);
    }
    case EXPR_REMAINDER: {
        int32_t d = text_rules ? eval_int_node(node->right, true)
                               : script_float_to_int(eval_float_node(node->right, false));
        if (d == 0)
            return 0.0f;
        int32_t left = text_rules ? eval_int_node(node->left, true)
                                  : script_float_to_int(eval_float_node(node->left, false));
        return static_cast<float>(safe_remainder(left, d));
    }
    case EXPR_CALL:
        return call_float(node);
    case EXPR_INT_CONSTANT:
        return static_cast<float>(node->slot);
    case EXPR_FLOAT_CONSTANT:
        return node->fvalue;
    case EXPR_BUILTIN:
        return apply_builtin(node->text ? node->text[0] : 0, eval_float_node(node->link, text_rules));
    default:
        break;
    }
    if (const int32_t* i = int_location(node))
        return static_cast<float>(*i);
    if (const float* f = float_location(node))
        return *f;
    if (const uint8_t* c = char_location(node))
        return static_cast<float>(*c);
    return 0.0f;
}

bool ScriptFunction::eval_condition_node(const ExprNode* node, bool text_rules)
{
    if (!node)
        return false;
    switch (node->kind) {
    case EXPR_AND:
        return eval_condition_node(node->left, text_rules) && eval_condition_node(node->right, text_rules);
    case EXPR_OR:
        return eval_condition_node(node->left, text_rules) || eval_condition_node(node->right, text_rules);
    case EXPR_EQUAL:
    case EXPR_NOT_EQUAL: {
        int32_t left = script_float_to_int(eval_float_node(node->left, text_rules));
        int32_t right = script_float_to_int(eval_float_node(node->right, text_rules));
        return (left == right) == (node->kind == EXPR_EQUAL);
    }
    case EXPR_GREATER_EQUAL:
    case EXPR_LESS_EQUAL:
    case EXPR_GREATER:
    case EXPR_LESS: {
        float left = eval_float_node(node->left, text_rules);
        float right = eval_float_node(node->right, text_rules);
        if (std::isnan(left) || std::isnan(right))
            return node->kind == EXPR_GREATER_EQUAL || node->kind == EXPR_GREATER;
        switch (node->kind) {
        case EXPR_GREATER_EQUAL: return left >= right;
        case EXPR_LESS_EQUAL: return left <= right;
        case EXPR_GREATER: return left > right;
        default: return left < right;
        }
    }
    default:
        return false;
    }
}

void ScriptFunction::store_float(float value, const ExprNode* target)
{
    if (!target)
        return;
    if (int32_t* i = int_location(target))
        *i = script_float_to_int(value);
    else if (float* f = float_location(target))
        *f = value;
    else if (uint8_t* c = char_location(target))
        *c = static_cast<uint8_t>(script_float_to_int(value));
}

void ScriptFunction::add_float(float value, const ExprNode* target)
{
    if (!target)
        return;
    if (int32_t* i = int_location(target))
        *i = script_float_to_int(static_cast<float>(*i) + value);
    else if (float* f = float_location(target))
        *f += value;
    else if (uint8_t* c = char_location(target))
        *c = static_cast<uint8_t>(*c + script_float_to_int(value));
}

void ScriptFunction::store_int(int32_t value, const ExprNode* target)
{
    if (!target)
        return;
    if (int32_t* i = int_location(target))
        *i = value;
    else if (float* f = float_location(target))
        *f = static_cast<float>(value);
    else if (uint8_t* c = char_location(target))
        *c = static_cast<uint8_t>(value);
}

void ScriptFunction::bind_arguments(ScriptFunction* callee, const ExprNode* first)
{
    if (!callee)
        return;
    // Every argument is read before the callee's slots are cleared, so that a
    // function passing its own parameters to itself, in any order, reads
    // them intact.
    struct Argument {
        int32_t int_value = 0;
        float float_value = 0.0f;
        ScriptVariable structure;                 // the variable a struct parameter aliases
        char text[SCRIPT_PARAMETER_TEXT] = {};
    };
    Argument values[SCRIPT_MAX_PARAMETERS];
    int count = 0;
    for (const ExprNode* node = first; node && count < callee->parameter_count; node = node->link, count++) {
        Argument& value = values[count];
        switch (callee->variables[SCRIPT_MAX_LOCALS + count].type) {
        case VARIABLE_INT:
            value.int_value = eval_int(node->right);
            break;
        case VARIABLE_FLOAT:
            value.float_value = eval_float(node->right);
            break;
        case VARIABLE_TEXT:
            std::snprintf(value.text, sizeof value.text, "%s", text_argument(node));
            break;
        case VARIABLE_STRUCT:
            if (const ScriptVariable* variable = struct_argument(node->text))
                value.structure = *variable;
            break;
        default:
            break;
        }
    }
    callee->clear_parameters();
    for (int k = 0; k < count; k++) {
        ScriptVariable* parameter = &callee->variables[SCRIPT_MAX_LOCALS + k];
        const Argument& value = values[k];
        switch (parameter->type) {
        case VARIABLE_INT:
            parameter->int_value = value.int_value;
            break;
        case VARIABLE_FLOAT:
            parameter->float_value = value.float_value;
            break;
        case VARIABLE_TEXT:
            std::memcpy(callee->parameter_texts[k], value.text, sizeof value.text);
            parameter->text = callee->parameter_texts[k];
            parameter->text_size = SCRIPT_PARAMETER_TEXT - 1;
            break;
        case VARIABLE_STRUCT:
            if (value.structure.type == VARIABLE_STRUCT) {
                parameter->struct_type = value.structure.struct_type;
                parameter->int_data = value.structure.int_data;
                parameter->float_data = value.structure.float_data;
                parameter->count = value.structure.count;
            }
            break;
        default:
            break;
        }
    }
}

// The caller's struct variable that a struct argument names, when it has
// storage.
const ScriptVariable* ScriptFunction::struct_argument(const char* code)
{
    if (!code || !code[0] || !code[1])
        return nullptr;
    const ScriptVariable* variable = variable_of(code[0], static_cast<unsigned char>(code[1]) - 128);
    return variable && variable->type == VARIABLE_STRUCT && variable->int_data ? variable : nullptr;
}

// The text a char* argument passes: a literal, or the text of the caller's
// global, local or parameter.
const char* ScriptFunction::text_argument(const ExprNode* node)
{
    if (!node->text)
        return "";
    if (node->slot == -666)
        return node->text;
    const ScriptVariable* variable = variable_of(node->text[0], node->slot);
    return variable && variable->type == VARIABLE_TEXT && variable->text ? variable->text : "";
}
