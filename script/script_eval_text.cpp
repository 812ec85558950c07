// Values taken straight from OperandCode text (returns, struct assignments,
// method arguments), and the malloc and memory built-ins over the trees the
// linker built of their arguments.
#include "script/script_program.h"
#include "script/script_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// First top-level character of the set in the range, -1 when none.
int find_top_level(const char* text, int start, int length, const char* set)
{
    int depth = 0;
    for (int i = start; i < start + length; i++) {
        char c = text[i];
        if (c == '(')
            depth++;
        else if (c == ')')
            depth--;
        else if (depth == 0 && c && std::strchr(set, c))
            return i;
    }
    return -1;
}

StructValue make_vector(float x, float y, float z)
{
    StructValue v;
    v.kind = 0;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

StructValue multiply(const StructValue& l, const StructValue& r)
{
    StructValue out;
    if (l.kind == 1 && r.kind == 1) {
        out.kind = 1;
        for (int row = 0; row < 4; row++)
            for (int col = 0; col < 4; col++) {
                float sum = 0.0f;
                for (int k = 0; k < 4; k++)
                    sum += l.m[row * 4 + k] * r.m[k * 4 + col];
                out.m[row * 4 + col] = sum;
            }
        return out;
    }
    if (l.kind == 0 && r.kind == 1) {
        const float* a = r.m;
        return make_vector(l.x * a[0] + l.y * a[4] + l.z * a[8] + a[12], l.x * a[1] + l.y * a[5] + l.z * a[9] + a[13],
                           l.x * a[2] + l.y * a[6] + l.z * a[10] + a[14]);
    }
    if (l.kind == 1 && r.kind == 0) {
        const float* a = l.m;
        return make_vector(a[0] * r.x + a[1] * r.y + a[2] * r.z + a[3], a[4] * r.x + a[5] * r.y + a[6] * r.z + a[7],
                           a[8] * r.x + a[9] * r.y + a[10] * r.z + a[11]);
    }
    if (l.kind == 2 && r.kind == 0)
        return make_vector(l.scalar * r.x, l.scalar * r.y, l.scalar * r.z);
    if (l.kind == 0 && r.kind == 2)
        return make_vector(l.x * r.scalar, l.y * r.scalar, l.z * r.scalar);
    if (l.kind == 2 && r.kind == 2) {
        out.scalar = l.scalar * r.scalar;
        return out;
    }
    if (l.kind == 1 || r.kind == 1) {
        const StructValue& matrix = l.kind == 1 ? l : r;
        float s = l.kind == 1 ? r.scalar : l.scalar;
        out.kind = 1;
        for (int i = 0; i < 16; i++)
            out.m[i] = matrix.m[i] * s;
    }
    return out;
}

} // namespace

int32_t ScriptFunction::eval_int_range(const char* text, int start, int length)
{
    ExprNode* tree = build_tree(text, start, length);
    resolve_references(tree);
    int32_t value = eval_int_node(tree, true);
    ExprNode::free_tree(tree);
    return value;
}

float ScriptFunction::eval_float_text(const char* text)
{
    return eval_float_range(text, 0, static_cast<int>(std::strlen(text)));
}

float ScriptFunction::eval_float_range(const char* text, int start, int length)
{
    ExprNode* tree = build_tree(text, start, length);
    resolve_references(tree);
    float value = eval_float_node(tree, true);
    ExprNode::free_tree(tree);
    return value;
}

StructValue ScriptFunction::read_struct_operand(const char* text, int start, int length)
{
    StructValue value;
    char letter = text[start];
    if ((letter == 'V' || letter == 'P' || letter == 'G') && length >= 2 &&
        text_find_char_in_range(text, start, length, '~') < 0) {
        ScriptVariable* variable = variable_of(letter, static_cast<unsigned char>(text[start + 1]) - 128);
        if (variable && variable->type == VARIABLE_STRUCT) {
            int element = 0;
            if (length >= 4 && text[start + 2] == ':')
                element = eval_int_range(text, start + 3, length - 3);
            int type = variable->struct_type;
            int words = type >= 0 && type < *struct_type_count ? struct_types[type].size / 4 : 0;
            if (!variable->float_data || words <= 0 || element < 0 || element >= variable->count)
                return type == 0 ? make_vector(0, 0, 0) : value;
            const float* w = variable->float_data + static_cast<size_t>(element) * static_cast<size_t>(words);
            if (type == 0)
                return make_vector(w[0], w[1], w[2]);
            value.kind = 1;
            for (int i = 0; i < 16 && i < words; i++)
                value.m[i] = w[i];
            return value;
        }
    }
    value.scalar = eval_float_range(text, start, length);
    return value;
}

StructValue ScriptFunction::eval_struct_range(const char* text, int start, int length)
{
    while (text_wholly_parenthesised(text, start, length)) {
        start++;
        length -= 2;
    }
    if (length <= 0)
        return StructValue();
    int end = start + length;
    int at = find_top_level(text, start, length, "+-");
    if (at >= 0) {
        if (text[at] == '+') {
            StructValue r = eval_struct_range(text, at + 1, end - at - 1);
            StructValue l = eval_struct_range(text, start, at - start);
            return make_vector(l.x + r.x, l.y + r.y, l.z + r.z);
        }
        StructValue sum = eval_struct_range(text, start, at - start);
        int piece = at + 1;
        for (;;) {
            int next = find_top_level(text, piece, end - piece, "+-");
            int piece_end = next < 0 ? end : next;
            StructValue term = eval_struct_range(text, piece, piece_end - piece);
            sum = make_vector(sum.x - term.x, sum.y - term.y, sum.z - term.z);
            if (next < 0)
                return sum;
            if (text[next] == '+') {
                StructValue rest = eval_struct_range(text, next + 1, end - next - 1);
                return make_vector(sum.x + rest.x, sum.y + rest.y, sum.z + rest.z);
            }
            piece = next + 1;
        }
    }
    at = find_top_level(text, start, length, "*^|");
    if (at >= 0) {
        StructValue r = eval_struct_range(text, at + 1, end - at - 1);
        StructValue l = eval_struct_range(text, start, at - start);
        if (text[at] == '*')
            return multiply(l, r);
        if (text[at] == '^')
            return make_vector(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
        StructValue dot;
        dot.scalar = l.x * r.x + l.y * r.y + l.z * r.z;
        return dot;
    }
    return read_struct_operand(text, start, length);
}

void ScriptFunction::store_struct_text(const char* target, const StructValue& value)
{
    if (!target[0] || !target[1])
        return;
    ScriptVariable* variable = variable_of(target[0], static_cast<unsigned char>(target[1]) - 128);
    if (!variable)
        return;
    int type = variable->struct_type;
    int words = type >= 0 && type < *struct_type_count ? struct_types[type].size / 4 : 0;
    bool has_storage = variable->type == VARIABLE_STRUCT && variable->float_data && words > 0;
    if (value.kind == 2 || !has_storage) {
        // A plain variable receives the scalar, or the x of a vector.
        float scalar = value.kind == 2 ? value.scalar : value.x;
        variable->float_value = scalar;
        variable->int_value = script_float_to_int(scalar);
        return;
    }
    float* w = variable->float_data;
    if (value.kind == 1 && words >= 16) {
        std::memcpy(w, value.m, sizeof(value.m));
        return;
    }
    const float xyz[3] = {value.x, value.y, value.z};
    for (int i = 0; i < 3 && i < words; i++)
        w[i] = xyz[i];
}

void ScriptFunction::store_float_text(const char* target, float value)
{
    if (!target[0] || !target[1])
        return;
    int index = static_cast<unsigned char>(target[1]) - 128;
    if (target[0] == 'C') {
        if (this_ints && index >= 0 && index < this_field_count) {
            if (this_table[index].kind == THIS_INT)
                this_ints[index] = script_float_to_int(value);
            else
                this_floats[index] = value;
        }
        return;
    }
    if (target[0] == 'T') {
        if (index >= 0 && index < host_variable_count) {
            if (host_table[index].int_variable)
                *host_table[index].int_variable = script_float_to_int(value);
            else if (host_table[index].float_variable)
                *host_table[index].float_variable = value;
        }
        return;
    }
    ScriptVariable* variable = variable_of(target[0], index);
    if (!variable)
        return;
    if (variable->type == VARIABLE_INT) {
        variable->int_value = script_float_to_int(value);
    } else if (variable->type == VARIABLE_FLOAT) {
        variable->float_value = value;
    } else if (variable->type == VARIABLE_STRUCT) {
        const char* tilde = std::strchr(target, '~');
        if (!tilde || !tilde[1])
            return;
        ExprNode node;
        node.member = static_cast<unsigned char>(tilde[1]) - 128;
        if (tilde[2] == ':')
            node.inner_index = build_tree(tilde, 3, static_cast<int>(std::strlen(tilde + 3)));
        bool is_float = false;
        int32_t* word = member_word(variable, &node, &is_float);
        if (word && is_float)
            *reinterpret_cast<float*>(word) = value;
        else if (word)
            *word = script_float_to_int(value);
        ExprNode::free_tree(node.inner_index);
        node.inner_index = nullptr;
    }
}

char* ScriptFunction::pointer_of_text(const char* text, int* size)
{
    *size = 0;
    if ((text[0] != 'G' && text[0] != 'V') || !text[1])
        return nullptr;
    ScriptVariable* variable = variable_of(text[0], static_cast<unsigned char>(text[1]) - 128);
    if (!variable || variable->type != VARIABLE_TEXT || !variable->text)
        return nullptr;
    *size = variable->text_size;
    return variable->text;
}

void ScriptFunction::set_pointer_text(const char* text, char* block, int size)
{
    ScriptVariable* variable = nullptr;
    if ((text[0] == 'G' || text[0] == 'V') && text[1])
        variable = variable_of(text[0], static_cast<unsigned char>(text[1]) - 128);
    if (!variable || variable->type != VARIABLE_TEXT) {
        std::free(block);
        return;
    }
    // Nothing else can hold the old block: copies are by value.
    std::free(variable->text);
    variable->text = block;
    variable->text_size = block ? size : 0;
}

char* ScriptFunction::eval_pointer_block(const ExprNode* size_tree, int* size)
{
    *size = 0;
    if (!size_tree)
        return nullptr;
    int32_t bytes = eval_int_node(size_tree, true);
    if (bytes < 0 || bytes > SCRIPT_MALLOC_MAX)
        return nullptr;
    *size = bytes;
    return static_cast<char*>(std::calloc(static_cast<size_t>(bytes) + 1, 1));
}

// The counts are evaluated before the blocks are looked up: an expression
// that calls a function may replace a block.
void ScriptFunction::call_memory_builtin(const ScriptStatement& statement)
{
    const int number = statement.operator_text[1] - '0';
    if (!statement.first_tree)
        return;
    const char* destination_text = statement.first_tree->text;
    if (number == 2) {
        set_pointer_text(destination_text, nullptr, 0);
        return;
    }
    if (!statement.third_tree)
        return;
    int destination_size = 0;
    if (number == 0) {
        int32_t fill = eval_int_node(statement.second_tree, true);
        int32_t n = eval_int_node(statement.third_tree, true);
        char* destination = pointer_of_text(destination_text, &destination_size);
        if (destination && n > 0)
            std::memset(destination, fill & 0xff, static_cast<size_t>(n < destination_size ? n : destination_size));
    } else if (number == 1) {
        int32_t n = eval_int_node(statement.third_tree, true);
        char* destination = pointer_of_text(destination_text, &destination_size);
        int source_size = 0;
        char* source = pointer_of_text(statement.second_tree->text, &source_size);
        if (destination && source && n > 0) {
            if (n > destination_size)
                n = destination_size;
            if (n > source_size)
                n = source_size;
            std::memmove(destination, source, static_cast<size_t>(n));
        }
    }
}

void ScriptFunction::eval_float_list(const char* text, float* values, int capacity)
{
    if (!text[0])
        return;
    std::string pieces[SCRIPT_BUILTIN_ARGS + 1];
    int count = 0;
    text_split_top_level(text, pieces, SCRIPT_BUILTIN_ARGS + 1, &count);
    for (int k = 0; k < count && k < SCRIPT_BUILTIN_ARGS; k++) {
        float value = eval_float_text(pieces[k].c_str());
        if (k < capacity)
            values[k] = value;
    }
}
