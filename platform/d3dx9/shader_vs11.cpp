#include "platform/d3dx9/shader_vs11.h"

#include "platform/d3dx9/shader_glsl_common.h"

#include <cctype>
#include <cstring>
#include <map>

namespace {

struct VsOpcode {
    const char* name;
    int sources;
};

const VsOpcode VS_OPCODES[] = {
    {"mov", 1},  {"add", 2},  {"sub", 2},  {"mul", 2},  {"mad", 3},  {"dp3", 2},  {"dp4", 2},
    {"rcp", 1},  {"rsq", 1},  {"min", 2},  {"max", 2},  {"sge", 2},  {"slt", 2},  {"exp", 1},
    {"log", 1},  {"expp", 1}, {"logp", 1}, {"lit", 1},  {"dst", 2},  {"frc", 1},  {"m4x4", 2},
    {"m4x3", 2}, {"m3x4", 2}, {"m3x3", 2}, {"m3x2", 2},
};

// Declaration usage names with their Direct3D usage values.
struct UsageName {
    const char* name;
    unsigned char usage;
};

const UsageName USAGES[] = {
    {"position", 0}, {"blendweight", 1}, {"blendindices", 2}, {"normal", 3},    {"psize", 4},
    {"texcoord", 5}, {"tangent", 6},     {"binormal", 7},     {"tessfactor", 8}, {"positiont", 9},
    {"color", 10},   {"fog", 11},        {"depth", 12},       {"sample", 13},
};

// Inputs read without a dcl line (effects whose decl block binds by register):
// the fixed register meanings of the older vertex shader model.
const GlslVertexInput DEFAULT_INPUTS[] = {
    {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {3, 1, 4}, {10, 0, 5}, {10, 1, 6}, {5, 0, 7}, {5, 1, 8}, {5, 2, 9},
    {5, 3, 10}, {5, 4, 11}, {5, 5, 12}, {5, 6, 13}, {5, 7, 14},
};

const char VS_HELPERS[] =
    "vec4 d3d_crel(int i) { return (i >= 0 && i < 96) ? c[i] : vec4(0.0); }\n"
    "float d3d_rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? uintBitsToFloat(0x7f800000u) : 1.0 / x); }\n"
    "float d3d_rsq(float x) { float a = abs(x); return a == 1.0 ? 1.0 : (a == 0.0 ? uintBitsToFloat(0x7f800000u) "
    ": inversesqrt(a)); }\n"
    "float d3d_log(float x) { float a = abs(x); return a == 0.0 ? uintBitsToFloat(0xff800000u) : log2(a); }\n"
    "vec4 d3d_expp(float x) { float f = floor(x); return vec4(exp2(f), x - f, exp2(x), 1.0); }\n"
    "vec4 d3d_logp(float x) { float a = abs(x); if (a == 0.0) return vec4(uintBitsToFloat(0xff800000u), 1.0, "
    "uintBitsToFloat(0xff800000u), 1.0);\n"
    "    float e = floor(log2(a)); return vec4(e, a / exp2(e), log2(a), 1.0); }\n"
    "vec4 d3d_lit(vec4 s) { float p = clamp(s.w, -127.9961, 127.9961); vec4 d = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "    if (s.x > 0.0) { d.y = s.x; if (s.y > 0.0) d.z = pow(s.y, p); } return d; }\n";

struct VsState {
    std::map<int, std::string> defs; // constant register -> literal
    bool input_declared[VS11_INPUT_COUNT] = {};
    bool input_used[VS11_INPUT_COUNT] = {};
    bool pos_written = false;
    std::vector<GlslVertexInput> inputs;
};

std::string reg_text(int n, const char* prefix)
{
    return prefix + std::to_string(n);
}

bool read_base(const AsmOperand& op, int offset, VsState& st, std::string* base, std::string* why)
{
    const int n = op.index + offset;
    switch (op.reg) {
    case AsmRegister::Temp:
        if (n >= VS11_TEMP_COUNT) {
            *why = "temporary register r" + std::to_string(n) + " out of range (vs.1.1 has r0..r11)";
            return false;
        }
        *base = reg_text(n, "r");
        return true;
    case AsmRegister::Input:
        if (n >= VS11_INPUT_COUNT) {
            *why = "input register v" + std::to_string(n) + " out of range";
            return false;
        }
        st.input_used[n] = true;
        *base = reg_text(n, "v");
        return true;
    case AsmRegister::Const:
        if (op.relative) {
            *base = "d3d_crel(a0 + " + std::to_string(n) + ")";
            return true;
        }
        if (n >= VS11_CONST_COUNT) {
            *why = "constant register c" + std::to_string(n) + " out of range (vs.1.1 effects use c0..c95)";
            return false;
        }
        *base = st.defs.count(n) ? reg_text(n, "k") : "c[" + std::to_string(n) + "]";
        return true;
    case AsmRegister::OutPos:
        *base = "o_Pos";
        return true;
    case AsmRegister::OutColor:
        if (n >= 2)
            break;
        *base = reg_text(n, "o_D");
        return true;
    case AsmRegister::OutTex:
        if (n >= 8)
            break;
        *base = reg_text(n, "o_T");
        return true;
    default:
        break;
    }
    *why = "register '" + op.name + "' cannot be read in vs.1.1";
    return false;
}

bool write_base(const AsmOperand& op, VsState& st, std::string* base, std::string* why)
{
    switch (op.reg) {
    case AsmRegister::Temp:
    case AsmRegister::OutColor:
    case AsmRegister::OutTex:
        return read_base(op, 0, st, base, why);
    case AsmRegister::OutPos:
        st.pos_written = true;
        *base = "o_Pos";
        return true;
    default:
        *why = "register '" + op.name + "' cannot be written in vs.1.1";
        return false;
    }
}

bool declare_input(const AsmInstruction& ins, VsState& st, std::string* why)
{
    std::string usage = ins.dcl_usage;
    int index = 0;
    size_t d = usage.size();
    while (d > 0 && std::isdigit(static_cast<unsigned char>(usage[d - 1])))
        --d;
    if (d < usage.size()) {
        if (usage.size() - d > 2) {
            *why = "bad usage index in dcl_" + usage;
            return false;
        }
        index = std::stoi(usage.substr(d));
        usage.resize(d);
    }
    const UsageName* found = nullptr;
    for (const UsageName& u : USAGES) {
        if (usage == u.name)
            found = &u;
    }
    if (!found) {
        *why = "unknown declaration usage 'dcl_" + ins.dcl_usage + "'";
        return false;
    }
    if (ins.operands.size() != 1 || ins.operands[0].reg != AsmRegister::Input ||
        ins.operands[0].index >= VS11_INPUT_COUNT) {
        *why = "dcl_" + ins.dcl_usage + " must name one input register v0..v15";
        return false;
    }
    const int reg = ins.operands[0].index;
    if (st.input_declared[reg]) {
        *why = "input register v" + std::to_string(reg) + " declared twice";
        return false;
    }
    st.input_declared[reg] = true;
    st.inputs.push_back({found->usage, static_cast<unsigned char>(index), static_cast<unsigned char>(reg)});
    return true;
}

const VsOpcode* find_vs_opcode(const std::string& name)
{
    for (const VsOpcode& op : VS_OPCODES) {
        if (name == op.name)
            return &op;
    }
    return nullptr;
}

// The rows of a matrix instruction's second source: registers index..index+rows-1.
bool matrix_rows(const AsmOperand& m, int rows, VsState& st, std::string out[4], std::string* why)
{
    for (int i = 0; i < rows; ++i) {
        if (!read_base(m, i, st, &out[i], why))
            return false;
    }
    return true;
}

bool translate_instruction(const AsmInstruction& ins, VsState& st, std::string& code, std::string* why)
{
    if (!ins.modifiers.empty()) {
        *why = "instruction modifier '_" + ins.modifiers[0] + "' is not valid in vs.1.1";
        return false;
    }
    const VsOpcode* op = find_vs_opcode(ins.opcode);
    if (!op) {
        *why = "instruction '" + ins.opcode + "' is not valid in vs.1.1";
        return false;
    }
    if (static_cast<int>(ins.operands.size()) != op->sources + 1) {
        *why = "'" + ins.opcode + "' takes " + std::to_string(op->sources + 1) + " operands";
        return false;
    }
    const AsmOperand& d = ins.operands[0];
    std::string s[3], sc[3], base[3];
    for (int i = 0; i < op->sources; ++i) {
        const AsmOperand& src = ins.operands[i + 1];
        if (src.complement) {
            *why = "source modifier '1-' is not valid in vs.1.1";
            return false;
        }
        if (src.bias_x2) {
            *why = "source modifier '_bx2' is not valid in vs.1.1";
            return false;
        }
        if (!read_base(src, 0, st, &base[i], why))
            return false;
        s[i] = glsl_source(src, base[i]);
        sc[i] = glsl_scalar(src, base[i]);
    }
    const std::string& n = ins.opcode;
    if (d.reg == AsmRegister::Address) {
        if (n != "mov" || d.index != 0 || d.mask != 0x1) {
            *why = "a0.x can only be written by mov";
            return false;
        }
        const AsmOperand& src = ins.operands[1];
        code += "    a0 = int(floor(" + glsl_source(src, base[0]) + ".x + 0.5));\n";
        return true;
    }
    std::string dst;
    if (!write_base(d, st, &dst, why))
        return false;
    unsigned char mask = d.mask;
    std::string e;
    if (n == "mov")
        e = s[0];
    else if (n == "add")
        e = s[0] + " + " + s[1];
    else if (n == "sub")
        e = s[0] + " - " + s[1];
    else if (n == "mul")
        e = s[0] + " * " + s[1];
    else if (n == "mad")
        e = s[0] + " * " + s[1] + " + " + s[2];
    else if (n == "dp3")
        e = "vec4(dot(" + s[0] + ".xyz, " + s[1] + ".xyz))";
    else if (n == "dp4")
        e = "vec4(dot(" + s[0] + ", " + s[1] + "))";
    else if (n == "rcp")
        e = "vec4(d3d_rcp(" + sc[0] + "))";
    else if (n == "rsq")
        e = "vec4(d3d_rsq(" + sc[0] + "))";
    else if (n == "exp")
        e = "vec4(exp2(" + sc[0] + "))";
    else if (n == "log")
        e = "vec4(d3d_log(" + sc[0] + "))";
    else if (n == "expp")
        e = "d3d_expp(" + sc[0] + ")";
    else if (n == "logp")
        e = "d3d_logp(" + sc[0] + ")";
    else if (n == "lit")
        e = "d3d_lit(" + s[0] + ")";
    else if (n == "min" || n == "max")
        e = n + "(" + s[0] + ", " + s[1] + ")";
    else if (n == "sge")
        e = "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
    else if (n == "slt")
        e = "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
    else if (n == "dst")
        e = "vec4(1.0, " + s[0] + ".y * " + s[1] + ".y, " + s[0] + ".z, " + s[1] + ".w)";
    else if (n == "frc")
        e = s[0] + " - floor(" + s[0] + ")";
    else {
        // mAxB: B dot products of the first source (A components) with registers src1..src1+B-1.
        const int width = n[1] - '0';
        const int rows = n[3] - '0';
        std::string row[4];
        if (!matrix_rows(ins.operands[2], rows, st, row, why))
            return false;
        const std::string a = width == 4 ? s[0] : s[0] + ".xyz";
        e = "vec4(";
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                e += ", ";
            e += i < rows ? "dot(" + a + ", " + row[i] + (width == 4 ? "" : ".xyz") + ")" : "0.0";
        }
        e += ")";
        mask = static_cast<unsigned char>(mask & ((1 << rows) - 1));
        if (mask == 0) {
            *why = "write mask selects no component of '" + n + "'";
            return false;
        }
    }
    code += glsl_assign(dst, mask, e, 1.0f, false);
    return true;
}

} // namespace

bool vs11_stream_input(int reg, int stream, GlslVertexInput* input)
{
    if (stream == 1 && reg == 1) {
        *input = {0, 1, 1}; // the second position
        return true;
    }
    if (reg < 0 || reg >= static_cast<int>(sizeof DEFAULT_INPUTS / sizeof DEFAULT_INPUTS[0]))
        return false;
    *input = DEFAULT_INPUTS[reg];
    return true;
}

bool vs11_translate(const AsmProgram& program, VertexShaderGlsl* out, std::string* error,
                    const std::vector<GlslVertexInput>& stream_inputs)
{
    const int first_line = program.instructions.empty() ? 0 : program.instructions[0].line;
    if (program.version != "vs.1.1" && program.version != "vs_1_1") {
        *error = asm_error_at(first_line, "expected vs.1.1, found '" + program.version + "'");
        return false;
    }
    VsState st;
    std::string code, defs;
    std::string why;
    for (const AsmInstruction& ins : program.instructions) {
        bool ok = true;
        if (ins.opcode == "dcl") {
            ok = declare_input(ins, st, &why);
        } else if (!glsl_common_line(ins, VS11_CONST_COUNT, st.defs, &ok, &why)) {
            ok = translate_instruction(ins, st, code, &why);
        }
        if (!ok) {
            *error = asm_error_at(ins.line, why);
            return false;
        }
    }
    if (!st.pos_written) {
        *error = asm_error_at(first_line, "vertex shader never writes oPos");
        return false;
    }
    out->inputs = st.inputs;
    for (int r = 0; r < VS11_INPUT_COUNT; ++r) {
        if (st.input_used[r] && !st.input_declared[r]) {
            GlslVertexInput input;
            bool known = vs11_stream_input(r, 0, &input);
            for (const GlslVertexInput& listed : stream_inputs) {
                if (listed.reg == r) {
                    input = listed;
                    known = true;
                }
            }
            if (!known) {
                *error = asm_error_at(first_line, "input register v" + std::to_string(r) + " is never declared");
                return false;
            }
            out->inputs.push_back(input);
        }
    }
    std::string body;
    for (const GlslVertexInput& in : out->inputs)
        body += "layout(location = " + std::to_string(in.reg) + ") in vec4 v" + std::to_string(in.reg) + ";\n";
    body += VS_HELPERS;
    body += "void main()\n{\n";
    for (int r = 0; r < VS11_TEMP_COUNT; ++r)
        body += "    vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
    body += "    vec4 o_Pos = vec4(0.0);\n    vec4 o_D0 = vec4(0.0);\n    vec4 o_D1 = vec4(0.0);\n";
    for (int t = 0; t < 8; ++t)
        body += "    vec4 o_T" + std::to_string(t) + " = vec4(0.0);\n";
    body += "    int a0 = 0;\n";
    for (const auto& [reg, value] : st.defs)
        body += "    const vec4 k" + std::to_string(reg) + " = " + value + ";\n";
    body += code;
    body += "    oD0 = clamp(o_D0, 0.0, 1.0);\n    oD1 = clamp(o_D1, 0.0, 1.0);\n";
    for (int t = 0; t < 8; ++t)
        body += "    oT" + std::to_string(t) + " = o_T" + std::to_string(t) + ";\n";
    body += "    d3d_set_position(o_Pos);\n}\n";
    out->body = body;
    return true;
}
