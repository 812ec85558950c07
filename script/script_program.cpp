#include "script/script_program.h"

#include "script/script_errors.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char VECTOR_MEMBERS[] = "{\r\nfloat x;\r\nfloat y;\r\nfloat z;\r\n}\r\n";
const char MATRIX_MEMBERS[] =
    "{\r\nfloat a11;\r\nfloat a12;\r\nfloat a13;\r\nfloat a14;\r\n"
    "float a21;\r\nfloat a22;\r\nfloat a23;\r\nfloat a24;\r\n"
    "float a31;\r\nfloat a32;\r\nfloat a33;\r\nfloat a34;\r\n"
    "float a41;\r\nfloat a42;\r\nfloat a43;\r\nfloat a44;\r\n}\r\n";

char* copy_text(const char* text)
{
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

char* statement_text(const char* text)
{
    char* buffer = static_cast<char*>(std::calloc(SCRIPT_STATEMENT_TEXT, 1));
    if (text)
        std::strncpy(buffer, text, SCRIPT_STATEMENT_TEXT - 1);
    return buffer;
}

void define_builtin(ScriptStructType* type, const char* type_name, const char* members)
{
    TextStream stream;
    stream.data = members;
    stream.end = static_cast<uint32_t>(std::strlen(members));
    type->define(type_name, &stream);
}

// Fills a fresh variable entry; false when the element count is unusable.
bool make_variable(ScriptVariable* variable, const char* variable_name, int type, int count)
{
    *variable = ScriptVariable();
    variable->type = type;
    variable->name = copy_text(variable_name);
    variable->count = count;
    if (type == VARIABLE_INT_ARRAY)
        variable->int_data = static_cast<int32_t*>(std::calloc(static_cast<size_t>(count), 4));
    else if (type == VARIABLE_FLOAT_ARRAY)
        variable->float_data = static_cast<float*>(std::calloc(static_cast<size_t>(count), 4));
    return true;
}

bool valid_count(int count)
{
    if (count >= 1 && count <= SCRIPT_MAX_ARRAY)
        return true;
    script_report_error("error in definition...", "array size");
    return false;
}

void make_struct_variable(ScriptVariable* variable, const char* variable_name, const ScriptStructType* types,
                          int type_count, const char* struct_name, int count)
{
    make_variable(variable, variable_name, VARIABLE_STRUCT, count);
    for (int i = 0; i < type_count; i++) {
        if (types[i].name && std::strcmp(types[i].name, struct_name) == 0) {
            variable->struct_type = i;
            break;
        }
    }
    if (variable->struct_type < 0 || types[variable->struct_type].size <= 0)
        return;
    size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(types[variable->struct_type].size);
    void* block = std::calloc(bytes, 1);
    variable->int_data = static_cast<int32_t*>(block);
    variable->float_data = static_cast<float*>(block);
}

} // namespace

void script_variable_free(ScriptVariable* variable)
{
    std::free(variable->name);
    std::free(variable->text);
    std::free(variable->initial_data);
    if (variable->owns_data) {
        std::free(variable->int_data);
        if (static_cast<void*>(variable->float_data) != static_cast<void*>(variable->int_data))
            std::free(variable->float_data);
    }
    *variable = ScriptVariable();
}

int32_t script_float_to_int(float value)
{
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int script_memory_builtin(const char* name)
{
    std::string compact;
    for (const char* p = name; *p; p++)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            compact += *p;
    if (compact == "memset")
        return 0;
    if (compact == "memcpy")
        return 1;
    if (compact == "free")
        return 2;
    return -1;
}

// ---- struct types -------------------------------------------------------

bool ScriptStructType::add_member(const char* member_name, int type, int count)
{
    if (member_count >= SCRIPT_MAX_MEMBERS) {
        script_report_error("error in definition...", member_name);
        return false;
    }
    int words = (type == VARIABLE_INT_ARRAY || type == VARIABLE_FLOAT_ARRAY) ? count : 1;
    member_types[member_count] = static_cast<uint8_t>(type);
    member_names[member_count] = copy_text(member_name);
    member_counts[member_count] = words;
    member_offsets[member_count] = size / 4;
    member_count++;
    size += 4 * words;
    return true;
}

int ScriptStructType::find_member(const char* member_name) const
{
    for (int i = 0; i < member_count; i++)
        if (std::strcmp(member_names[i], member_name) == 0)
            return i;
    return -1;
}

void ScriptStructType::free_members()
{
    for (int i = 0; i < member_count; i++) {
        std::free(member_names[i]);
        member_names[i] = nullptr;
    }
    std::free(name);
    name = nullptr;
    member_count = 0;
    size = 0;
}

// ---- statements ---------------------------------------------------------

void ScriptStatement::clear()
{
    std::free(target_text);
    std::free(operator_text);
    std::free(expression_text);
    std::free(extra_text);
    ExprNode::free_tree(first_tree);
    ExprNode::free_tree(second_tree);
    ExprNode::free_tree(third_tree);
    *this = ScriptStatement();
}

// ---- functions ----------------------------------------------------------

ScriptFunction::ScriptFunction() = default;

ScriptFunction::~ScriptFunction()
{
    free_trees();
    free_contents();
}

void ScriptFunction::set_name(const char* text)
{
    std::free(name);
    name = copy_text(text);
}

ScriptFunction* ScriptFunction::last()
{
    ScriptFunction* f = this;
    while (f->next)
        f = f->next;
    return f;
}

int ScriptFunction::declare_local(const char* variable_name, int type)
{
    if (local_count >= SCRIPT_MAX_LOCALS) {
        script_report_error("error in definition...", variable_name);
        return -1;
    }
    make_variable(&variables[local_count], variable_name, type, 1);
    return local_count++;
}

int ScriptFunction::declare_local_array(const char* variable_name, int type, int count)
{
    if (local_count >= SCRIPT_MAX_LOCALS || !valid_count(count)) {
        script_report_error("error in definition...", variable_name);
        return -1;
    }
    make_variable(&variables[local_count], variable_name, type, count);
    return local_count++;
}

int ScriptFunction::declare_struct_local(const char* variable_name, const char* struct_name, int count)
{
    if (local_count >= SCRIPT_MAX_LOCALS || !valid_count(count)) {
        script_report_error("error in definition...", variable_name);
        return -1;
    }
    make_struct_variable(&variables[local_count], variable_name, struct_types,
                         struct_type_count ? *struct_type_count : 0, struct_name, count);
    return local_count++;
}

bool ScriptFunction::add_statement(int statement_kind, const char* target, const char* op, const char* expression)
{
    return add_statement4(statement_kind, target, op, expression, nullptr);
}

bool ScriptFunction::add_statement4(int statement_kind, const char* target, const char* op,
                                    const char* expression, const char* extra)
{
    if (static_cast<int>(statements.size()) >= SCRIPT_MAX_STATEMENTS) {
        script_report_error("too many statements...", op ? op : "");
        return false;
    }
    ScriptStatement statement;
    statement.kind = static_cast<uint8_t>(statement_kind);
    statement.target_text = statement_text(target);
    statement.operator_text = statement_text(op);
    statement.expression_text = statement_text(expression);
    statement.extra_text = statement_text(extra);
    statements.push_back(statement);
    line_numbers.push_back(static_cast<int16_t>(script_current_line()));
    return true;
}

int ScriptFunction::find_local(const char* text) const
{
    for (int i = 0; i < local_count; i++)
        if (variables[i].name && std::strcmp(variables[i].name, text) == 0)
            return i;
    return -1;
}

int ScriptFunction::find_parameter(const char* text) const
{
    for (int i = 0; i < parameter_count; i++) {
        const ScriptVariable& p = variables[SCRIPT_MAX_LOCALS + i];
        if (p.name && std::strcmp(p.name, text) == 0)
            return i;
    }
    return -1;
}

int ScriptFunction::find_global(const char* text) const
{
    for (int i = 0; i < global_count; i++)
        if (globals[i].name && std::strcmp(globals[i].name, text) == 0)
            return i;
    return -1;
}

int ScriptFunction::find_host_variable(const char* text) const
{
    if (!host_table)
        return -1;
    for (int i = 0; host_table[i].kind != HOST_END; i++)
        if (host_table[i].name && std::strcmp(host_table[i].name, text) == 0)
            return i;
    return -1;
}

int ScriptFunction::find_this_field(const char* text) const
{
    if (!this_table)
        return -1;
    for (int i = 0; this_table[i].kind != THIS_END; i++)
        if (this_table[i].name && std::strcmp(this_table[i].name, text) == 0)
            return i;
    return -1;
}

int ScriptFunction::find_function(const char* text) const
{
    int i = 0;
    for (const ScriptFunction* f = first_of_program; f; f = f->next, i++)
        if (f->name && std::strcmp(f->name, text) == 0)
            return i;
    return -1;
}

ScriptFunction* ScriptFunction::function_at(int position) const
{
    ScriptFunction* f = first_of_program;
    for (int i = 0; f && i < position; i++)
        f = f->next;
    return position >= 0 ? f : nullptr;
}

bool ScriptFunction::is_pointer_variable(const char* text) const
{
    int local = find_local(text);
    if (local >= 0)
        return variables[local].type == VARIABLE_TEXT;
    int global = find_global(text);
    return global >= 0 && globals[global].type == VARIABLE_TEXT;
}

void ScriptFunction::free_contents()
{
    for (int i = 0; i < SCRIPT_MAX_LOCALS; i++)
        script_variable_free(&variables[i]);
    // Parameters own only their names: texts are the function's own buffers
    // and struct storage belongs to the caller.
    for (int i = SCRIPT_MAX_LOCALS; i < SCRIPT_VARIABLE_SLOTS; i++) {
        std::free(variables[i].name);
        variables[i] = ScriptVariable();
    }
    for (ScriptStatement& statement : statements)
        statement.clear();
    statements.clear();
    line_numbers.clear();
    local_count = 0;
    parameter_count = 0;
    std::memset(callable, 0, sizeof(callable));
    std::free(name);
    name = nullptr;
}

// ---- programs -----------------------------------------------------------

ScriptProgram::ScriptProgram()
{
    globals = new ScriptVariable[SCRIPT_MAX_GLOBALS];
    struct_type_count = 2;
    define_builtin(&struct_types[0], "vector", VECTOR_MEMBERS);
    define_builtin(&struct_types[1], "matrix", MATRIX_MEMBERS);
}

ScriptProgram::~ScriptProgram()
{
    clear();
    for (ScriptStructType& type : struct_types)
        type.free_members();
    delete[] globals;
}

void ScriptProgram::prepare_function(ScriptFunction* function)
{
    function->struct_types = struct_types;
    function->struct_type_count = &struct_type_count;
    function->first_of_program = functions;
    function->globals = globals;
    function->global_count = global_count;
}

ScriptFunction* ScriptProgram::add_function(const char* function_name, int return_kind)
{
    if (function_count() >= SCRIPT_MAX_CALLABLE) {
        script_report_error("too many functions...", function_name);
        return nullptr;
    }
    ScriptFunction* function = new ScriptFunction();
    function->set_name(function_name);
    function->return_kind = return_kind;
    if (functions)
        functions->last()->next = function;
    else
        functions = function;
    prepare_function(function);
    return function;
}

int ScriptProgram::function_count() const
{
    int n = 0;
    for (const ScriptFunction* f = functions; f; f = f->next)
        n++;
    return n;
}

int ScriptProgram::declare_global(const char* variable_name, int type)
{
    if (global_count >= SCRIPT_MAX_GLOBALS) {
        script_report_error("too many globals...", variable_name);
        return -1;
    }
    make_variable(&globals[global_count], variable_name, type, 1);
    return global_count++;
}

int ScriptProgram::declare_global_array(const char* variable_name, int type, int count)
{
    if (global_count >= SCRIPT_MAX_GLOBALS || !valid_count(count)) {
        script_report_error("too many globals...", variable_name);
        return -1;
    }
    make_variable(&globals[global_count], variable_name, type, count);
    return global_count++;
}

int ScriptProgram::declare_struct_global(const char* variable_name, const char* struct_name, int count)
{
    if (global_count >= SCRIPT_MAX_GLOBALS || !valid_count(count)) {
        script_report_error("too many globals...", variable_name);
        return -1;
    }
    make_struct_variable(&globals[global_count], variable_name, struct_types, struct_type_count, struct_name,
                         count);
    return global_count++;
}

int ScriptProgram::find_struct_type(const char* type_name) const
{
    for (int i = 0; i < struct_type_count; i++)
        if (struct_types[i].name && std::strcmp(struct_types[i].name, type_name) == 0)
            return i;
    return -1;
}

void ScriptProgram::clear()
{
    ScriptFunction* f = functions;
    while (f) {
        ScriptFunction* following = f->next;
        delete f;
        f = following;
    }
    delete loop;
    delete open;
    delete close;
    functions = loop = open = close = nullptr;
    host_table = nullptr;
    this_table = nullptr;
    std::memset(callable, 0, sizeof(callable));
    for (int i = 2; i < SCRIPT_MAX_STRUCT_TYPES; i++)
        struct_types[i].free_members();
    struct_type_count = 2;
    for (int i = 0; i < SCRIPT_MAX_GLOBALS; i++)
        script_variable_free(&globals[i]);
    global_count = 0;
}
