#include "platform/d3dx9/shader_ps14.h"

#include "platform/d3dx9/shader_glsl_common.h"

#include <map>

namespace {

struct PsOpcode {
    const char* name;
    int sources;
};

const PsOpcode PS_OPCODES[] = {
    {"mov", 1}, {"add", 2}, {"sub", 2}, {"mul", 2}, {"mad", 3}, {"dp3", 2},
    {"dp4", 2}, {"lrp", 3}, {"cnd", 3}, {"cmp", 3}, {"texld", 1}, {"texcrd", 1},
};

struct PsModifier {
    const char* name;
    float scale;
};

const PsModifier SCALES[] = {{"x2", 2.0f}, {"x4", 4.0f}, {"x8", 8.0f}, {"d2", 0.5f}, {"d4", 0.25f}, {"d8", 0.125f}};

struct PsState {
    std::map<int, std::string> defs;
    bool second_phase = false;
};

bool read_base(const AsmOperand& op, const PsState& st, std::string* base, std::string* why)
{
    const int n = op.index;
    switch (op.reg) {
    case AsmRegister::Temp:
        if (n >= PS14_TEMP_COUNT) {
            *why = "temporary register r" + std::to_string(n) + " out of range (ps.1.4 has r0..r5)";
            return false;
        }
        *base = 'r' + std::to_string(n);
        return true;
    case AsmRegister::Texture:
        if (n >= PS14_TEXCOORD_COUNT) {
            *why = "texture coordinate register t" + std::to_string(n) + " out of range (ps.1.4 has t0..t5)";
            return false;
        }
        *base = "oT" + std::to_string(n);
        return true;
    case AsmRegister::Input:
        if (n >= 2) {
            *why = "colour register v" + std::to_string(n) + " out of range (ps.1.4 has v0, v1)";
            return false;
        }
        *base = "oD" + std::to_string(n);
        return true;
    case AsmRegister::Const:
        if (op.relative || n >= PS14_CONST_COUNT) {
            *why = "constant register '" + op.name + "' out of range (ps.1.4 has c0..c7)";
            return false;
        }
        *base = st.defs.count(n) ? st.defs.at(n) : "cp[" + std::to_string(n) + "]";
        return true;
    default:
        *why = "register '" + op.name + "' cannot be read in ps.1.4";
        return false;
    }
}

const PsOpcode* find_ps_opcode(const std::string& name)
{
    for (const PsOpcode& op : PS_OPCODES) {
        if (name == op.name)
            return &op;
    }
    return nullptr;
}

bool translate_instruction(const AsmInstruction& ins, PsState& st, std::string& code, std::string* why)
{
    const std::string& n = ins.opcode;
    if (n == "phase") {
        if (st.second_phase || !ins.operands.empty()) {
            *why = "only one phase marker is allowed";
            return false;
        }
        st.second_phase = true;
        return true;
    }
    if (n == "texkill") {
        std::string base;
        if (ins.operands.size() != 1 || !read_base(ins.operands[0], st, &base, why)) {
            if (why->empty())
                *why = "texkill takes one register";
            return false;
        }
        code += "    if (any(lessThan(" + base + ".xyz, vec3(0.0)))) discard;\n";
        return true;
    }
    const PsOpcode* op = find_ps_opcode(n);
    if (!op) {
        *why = "instruction '" + n + "' is not valid in ps.1.4";
        return false;
    }
    if (static_cast<int>(ins.operands.size()) != op->sources + 1) {
        *why = "'" + n + "' takes " + std::to_string(op->sources + 1) + " operands";
        return false;
    }
    float scale = 1.0f;
    bool saturate = false;
    for (const std::string& m : ins.modifiers) {
        bool known = false;
        if (m == "sat") {
            saturate = true;
            known = true;
        }
        for (const PsModifier& s : SCALES) {
            if (m == s.name) {
                scale = s.scale;
                known = true;
            }
        }
        if (!known || ((n == "texld" || n == "texcrd") && !ins.modifiers.empty())) {
            *why = "instruction modifier '_" + m + "' is not valid on '" + n + "'";
            return false;
        }
    }
    const AsmOperand& d = ins.operands[0];
    if (d.reg != AsmRegister::Temp || d.index >= PS14_TEMP_COUNT) {
        *why = "register '" + d.name + "' cannot be written in ps.1.4 (r0..r5 only)";
        return false;
    }
    const std::string dst = 'r' + std::to_string(d.index);
    std::string s[3];
    for (int i = 0; i < op->sources; ++i) {
        std::string base;
        if (!read_base(ins.operands[i + 1], st, &base, why))
            return false;
        s[i] = glsl_source(ins.operands[i + 1], base);
    }
    std::string e;
    if (n == "texld" || n == "texcrd") {
        const AsmOperand& src = ins.operands[1];
        const bool from_temp = src.reg == AsmRegister::Temp;
        if (src.reg != AsmRegister::Texture && !(from_temp && st.second_phase && n == "texld")) {
            *why = "'" + n + "' reads a texture coordinate register" +
                   std::string(st.second_phase ? " or, in the second phase, a temporary" : "");
            return false;
        }
        if (src.negate || src.complement || src.bias_x2) {
            *why = "source modifier on '" + n + "'";
            return false;
        }
        // texld rN samples stage N.
        e = n == "texld" ? "texture(s" + std::to_string(d.index) + ", (" + s[0] + ").xy)"
                         : "vec4((" + s[0] + ").xyz, 1.0)";
    } else if (n == "mov")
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
        e = "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))";
    else if (n == "dp4")
        e = "vec4(dot(" + s[0] + ", " + s[1] + "))";
    else if (n == "lrp")
        e = "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")";
    else if (n == "cnd")
        e = "mix(" + s[2] + ", " + s[1] + ", greaterThan(" + s[0] + ", vec4(0.5)))";
    else // cmp
        e = "mix(" + s[2] + ", " + s[1] + ", greaterThanEqual(" + s[0] + ", vec4(0.0)))";
    code += glsl_assign(dst, d.mask, e, scale, saturate);
    return true;
}

} // namespace

bool ps14_translate(const AsmProgram& program, std::string* body, std::string* error)
{
    const int first_line = program.instructions.empty() ? 0 : program.instructions[0].line;
    if (program.version != "ps.1.4" && program.version != "ps_1_4") {
        *error = asm_error_at(first_line, "expected ps.1.4, found '" + program.version + "'");
        return false;
    }
    PsState st;
    std::string code;
    for (const AsmInstruction& ins : program.instructions) {
        std::string why;
        bool ok = true;
        if (!glsl_common_line(ins, PS14_CONST_COUNT, st.defs, &ok, &why))
            ok = translate_instruction(ins, st, code, &why);
        if (!ok) {
            *error = asm_error_at(ins.line, why);
            return false;
        }
    }
    std::string out = "void main()\n{\n";
    for (int r = 0; r < PS14_TEMP_COUNT; ++r)
        out += "    vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
    out += code;
    out += "    d3d_write_color(r0);\n}\n";
    *body = out;
    return true;
}
