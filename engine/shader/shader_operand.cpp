// Operands of script statements turned into registers: modifiers, named
// scalars, swizzles, indices, and the names bound in the current scope.
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

// Named values count from r0 upwards and "ifelse" is always r11: a twelfth
// named value in a scope that selects would share its register with the
// selects, which would overwrite it.
static const char* const IFELSE_TAKEN = "a twelfth named value and \"ifelse\" share r11";

// A name seen for the first time is looked up, given a register and entered in symbols or
// macro_symbols, so a later mention in the same scope yields the same register. The call can also
// emit code, since a computed index is compiled and loaded into the address register, so the point
// at which it is called matters.
std::string ShaderScriptCompiler::compile_operand(const std::string& operand_text) {
    std::string operand = operand_text;
    int modifier = 0;
    if (operand.compare(0, 1, "-") == 0) {
        modifier = 1;
        operand = operand.substr(1);
    } else if (operand.compare(0, 2, "1-") == 0) {
        modifier = 2;
        operand = operand.substr(2);
    }
    // These turn into swizzled names before the split at the dot, so they take the same lookup as
    // other operands.
    if (operand == "SCALAR_HALF") operand = "trigo_cst2.w";
    else if (operand == "SCALAR_ZERO") operand = "trigo_cst.x";
    else if (operand == "SCALAR_ONE") operand = "trigo_cst.z";
    else if (operand == "SCALAR_PI") operand = "trigo_cst.w";

    std::string base = operand;
    std::string suffix;
    // An operand with '[' stays whole here, since its first dot may belong to the index, as in
    // m[i.x].y. Its suffix is cut off after the closing bracket instead.
    if (operand.find('.') != std::string::npos && operand.find('[') == std::string::npos) {
        base = operand.substr(0, operand.find('.'));
        suffix = operand.substr(operand.find('.'));
    }
    bool relative = false;
    int index = -1;
    std::string inside;
    if (base.find('[') != std::string::npos && shader_bracket_content(base, inside)) {
        size_t open = base.find('[');
        // The close that matches the first '['.
        size_t close = open + inside.size() + 1;
        size_t dot = base.find('.', close);
        suffix = dot == std::string::npos ? std::string() : base.substr(dot);
        base = base.substr(0, open);
        // A literal index of up to three digits is folded into the name, so m[3].x looks up m3
        // outside ARB. ARB keeps the base m and adds the index when the result text is built.
        if (!inside.empty() && shader_is_number(inside) && inside.size() <= 3) {
            index = std::stoi(inside);
            if (target != TARGET_ARB) base += inside;
        } else {
            int reg = alloc_temp();
            std::string value = compile_expression(inside, shader_numbered("r", reg), *current_list);
            if (target == TARGET_ARB) line("ARL A0.x," + value);
            else if (target == TARGET_SOFTWARE) record(0, "a0.x", value);
            else line("mov a0.x," + value);
            relative = true;
            if (target != TARGET_ARB) base += "0";
        }
    }
    std::string reg;
    int kind = 0;
    bool found_constant = false;
    auto search = [&](const std::vector<ShaderSymbol>& list) {
        // Searched backwards so that the newest binding wins: a macro's formal hides an outer name
        // spelled the same.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->name == base) {
                reg = it->register_text;
                kind = it->kind;
                return true;
            }
        return false;
    };
    bool found = (in_macro && search(macro_symbols)) || search(symbols);
    if (found) {
        found_constant = kind == SYMBOL_CONSTANT;
        // The returned flag is dropped; the call matters for found_register_count, which the ARB
        // index below multiplies by.
        if (found_constant) find_constant(base);
    } else {
        bool constant = pixel_mode && !in_macro ? find_pixel_constant(base) : find_constant(base);
        if (constant) {
            reg = target == TARGET_ARB ? base : shader_numbered("c", found_register);
            symbols.push_back({SYMBOL_CONSTANT, reg, base});
            found_constant = true;
        } else if (const ShaderNamePair* out = find_output_name(base)) {
            reg = out->register_text;
            symbols.push_back({SYMBOL_OUTPUT, reg, base});
        } else if (const ShaderNamePair* in = find_input_name(base)) {
            reg = in->register_text;
            symbols.push_back({SYMBOL_INPUT, reg, base});
        } else if (base == "ifelse") {
            if (named_temps > SHADER_IFELSE_REGISTER) refuse(IFELSE_TAKEN);
            reg = "r11";
            max_temps = 12;
            ifelse_bound_ = true;
            symbols.push_back({SYMBOL_TEMP, reg, base});
        } else if (in_macro) {
            // A new name inside a macro stays out of symbols and named_temps. It ends with the
            // call, when expand_macro puts the former macro_symbols back.
            reg = shader_numbered("r", alloc_temp());
            macro_symbols.push_back({SYMBOL_TEMP, reg, base});
        } else {
            if (named_temps == SHADER_IFELSE_REGISTER && ifelse_bound_) refuse(IFELSE_TAKEN);
            reg = shader_numbered("r", named_temps++);
            symbols.push_back({SYMBOL_TEMP, reg, base});
        }
    }

    std::string result;
    if (relative || (index >= 0 && target == TARGET_ARB)) {
        if (!found_constant) {
            refuse("index on '" + base + "', which is no constant");
            return "null";
        }
        if (target == TARGET_ARB) {
            // The index counts whole entries: with a found_register_count of 4, m[3] becomes
            // m[12].
            result = relative ? reg + "[A0.x]" + suffix
                              : reg + shader_numbered("[", index * found_register_count) + "]" + suffix;
        } else {
            // The lookup was for element 0, and its register loses the leading letter: m[i].x with
            // m0 in c20 becomes c[20+a0.x].x.
            result = "c[" + reg.substr(1) + "+a0.x]" + suffix;
        }
    } else {
        result = reg + suffix;
    }
    return shader_apply_modifier(result, modifier);
}
