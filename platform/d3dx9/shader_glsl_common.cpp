#include "platform/d3dx9/shader_glsl_common.h"

#include <cmath>
#include <cstdio>

namespace {
const char COMPONENTS[] = "xyzw";
}

std::string glsl_mask_suffix(unsigned char mask)
{
    if (mask == 0xF)
        return "";
    std::string s = ".";
    for (int i = 0; i < 4; ++i) {
        if (mask & (1 << i))
            s += COMPONENTS[i];
    }
    return s;
}

std::string glsl_source(const AsmOperand& op, const std::string& base)
{
    std::string e = base;
    const bool identity = op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 && op.swizzle[3] == 3;
    if (!identity) {
        e += '.';
        for (int i = 0; i < 4; ++i)
            e += COMPONENTS[op.swizzle[i]];
    }
    if (op.bias_x2)
        e = "(2.0 * " + e + " - 1.0)";
    if (op.negate)
        e = "(-" + e + ")";
    if (op.complement)
        e = "(1.0 - " + e + ")";
    return e;
}

std::string glsl_scalar(const AsmOperand& op, const std::string& base)
{
    std::string e = base + "." + COMPONENTS[op.swizzle[3]];
    if (op.bias_x2)
        e = "(2.0 * " + e + " - 1.0)";
    if (op.negate)
        e = "(-" + e + ")";
    if (op.complement)
        e = "(1.0 - " + e + ")";
    return e;
}

std::string glsl_assign(const std::string& dst, unsigned char mask, const std::string& expr, float scale,
                        bool saturate)
{
    std::string e = expr;
    if (scale != 1.0f)
        e = "(" + e + ") * " + glsl_float(scale);
    if (saturate)
        e = "clamp(" + e + ", 0.0, 1.0)";
    const std::string m = glsl_mask_suffix(mask);
    if (m.empty())
        return "    " + dst + " = " + e + ";\n";
    return "    " + dst + m + " = (" + e + ")" + m + ";\n";
}

std::string glsl_float(float v)
{
    if (std::isinf(v))
        return v > 0 ? "uintBitsToFloat(0x7f800000u)" : "uintBitsToFloat(0xff800000u)";
    if (std::isnan(v))
        return "uintBitsToFloat(0x7fc00000u)";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    std::string s = buf;
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

bool glsl_common_line(const AsmInstruction& ins, int constant_count, std::map<int, std::string>& defs, bool* ok,
                      std::string* why)
{
    if (ins.opcode == "def") {
        const AsmOperand& d = ins.operands[0];
        *ok = d.reg == AsmRegister::Const && !d.relative && d.index < constant_count;
        if (!*ok) {
            *why = "def must name a constant register c0..c" + std::to_string(constant_count - 1);
            return true;
        }
        defs[d.index] = "vec4(" + glsl_float(ins.values[0]) + ", " + glsl_float(ins.values[1]) + ", " +
                        glsl_float(ins.values[2]) + ", " + glsl_float(ins.values[3]) + ")";
        return true;
    }
    if (ins.opcode == "nop") {
        *ok = ins.operands.empty() && ins.modifiers.empty();
        if (!*ok) *why = "nop takes no operands";
        return true;
    }
    return false;
}
