// A compiled script: its functions, globals and struct types, and the host
// tables it is bound to.
#pragma once

#include "script/expr_node.h"
#include "script/script_limits.h"
#include "script/text_stream.h"

#include <cstdint>
#include <string>
#include <vector>

enum VariableType : int {
    VARIABLE_FREE = 0,
    VARIABLE_INT = 1,
    VARIABLE_FLOAT = 2,
    VARIABLE_TEXT = 3,
    VARIABLE_INT_ARRAY = 4,
    VARIABLE_FLOAT_ARRAY = 6,
    VARIABLE_STRUCT = 7,
};

enum StatementKind : uint8_t {
    TYPE_NONE = 0,
    TYPE_OPERATION = 1,
    TYPE_CONDITION = 2,
    TYPE_RETOUR = 3,
    TYPE_ACTION = 4,
    TYPE_FINCONDITION = 5,
    TYPE_FOR = 6,
    TYPE_NEXT = 7,
    TYPE_SWITCH = 8,
    TYPE_BREAK = 9,
    TYPE_CASE = 10,
    TYPE_ENDSWITCH = 11,
    TYPE_ELSE = 12,
    TYPE_WHILE = 13,
    TYPE_ENDWHILE = 14,
};

struct ScriptVariable {
    int type = VARIABLE_FREE;
    char* name = nullptr;
    int32_t int_value = 0;
    float float_value = 0.0f;
    char* text = nullptr;
    int32_t initial_int = 0;
    float initial_float = 0.0f;
    int32_t* int_data = nullptr;    // int array; storage of a struct variable
    float* float_data = nullptr;    // float array; the same storage of a struct variable
    int struct_type = -1;
    void* initial_data = nullptr;
    int initial_data_size = 0;
    int count = 0;                  // array elements, struct elements
    int text_size = 0;              // bytes the text owns (char* bounds)
    bool owns_data = true;          // false for a struct parameter aliasing its argument
};

using HostIntFunction = int32_t (*)(ScriptVariable* parameters);
using HostFloatFunction = float (*)(ScriptVariable* parameters);

constexpr int HOST_INT_VARIABLE = 1;
constexpr int HOST_FLOAT_VARIABLE = 2;
constexpr int HOST_FUNCTION = 5;
constexpr int HOST_END = -1;

// A host table: variables up to a HOST_END row, then functions given by
// prototypes ("int LOOKAT(float x,float y)") up to a second HOST_END row.
struct HostBinding {
    int kind;
    const char* name;
    int32_t* int_variable;
    float* float_variable;
    HostIntFunction int_function;
    HostFloatFunction float_function;
};

constexpr int THIS_INT = 1;
constexpr int THIS_FLOAT = 2;
constexpr int THIS_END = -1;

// Field i names the 32-bit word i of the record passed as THIS.
struct ThisField {
    int kind;
    const char* name;
};

struct ScriptStructType {
    char* name = nullptr;
    uint8_t member_types[SCRIPT_MAX_MEMBERS] = {};
    char* member_names[SCRIPT_MAX_MEMBERS] = {};
    int member_counts[SCRIPT_MAX_MEMBERS] = {};  // elements of an array member, else 1
    int member_count = 0;
    int size = 0;                                // bytes of one element
    int member_offsets[SCRIPT_MAX_MEMBERS] = {}; // in words

    bool define(const char* type_name, TextStream* stream);
    bool add_member(const char* member_name, int type, int count);
    int find_member(const char* member_name) const;
    void free_members();
};

struct ScriptStatement {
    uint8_t kind = TYPE_NONE;
    char* target_text = nullptr;
    char* operator_text = nullptr;
    char* expression_text = nullptr;
    char* extra_text = nullptr;
    int16_t jump = 0;
    ExprNode* first_tree = nullptr;
    ExprNode* second_tree = nullptr;
    ExprNode* third_tree = nullptr;
    int16_t step = 0;
    uint8_t block_depth = 0;
    uint8_t single_body = 0;
    uint8_t struct_assign = 0;
    uint8_t call_form = 0;      // 'F', 'X', 'M', 'N' once the linker resolved a call

    void clear();
};

// The value of a struct expression.
struct StructValue {
    int32_t kind = 2;           // 0 vector, 1 matrix, 2 scalar
    float scalar = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float m[16] = {};
};

class ScriptProgram;

class ScriptFunction {
public:
    ScriptFunction();
    ~ScriptFunction();
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;

    const HostBinding* host_table = nullptr;
    const ThisField* this_table = nullptr;
    char* name = nullptr;
    int return_kind = 0;
    int local_count = 0;
    std::vector<ScriptStatement> statements;
    std::vector<int16_t> line_numbers;
    ScriptVariable variables[SCRIPT_VARIABLE_SLOTS];
    int parameter_count = 0;
    ScriptStructType* struct_types = nullptr;
    int* struct_type_count = nullptr;
    ScriptVariable* globals = nullptr;
    int global_count = 0;
    HostIntFunction native_int = nullptr;
    HostFloatFunction native_float = nullptr;
    int kind = 0;               // 0 script, 1 native int, 2 native float
    int32_t* this_ints = nullptr;
    float* this_floats = nullptr;
    void* this_object = nullptr;
    ScriptFunction* next = nullptr;
    ScriptFunction* first_of_program = nullptr;
    ScriptFunction* callable[SCRIPT_MAX_CALLABLE] = {};
    bool body_failed = false;   // a failed body is never finalised nor run
    bool finalised = false;
    int host_variable_count = 0;
    int this_field_count = 0;
    char parameter_texts[SCRIPT_MAX_PARAMETERS][SCRIPT_PARAMETER_TEXT] = {};

    // Data model.
    void set_name(const char* text);
    ScriptFunction* last();
    int declare_local(const char* variable_name, int type);
    int declare_local_array(const char* variable_name, int type, int count);
    int declare_struct_local(const char* variable_name, const char* struct_name, int count);
    bool add_statement(int statement_kind, const char* target, const char* op, const char* expression);
    bool add_statement4(int statement_kind, const char* target, const char* op, const char* expression,
                        const char* extra);
    int find_local(const char* text) const;
    int find_parameter(const char* text) const;
    int find_global(const char* text) const;
    int find_host_variable(const char* text) const;
    int find_this_field(const char* text) const;
    int find_function(const char* text) const;
    ScriptFunction* function_at(int position) const;
    bool is_pointer_variable(const char* text) const;
    void free_contents();

    // Declarations and bodies.
    bool compile_declaration(TextStream* stream);
    bool parse_parameters(const char* text);
    int compile_body(TextStream* stream, const char* parameter_text);

    // OperandCode.
    std::string compile_expression(const std::string& text);
    // Empty with *ok false when no '&&' or '||' can split the condition.
    std::string compile_condition(const std::string& text, bool* ok);
    std::string compile_arguments(const std::string& text);

    // Linker.
    void finalise();
    std::string compile_method_call(const std::string& text);
    bool is_struct_expression(const std::string& text) const;
    ExprNode* build_argument_list(const ScriptFunction* callee, const char* text);
    void free_trees();

    // Trees.
    ExprNode* build_tree(const char* text, int start, int length);
    ExprNode* build_condition_tree(const char* text, int start, int length);
    void resolve_references(ExprNode* node);

    // Runs.
    int32_t run(void* object);
    int32_t execute(void* object);
    float execute_float(void* object);

    // Tree evaluators and stores.
    int32_t eval_int(const ExprNode* node);
    float eval_float(const ExprNode* node);
    bool eval_condition(const ExprNode* node);
    void store_float(float value, const ExprNode* target);
    void add_float(float value, const ExprNode* target);
    void store_int(int32_t value, const ExprNode* target);
    void bind_arguments(ScriptFunction* callee, const ExprNode* first);

    // Text evaluators.
    int32_t eval_int_range(const char* text, int start, int length);
    float eval_float_text(const char* text);
    float eval_float_range(const char* text, int start, int length);
    StructValue eval_struct_range(const char* text, int start, int length);
    char* eval_pointer_block(const ExprNode* size_tree, int* size);
    void store_float_text(const char* target, float value);
    void store_struct_text(const char* target, const StructValue& value);
    char* pointer_of_text(const char* text, int* size);
    void set_pointer_text(const char* text, char* block, int size);
    void call_memory_builtin(const ScriptStatement& statement);
    void eval_float_list(const char* text, float* values, int capacity);

private:
    bool m_code_overflow = false;
    std::string compile_operand(const std::string& text, bool wrapped);
    std::string compile_alternative_operand(const std::string& text, bool wrapped);
    std::string finish_code(const std::string& code);
    void finalise_statement(int index);
    void resolve_call(ScriptStatement& statement);
    void link_memory_builtin(ScriptStatement& statement);
    int scan_block_end(int index, int open_kind, int close_kind, int else_kind) const;
    ExprNode* tree_of(const char* text);
    ExprNode* condition_tree_of(const char* text);
    ExprNode* build_operand(const char* text, int start, int length);
    ExprNode* build_variable_operand(ExprNode* node, const char* text, int start, int length);
    void reset_locals();
    void clear_parameters();
    void release_parameters();
    int32_t run_statements(void* object);
    void run_method(const ScriptStatement& statement);
    ScriptVariable* variable_of(char letter, int index);
    ScriptVariable* variable_of_node(const ExprNode* node);
    int32_t* int_location(const ExprNode* node);
    float* float_location(const ExprNode* node);
    uint8_t* char_location(const ExprNode* node);
    int32_t* member_word(ScriptVariable* variable, const ExprNode* node, bool* is_float);
    int32_t eval_int_node(const ExprNode* node, bool text_rules);
    float eval_float_node(const ExprNode* node, bool text_rules);
    bool eval_condition_node(const ExprNode* node, bool text_rules);
    int32_t call_int(const ExprNode* node);
    float call_float(const ExprNode* node);
    const ScriptVariable* struct_argument(const char* code);
    const char* text_argument(const ExprNode* node);
    StructValue read_struct_operand(const char* text, int start, int length);
};

class ScriptProgram {
public:
    ScriptProgram();
    ~ScriptProgram();
    ScriptProgram(const ScriptProgram&) = delete;
    ScriptProgram& operator=(const ScriptProgram&) = delete;

    ScriptFunction* loop = nullptr;
    ScriptFunction* open = nullptr;
    ScriptFunction* close = nullptr;
    ScriptFunction* functions = nullptr;
    const HostBinding* host_table = nullptr;
    const ThisField* this_table = nullptr;
    ScriptVariable* globals = nullptr;
    int global_count = 0;
    ScriptStructType struct_types[SCRIPT_MAX_STRUCT_TYPES];
    int struct_type_count = 0;
    ScriptFunction* callable[SCRIPT_MAX_CALLABLE] = {};

    ScriptFunction* add_function(const char* function_name, int return_kind);
    int declare_global(const char* variable_name, int type);
    int declare_global_array(const char* variable_name, int type, int count);
    int declare_struct_global(const char* variable_name, const char* struct_name, int count);
    int find_struct_type(const char* type_name) const;
    int function_count() const;

    bool compile_block(TextStream* stream);
    bool compile_declaration(TextStream* stream);
    bool bind_host(const HostBinding* host, const ThisField* fields);
    void bind_tables(const HostBinding* host, const ThisField* fields);
    void clear();

private:
    void prepare_function(ScriptFunction* function);
};

// "memset" 0, "memcpy" 1, "free" 2 (blanks removed first), else -1.
int script_memory_builtin(const char* name);
// Frees a variable's name, text, data and initial data, and leaves it free.
void script_variable_free(ScriptVariable* variable);
// Truncation toward zero; NaN and values outside the int range give the most
// negative int, as the x86 conversion does.
int32_t script_float_to_int(float value);

// Statements allowed per top-level run, clamped to 1 .. SCRIPT_RUN_BUDGET.
void script_set_run_budget(int statements);
// Statements used by the last top-level run.
int script_last_run_steps();
// True when the last top-level run ended at the budget, the call depth limit
// or a loop-stack fault.
bool script_last_run_cut();
