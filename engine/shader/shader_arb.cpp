// The "!!ARBvp1.0" back end: parameter lines and the program text of a pass.
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

void shader_index_prefix(const std::string& operand, std::string& prefix, int& offset) {
    offset = 0;
    size_t open = operand.find('[');
    if (open == std::string::npos) {
        prefix = operand + "[";
        return;
    }
    std::string inside;
    if (shader_bracket_content(operand, inside) && !inside.empty() && inside.size() <= 3 && shader_is_number(inside)) {
        prefix = operand.substr(0, open + 1);
        offset = std::stoi(inside);
        return;
    }
    prefix = operand.substr(0, open) + "[A0.x+";
}

void ShaderScriptCompiler::matrix_rows(const std::string& r, const std::string& a, const std::string& m, int rows) {
    // The ARB text has no matrix instructions: one dot product per row.
    std::string prefix;
    int offset = 0;
    shader_index_prefix(m, prefix, offset);
    static const char COMPONENTS[] = "xyzw";
    for (int row = 0; row < rows; row++)
        line(std::string(rows == 4 ? "DP4 " : "DP3 ") + r + "." + COMPONENTS[row] + "," + a + "," + prefix +
             std::to_string(offset + row) + "]");
    if (rows == 3) line("MOV " + r + ".w," + constant_register("trigo_cst") + ".x");
}

void ShaderScriptCompiler::write_arb_declarations() {
    int matrix_counter = 0;
    int env = 0;
    for (int i = 0; i < register_count; i++) {
        if (constant_names[i].empty()) continue;
        const std::string& name = constant_names[i];
        int type = constant_kinds[i] & 0xFFFF;
        int count = constant_kinds[i] >> 16;
        if (type == PARAM_MATRIX && count == 0) {
            arb_declarations.push_back("PARAM " + name + "[4] = { state.matrix.program[" +
                                       std::to_string(matrix_counter++) + "] };");
        } else if (type == PARAM_MATRIX || (type == PARAM_VECTOR && count > 0)) {
            int size = type == PARAM_MATRIX ? 4 * count : count;
            arb_declarations.push_back("PARAM " + name + shader_numbered("[", size) + "] = { program.env[" +
                                       std::to_string(env) + shader_numbered("..", env + size - 1) + "] };");
            env += size;
        } else if (type == PARAM_VECTOR && !constant_values[i].empty()) {
            arb_declarations.push_back("PARAM " + name + " = " + constant_values[i] + ";");
        } else if (type == PARAM_VECTOR) {
            arb_declarations.push_back("PARAM " + name + shader_numbered(" = program.env[", env++) + "];");
        } else if (type == PARAM_DWORD) {
            arb_declarations.push_back("PARAM " + name + ";");
        }
    }
    for (int i = 0; i < pixel_constant_count; i++)
        arb_parameters.push_back("PARAM " + pixel_constant_names[i] + " = " + pixel_constant_values[i] + ";");
}

void ShaderScriptCompiler::write_arb_text(int pass) {
    output.clear();
    output.push_back("!!ARBvp1.0");
    if (pass < 0 || pass >= SHADER_PASSES || pass >= arb_pass_count) {
        output.push_back("END");
        return;
    }
    for (const std::string& l : arb_declarations) output.push_back(l);
    for (const std::string& l : arb_temps[pass]) output.push_back(l);
    for (const std::string& l : arb_code[pass]) output.push_back(l.empty() ? l : l + ";");
    output.push_back("END");
}
