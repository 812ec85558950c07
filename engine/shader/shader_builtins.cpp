// Built-in functions of shader script expressions: single instructions,
// vector helpers, floor, the trigonometric series and the ps.1.4 forms.
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

namespace {

const char* const BUILTIN_NAMES[] = {
    "sample", "mul_x2", "mul_x4", "mul_sat", "mul", "dot_sat", "dotofbx2", "dot", "lerp_sat", "lerp",
    "coord", "rsq", "normalise", "norme", "inv", "rcp", "lit", "log2", "exp2", "abs", "tgt", "floor",
    "atan", "tan", "asin", "sin", "acos", "cos", "interpolation", "normal_interpolation", "max",
    "equation", "plane", "min", "sge", "slt",
};

// X.c when X has no component suffix, else X as written.
std::string component(const std::string& x, char c) {
    return shader_has_suffix(x) ? x : x + "." + c;
}

std::string with_mask(const std::string& d, const char* mask) { return shader_without_suffix(d) + "." + mask; }

bool is_pixel_form(const std::string& name) {
    for (const char* n : {"sample", "mul_x2", "mul_x4", "mul_sat", "mul", "dot_sat", "dotofbx2", "dot", "lerp_sat",
                          "lerp", "coord"})
        if (name == n) return true;
    return false;
}

}  // namespace

bool ShaderScriptCompiler::compile_builtin(const std::string& atom, const std::string& d, std::string& result) {
    if (atom.compare(0, 5, "phase") == 0 && target == TARGET_EFFECT) line("phase");
    std::string name;
    for (const char* n : BUILTIN_NAMES) {
        std::string call = std::string(n) + "(";
        if (atom.compare(0, call.size(), call) == 0) {
            name = n;
            break;
        }
    }
    if (name.empty()) return false;
    std::string argument;
    if (!shader_paren_content(atom, argument) || argument.empty()) {
        refuse("call of " + name + " without its arguments");
        result = d;
        return true;
    }
    if (is_pixel_form(name)) {
        result = builtin_pixel(name, argument, d);
        return true;
    }
    std::vector<std::string> args = shader_split_arguments(argument);
    auto two = [&](std::string& first, std::string& second) {
        size_t comma = argument.find(',');
        if (comma == std::string::npos) {
            refuse("call of " + name + " with too few arguments");
            return false;
        }
        first = argument.substr(0, comma);
        second = argument.substr(comma + 1);
        return true;
    };
    const bool soft = target == TARGET_SOFTWARE;

    if (name == "rsq" || name == "lit" || name == "log2" || name == "exp2" || name == "abs") {
        std::string x = compile_into(argument, d);
        if (name == "rsq") {
            std::string t1 = shader_numbered("r", alloc_temp());
            put(OP_RSQ, t1, component(x, 'w'));
            result = t1;
            return true;
        }
        if (soft) {
            record(name == "lit" ? 24 : name == "log2" ? 21 : name == "exp2" ? 20 : 27, d, x);
        } else if (name == "abs") {
            put(OP_MAX, d, x, shader_apply_modifier(x, 1));
        } else {
            put(name == "lit" ? OP_LIT : name == "log2" ? OP_LOG : OP_EXP, d, x);
        }
        result = d;
        return true;
    }
    if (name == "rcp") {
        std::string x = prepare_fresh(argument);
        put(OP_RCP, d, component(x, 'w'));
        result = d;
        return true;
    }
    if (name == "sge" || name == "slt") {
        std::string a_text, b_text;
        if (!two(a_text, b_text)) return result = d, true;
        bool a_simple = shader_is_simple_operand(a_text) != 0;
        std::string a = compile_into(a_text, d);
        std::string b = !a_simple && !shader_is_simple_operand(b_text) ? prepare_fresh(b_text) : compile_into(b_text, d);
        put(name == "sge" ? OP_SGE : OP_SLT, d, a, b);
        result = d;
        return true;
    }
    if (name == "max" || name == "min" || name == "tgt" || name == "equation" || name == "plane") {
        std::string a_text, b_text;
        if (!two(a_text, b_text)) return result = d, true;
        std::string a, b, r = d;
        auto shared = [&](const std::string& text, std::string& out) {
            if (shader_is_simple_operand(text)) {
                out = compile_operand(text);
                return;
            }
            r = shader_numbered("r", alloc_temp());
            out = compile_expression(text, r, *current_list);
        };
        if (shader_is_simple_operand(a_text)) {
            shared(b_text, b);
            shared(a_text, a);
        } else {
            shared(a_text, a);
            shared(b_text, b);
        }
        if (name == "max" || name == "min") {
            put(name == "max" ? OP_MAX : OP_MIN, r, a, b);
        } else if (name == "tgt") {
            std::string t1 = shader_numbered("r", alloc_temp());
            if (soft) record(22, r, a, b);
            else {
                put(OP_DP3, t1, a, b);
                put(OP_MAD, r, "-" + t1, b, a);
            }
        } else if (name == "equation") {
            // The result must not overwrite the normal before the mov reads it.
            r = shader_without_suffix(d) == shader_without_suffix(a) ? shader_numbered("r", alloc_temp()) : d;
            if (soft) record(26, r, a, b);
            else {
                put(OP_DP3, r, a, shader_apply_modifier(b, 1));
                put(OP_MOV, with_mask(r, "xyz"), a);
            }
        } else {
            std::string t1 = shader_numbered("r", alloc_temp());
            if (soft) record(25, r, a, b);
            else {
                put(OP_MOV, t1, a);
                put(OP_MOV, t1 + ".w", constant_register("trigo_cst") + ".z");
                put(OP_DP4, r, t1, b);
            }
        }
        result = r;
        return true;
    }
    if (name == "normalise" || name == "norme" || name == "inv") {
        std::string x = prepare_fresh(argument);
        std::string t1 = shader_numbered("r", alloc_temp());
        put(OP_DP3, t1, x, x);
        if (name == "inv") {
            put(OP_RSQ, d, t1 + ".w");
        } else {
            put(OP_RSQ, t1, t1 + ".w");
            if (name == "normalise") put(OP_MUL, d, x, t1);
            else put(OP_RCP, d, t1 + ".w");
        }
        result = d;
        return true;
    }
    if (name == "interpolation" || name == "normal_interpolation") {
        if (args.size() < 5) {
            refuse("call of " + name + " with too few arguments");
            return result = d, true;
        }
        std::string t1 = shader_numbered("r", alloc_temp());
        std::string p0 = compile_operand(args[0]), p1 = compile_operand(args[1]);
        std::string w0 = compile_operand(args[2]), w1 = compile_operand(args[3]);
        std::string rest = args[4];
        for (size_t i = 5; i < args.size(); i++) rest += "," + args[i];
        std::string m = compile_operand(rest);
        bool normal = name == "normal_interpolation";
        std::string t = normal ? t1 + ".xyz" : t1;
        if (soft) {
            record(3, t, p0, w0);
            record(3, d, p1, w1);
            record(1, t, t, d);
            record(normal ? 9 : 8, d, t1, m);
        } else {
            put(OP_MUL, t, p0, w0);
            put(OP_MAD, t, p1, w1, t1);
            if (target == TARGET_ARB) matrix_rows(d, t1, m, normal ? 3 : 4);
            else {
                line(std::string(normal ? "m3x3 " : "m4x4 ") + d + "," + t1 + "," + m);
                if (normal) put(OP_MOV, with_mask(d, "w"), constant_register("trigo_cst") + ".x");
            }
        }
        result = d;
        return true;
    }
    if (name == "floor") {
        result = builtin_floor(argument, d);
        return true;
    }
    result = builtin_trig(name, argument, d);
    return true;
}

std::string ShaderScriptCompiler::builtin_floor(const std::string& argument, const std::string& d) {
    std::string x = compile_into(argument, d);
    std::string t1 = shader_numbered("r", alloc_temp());
    if (target == TARGET_SOFTWARE) {
        record(23, d, x);
        return d;
    }
    bool x_suffix = shader_has_suffix(x);
    bool d_suffix = shader_has_suffix(d);
    if (x_suffix && d_suffix) {
        put(OP_EXPP, t1 + ".y", x);
        put(OP_ADD, d, "-" + t1 + ".y", x);
    } else if (x_suffix) {
        put(OP_EXPP, t1 + ".y", x);
        put(OP_ADD, d + ".x", "-" + t1 + ".y", x);
        put(OP_MOV, d + ".yzw", d + ".x");
    } else {
        // One component at a time: all four, or those of the write mask.
        std::string mask = d_suffix ? d.substr(d.rfind('.') + 1) : "xyzw";
        std::string base = shader_without_suffix(d);
        for (char c : std::string("xyzw")) {
            if (mask.find(c) == std::string::npos) continue;
            put(OP_EXPP, t1 + ".y", x + "." + c);
            put(OP_ADD, base + "." + c, "-" + t1 + ".y", x + "." + c);
        }
    }
    return d;
}

std::string ShaderScriptCompiler::builtin_trig(const std::string& name, const std::string& argument,
                                               const std::string& d) {
    std::string x = compile_into(argument, d);
    if (target == TARGET_SOFTWARE) {
        int code = name == "sin" ? 14 : name == "cos" ? 15 : name == "tan" ? 16 : name == "asin" ? 17
                 : name == "acos" ? 18 : 19;
        record(code, d, x);
        return d;
    }
    std::string xx = component(x, 'x');
    std::string k = constant_register("trigo_mod"), c0 = constant_register("trigo_cst");
    std::string c2 = constant_register("trigo_cst2"), c3 = constant_register("trigo_cst3");
    std::string c4 = constant_register("trigo_cst4");
    bool d_suffix = shader_has_suffix(d);
    // The last step writes x and broadcasts it, or writes the masked destination.
    auto finish = [&](ShaderOpcode op, const std::string& a, const std::string& b, const std::string& c) {
        if (d_suffix) {
            put(op, d, a, b, c);
            return;
        }
        put(op, d + ".x", a, b, c);
        put(OP_MOV, d + ".yzw", d + ".x");
    };
    std::string t1 = shader_numbered("r", alloc_temp());
    if (name == "sin" || name == "cos") {
        std::string t2 = shader_numbered("r", alloc_temp());
        put(OP_ADD, t2 + ".x", xx, name == "sin" ? k + ".x" : k + ".w");
        put(OP_MUL, t2 + ".x", t2 + ".x", k + ".y");
        put(OP_EXPP, t1 + ".y", t2 + ".x");
        put(OP_MAD, t2 + ".w", t1 + ".y", k + ".z", "-" + k + ".x");
        put(OP_SGE, t2 + ".x", t2 + ".w", c0 + ".x");
        put(OP_ADD, t1 + ".y", c0 + ".z", "-" + t2 + ".x");
        put(OP_MUL, t1 + ".x", t2 + ".w", t2 + ".x");
        put(OP_MAD, t1 + ".x", "-" + t2 + ".w", t1 + ".y", t1 + ".x");
        put(OP_SGE, t1 + ".y", t1 + ".x", c0 + ".y");
        put(OP_ADD, t1 + ".z", c0 + ".w", "-" + t1 + ".x");
        put(OP_ADD, t1 + ".w", c0 + ".z", "-" + t1 + ".y");
        put(OP_MUL, t2 + ".y", t1 + ".x", t1 + ".w");
        put(OP_MAD, t2 + ".y", t1 + ".z", t1 + ".y", t2 + ".y");
        put(OP_SLT, t2 + ".z", t2 + ".w", c0 + ".x");
        put(OP_ADD, t2 + ".x", t2 + ".x", "-" + t2 + ".z");
        put(OP_MUL, t1 + ".x", t2 + ".y", t2 + ".y");
        put(OP_MUL, t1 + ".y", t1 + ".x", t2 + ".y");
        put(OP_MUL, t1 + ".z", t1 + ".x", t1 + ".y");
        put(OP_MAD, t1 + ".x", "-" + t1 + ".y", c2 + ".x", t2 + ".y");
        put(OP_MAD, t1 + ".x", t1 + ".z", c2 + ".y", t1 + ".x");
        finish(OP_MUL, t2 + ".x", t1 + ".x", "");
        return d;
    }
    if (name == "tan") {
        put(OP_ADD, t1 + ".x", xx, k + ".x");
        put(OP_MUL, t1 + ".x", t1 + ".x", k + ".y");
        put(OP_EXPP, t1 + ".y", t1 + ".x");
        put(OP_MAD, t1 + ".x", t1 + ".y", k + ".z", "-" + k + ".x");
    } else {
        put(OP_MOV, t1 + ".x", xx);
    }
    put(OP_MUL, t1 + ".y", t1 + ".x", t1 + ".x");
    put(OP_MUL, t1 + ".z", t1 + ".y", t1 + ".x");
    put(OP_MUL, t1 + ".w", t1 + ".z", t1 + ".y");
    put(OP_MUL, t1 + ".y", t1 + ".w", t1 + ".y");
    if (name == "tan") {
        put(OP_MAD, t1 + ".x", c3 + ".x", t1 + ".z", t1 + ".x");
        put(OP_MAD, t1 + ".x", c3 + ".y", t1 + ".w", t1 + ".x");
        finish(OP_MAD, c3 + ".z", t1 + ".y", t1 + ".x");
        return d;
    }
    std::string s = name == "atan" ? c4 : c2;
    put(OP_MAD, t1 + ".x", s + ".x", t1 + ".z", t1 + ".x");
    put(OP_MAD, t1 + ".x", s + ".y", t1 + ".w", t1 + ".x");
    if (name == "atan") {
        finish(OP_MAD, c4 + ".z", t1 + ".y", t1 + ".x");
    } else if (name == "asin") {
        // Only x of an unmasked destination is written.
        put(OP_MAD, d_suffix ? d : d + ".x", c2 + ".z", t1 + ".y", t1 + ".x");
    } else {
        put(OP_MAD, t1 + ".x", c2 + ".z", t1 + ".y", t1 + ".x");
        put(OP_ADD, d_suffix ? d : d + ".x", c0 + ".y", "-" + t1 + ".x");
    }
    return d;
}

std::string ShaderScriptCompiler::builtin_pixel(const std::string& name, const std::string& argument,
                                                const std::string& d) {
    const bool effect = target == TARGET_EFFECT;
    if (name == "coord") {
        std::string x = compile_operand(argument);
        if (effect) line((shader_has_suffix(d) ? "texcrd " + d : "texcrd " + d + ".rgb") + "," + x);
        else line("MOV " + d + "," + x);
        return d;
    }
    std::vector<std::string> args = shader_split_arguments(argument);
    bool three = name == "lerp" || name == "lerp_sat";
    if (args.size() < (three ? 3u : 2u)) {
        refuse("call of " + name + " with too few arguments");
        return d;
    }
    // Text after the last comma the function expects stays in its last argument.
    size_t last = three ? 2 : 1;
    for (size_t i = last + 1; i < args.size(); i++) args[last] += "," + args[i];
    args.resize(last + 1);
    if (name == "sample") {
        if (args[0].size() != 1 || args[0][0] < '0' || args[0][0] > '5') {
            refuse("sample of a stage outside 0 to 5");
            return d;
        }
        int stage = args[0][0] - '0';
        std::string uv = prepare_fresh(args[1]);
        if (!effect) {
            line("TEX " + d + "," + uv + shader_numbered(",texture[", stage) + "],2D");
            return d;
        }
        std::string r = shader_numbered("r", stage);
        if (uv.compare(0, 1, "r") == 0 && !phase_written) {
            line("phase");
            phase_written = 1;
        }
        line("texld " + r + "," + uv);
        return r;
    }
    std::string a = prepare_fresh(args[0]);
    std::string b = prepare_fresh(args[1]);
    std::string c = three ? prepare_fresh(args[2]) : std::string();
    if (name == "dotofbx2") {
        line("dp3 " + d + "," + a + "_bx2," + b + "_bx2");
        return d;
    }
    if (!effect && (name == "mul_x2" || name == "mul_x4")) {
        line("ADD " + a + "," + a + "," + a);
        if (name == "mul_x4") line("ADD " + a + "," + a + "," + a);
        line("MUL " + d + "," + a + "," + b);
        return d;
    }
    std::string op = name == "dot_sat" ? "dp3_sat" : name == "dot" ? "dp3" : name == "lerp" ? "lrp"
                   : name == "lerp_sat" ? "lrp_sat" : name;
    if (!effect) {
        for (char& ch : op)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    line(op + " " + d + "," + a + "," + b + (three ? "," + c : ""));
    return d;
}
