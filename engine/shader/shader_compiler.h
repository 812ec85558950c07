// The shader script compiler: turns one sectioned shader script into the
// text of an effect (one technique "T0", up to four passes of render states, a
// vs.1.1 vertex shader and an optional ps.1.4 pixel shader). It also has an
// "!!ARBvp1.0" back end and a software program back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/shader/render_state_table.h"
#include "engine/shader/software_vertex_program.h"

enum ShaderCompileFlag : uint32_t {
    SHADER_ARB_TEXT = 0x1,
    SHADER_EFFECT_TEXT = 0x2,
    SHADER_CAP_MULTITEXTURE = 0x800,
    SHADER_CAP_DOT3 = 0x1000,
    SHADER_CAP_SHADERS = 0x2000,
    SHADER_SOFTWARE = 0x4000,
    SHADER_D3D9_DECLARATIONS = 0x10000,
};

enum ShaderVertexFlag : uint32_t {
    VERTEX_XYZ = 0x4,
    VERTEX_NORMAL = 0x8,
    VERTEX_DIFFUSE = 0x10,
    VERTEX_SPECULAR = 0x20,
    VERTEX_TEX0 = 0x40,
    VERTEX_TEX1 = 0x80,
    VERTEX_TEX2 = 0x100,
    VERTEX_BLEND = 0x8000,
    VERTEX_MORPH = 0x20000,
};

enum CompileTarget { TARGET_EFFECT = 0, TARGET_ARB = 1, TARGET_SOFTWARE = 2 };

enum ShaderParamType { PARAM_NONE = 0, PARAM_MATRIX = 1, PARAM_VECTOR = 2, PARAM_DWORD = 3 };

// Instructions of the effect and ARB texts, in the order of their pair table.
enum ShaderOpcode {
    OP_MUL, OP_DP3, OP_DP4, OP_RSQ, OP_RCP, OP_ADD, OP_SUB, OP_MAX, OP_MIN,
    OP_MOV, OP_SGE, OP_EXP, OP_LOG, OP_EXPP, OP_MAD, OP_SLT, OP_LIT,
};
extern const char* const OPCODE_PAIR_TABLE[17][2];

constexpr int SHADER_REGISTERS = 128;
constexpr int SHADER_EFFECT_REGISTERS = 96;  // constants the effect text can load
constexpr int SHADER_TEXTURES = 16;
constexpr int SHADER_PIXEL_CONSTANTS = 8;
constexpr int SHADER_TECHNIQUES = 4;
constexpr int SHADER_PASSES = 4;
constexpr int SHADER_BLOCKS = 9;       // eight vertex blocks and "[SHADER]"
constexpr int SHADER_STATEMENT_LIMIT = 1023;
constexpr int SHADER_IFELSE_REGISTER = 11;

enum ShaderSymbolKind { SYMBOL_CONSTANT = 1, SYMBOL_TEMP = 2, SYMBOL_INPUT = 3, SYMBOL_OUTPUT = 4 };

struct ShaderSymbol {
    int kind;
    std::string register_text;
    std::string name;
};

struct ShaderMacro {
    std::string name;
    std::string parameters;
    std::string body;  // statements, each ended by a line feed
};

struct ShaderNamePair {
    const char* name;
    const char* register_text;
};

class ShaderScriptCompiler {
public:
    CompileTarget target = TARGET_EFFECT;
    int found_register = 0;
    int found_register_count = 0;
    int named_temps = 0;
    int scratch_temp = 0;
    std::vector<std::string> output;

    // ARB back end: per-pass code, fragment and TEMP lines, shared declarations.
    std::vector<std::string> arb_code[SHADER_PASSES];
    std::vector<std::string> arb_fragment[SHADER_PASSES];
    std::vector<std::string> arb_temps[SHADER_PASSES];
    std::vector<std::string> arb_declarations;
    std::vector<std::string> arb_parameters;
    int arb_pass_count = 0;
    // Software back end: one program per pass and its block presence bits.
    std::unique_ptr<SoftwareVertexProgram> software[SHADER_PASSES];
    SoftwareVertexProgram* current_program = nullptr;
    uint32_t software_blocks[SHADER_PASSES] = {};

    int max_temps = 0;
    bool in_macro = false;
    std::string pixel_constant_names[SHADER_PIXEL_CONSTANTS];
    std::string pixel_constant_values[SHADER_PIXEL_CONSTANTS];
    float pixel_constant_floats[SHADER_PIXEL_CONSTANTS][4] = {};
    std::string constant_values[SHADER_REGISTERS];
    float constant_floats[SHADER_REGISTERS][4] = {};
    std::string constant_names[SHADER_REGISTERS];
    int32_t constant_kinds[SHADER_REGISTERS] = {};
    int register_count = 0;
    std::string texture_names[SHADER_TEXTURES];
    int texture_count = 0;
    std::vector<ShaderNamePair> input_names;
    std::vector<ShaderNamePair> output_names;
    std::vector<ShaderSymbol> symbols;
    std::vector<ShaderSymbol> macro_symbols;
    RenderStateBlock render_states[SHADER_TECHNIQUES][SHADER_PASSES];
    RenderStateBlock work_block;
    std::vector<std::string>* current_list = nullptr;
    std::string render_state_error;
    std::vector<ShaderMacro> macros;
    int phase_written = 0;
    bool pixel_mode = false;
    int pixel_instruction_count = 0;
    int pixel_constant_count = 0;
    int saved_scratch_temp = 0;
    bool destination_reused = false;

    // A script past a limit of the compiler, or one it cannot make sense of,
    // is refused: compile returns 0 and the text gets no technique.
    bool refused = false;
    std::string refusal;

    ShaderScriptCompiler();

    void reset();
    // 1 when the script compiled and every render-state block was read.
    int compile(const std::string& script, uint32_t flags);
    std::string fetch_text(int pass);
    void release();

    // Writing (effect text layout).
    void emit(std::vector<std::string>& list, const std::string& line);
    std::string compile_operand(const std::string& operand);
    int alloc_temp();
    int named_temp_count() const { return named_temps; }
    void reset_symbols();
    bool find_constant(const std::string& name);
    bool find_pixel_constant(const std::string& name);
    const ShaderNamePair* find_input_name(const std::string& name) const;
    const ShaderNamePair* find_output_name(const std::string& name) const;
    int set_constant_value(const std::string& name, const std::string& value);
    void declare_pixel_constant(const std::string& name);
    int set_pixel_constant_value(const std::string& name, const std::string& value);
    void add_input_name(const char* name, const char* register_text);
    void add_output_name(const char* name, const char* register_text);
    void map_predefined_names(uint32_t target_bits);
    int is_declared_destination(const std::string& destination);
    void open_pass(int pass);
    void write_render_states(int technique, int pass);
    void write_vertex_shader(int pass, uint32_t flags, uint32_t presence);
    void close_vertex_shader();
    void write_pixel_shader(int pass, uint32_t flags, uint32_t presence);
    void close_pixel_shader();
    void close_pass();

    // Declarations.
    bool declare(const std::string& name, int type, int count = 0);
    void define_macros(const std::string& text);

    // Statements and expressions.
    void compile_block(const std::string& block, std::vector<std::string>& list);
    void declare_target(const std::string& statement);
    void compile_statement(const std::string& statement, std::vector<std::string>& list, int to_result);
    std::string compile_expression(const std::string& expression, const std::string& destination,
                                   std::vector<std::string>& list);
    std::string expand_macro(const ShaderMacro& macro, const std::string& arguments,
                             std::vector<std::string>& list);

    // ARB back end.
    void write_arb_text(int pass);

    // Marks the script refused (the first reason is kept).
    void refuse(const std::string& reason);

private:
    int depth_ = 0;        // expression nesting
    int macro_depth_ = 0;  // macro calls inside macro calls
    bool ifelse_bound_ = false;

    std::string fresh_temp(const std::string& format_like);
    std::string compile_into(const std::string& text, const std::string& destination);
    std::string prepare_fresh(const std::string& text);
    void put(ShaderOpcode op, const std::string& d, const std::string& a, const std::string& b = std::string(),
             const std::string& c = std::string());
    void record(int operation, const std::string& d, const std::string& a, const std::string& b = std::string());
    void line(const std::string& text);
    std::string constant_register(const char* name);
    std::string compile_additive(int op, const std::string& left, const std::string& right, const std::string& d);
    std::string compile_multiplicative(size_t at, const std::string& expression, const std::string& d);
    std::string compile_atom(const std::string& atom, const std::string& d);
    bool compile_builtin(const std::string& atom, const std::string& d, std::string& result);
    std::string builtin_trig(const std::string& name, const std::string& argument, const std::string& d);
    std::string builtin_floor(const std::string& argument, const std::string& d);
    std::string builtin_pixel(const std::string& name, const std::string& argument, const std::string& d);
    void matrix_rows(const std::string& r, const std::string& a, const std::string& m, int rows);
    void declare_from_text(const std::string& keyword, const std::string& text);
    void write_declarations();
    void write_arb_declarations();
    void compile_pass(int technique, int pass, uint32_t vertex_flags, uint32_t flags,
                      const std::string* blocks[SHADER_BLOCKS]);
};

// Reads one code block: statements up to the first one that begins with '['
// (left unread), joined with ';' and rewritten. False when the rewrite refuses.
bool shader_read_block(const std::string& text, size_t& pos, std::string& block, std::string& error);
bool shader_read_macro_block(const std::string& text, size_t& pos, std::string& block, std::string& error);
// Rewrites if(a>b){..}else{..} into selects through "ifelse"; one statement a
// line. A braced branch ends at its first '}', a branch without braces is the
// one statement after the condition or the else. False (with a reason) for a
// condition that is not a>b or a<b (a>=b and a<=b read alike), an unclosed
// condition, and an if or a brace inside a branch.
bool shader_rewrite_if_else(const std::string& statements, std::string& result, std::string& error);
// Splits a matrix operand of the ARB text into the text before a row number
// and the row offset: "m[", "m[" and n for "m[n]", "m[A0.x+" for other indices.
void shader_index_prefix(const std::string& operand, std::string& prefix, int& offset);
// One name assigned in an if/else: its value in each branch, when assigned.
struct ShaderBranchAssignment {
    std::string then_text;
    std::string else_text;
    bool has_then = false;
    bool has_else = false;
    std::string name;
};
// Records one assignment of a branch (1 then, 0 else).
void shader_collect_assignment(const std::string& statement, std::vector<ShaderBranchAssignment>& list, int branch);
