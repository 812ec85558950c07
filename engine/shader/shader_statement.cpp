// Statements and expressions of code blocks: additive chains, the one
// right-grouping level of * / | ^ and matrix products, atoms and macro calls.
#include <sstream>

#include "engine/core/helpers.h"
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

namespace {

// Bounds the recursion of compile_expression: 200 calls may be open at once and the next one is
// refused.
constexpr int NESTING_LIMIT = 200;

// Splits at white space, so a statement must reach this point without blanks inside: "a = b" would
// come out as three words, not one assignment.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

}  // namespace

// A destination with a dot gets a one-component temporary, so "r3.y" may yield "r7.x", while "r3"
// yields a whole register.
std::string ShaderScriptCompiler::fresh_temp(const std::string& format_like) {
    std::string reg = shader_numbered("r", alloc_temp());
    return format_like.find('.') != std::string::npos ? reg + ".x" : reg;
}

// A simple operand needs no instruction and leaves the destination unwritten, so the caller must
// go on with the returned text and not with the destination.
std::string ShaderScriptCompiler::compile_into(const std::string& text, const std::string& destination) {
    if (shader_is_simple_operand(text)) return compile_operand(text);
    return compile_expression(text, destination, *current_list);
}

std::string ShaderScriptCompiler::prepare_fresh(const std::string& text) {
    if (shader_is_simple_operand(text)) return compile_operand(text);
    return compile_expression(text, shader_numbered("r", alloc_temp()), *current_list);
}

std::string ShaderScriptCompiler::constant_register(const char* name) { return compile_operand(name); }

// Works in two passes. The first binds the targets of all assignments, so their registers are
// counted in named_temps before compile_statement starts its scratch registers at that number. The
// second emits the code, and for an ARB pixel block the last statement is sent to the result
// colour.
void ShaderScriptCompiler::compile_block(const std::string& block, std::vector<std::string>& list) {
    in_macro = false;
    current_list = &list;
    std::vector<std::string> statements = words_of(block);
    for (const std::string& s : statements) declare_target(s);
    for (size_t i = 0; i < statements.size() && !refused; i++) {
        bool last = i + 1 == statements.size();
        compile_statement(statements[i], list, target == TARGET_ARB && pixel_mode && last ? 1 : 0);
    }
}

// Called for the binding that compile_operand makes; the register text itself is dropped.
void ShaderScriptCompiler::declare_target(const std::string& statement) {
    if (statement.find('=') == std::string::npos) return;
    std::string text = statement;
    shader_strip_blanks(text);
    compile_operand(text.substr(0, text.find('=')));
}

void ShaderScriptCompiler::compile_statement(const std::string& statement, std::vector<std::string>& list,
                                             int to_result) {
    current_list = &list;
    if (statement.find('=') == std::string::npos) {
        if (target == TARGET_EFFECT && statement == "phase") line("phase");
        return;
    }
    std::string text = statement;
    shader_strip_blanks(text);
    if (text.size() > SHADER_STATEMENT_LIMIT) {
        refuse("statement longer than 1023 characters");
        return;
    }
    size_t equals = text.find('=');
    std::string destination = text.substr(0, equals);
    std::string expression = text.substr(equals + 1);
    // A plain substring search, so a target "a" also counts as reused in "b*alpha". Such a false
    // hit costs one temporary and a move. A missed one would let compile_additive build its sum in
    // the target while a later term, as in a=b+c*a, still reads the old value.
    destination_reused = (!destination.empty() && expression.find(destination) != std::string::npos) ||
                         is_declared_destination(destination);
    std::string d = compile_operand(destination);
    if (d.compare(0, 1, "n") == 0) d = compile_operand(destination);
    // Scratch registers start afresh for each statement. Inside a macro they start above its
    // formals and locals, which named_temps does not count.
    scratch_temp = in_macro ? saved_scratch_temp : named_temps;
    if (to_result) d = "result.color";
    std::string result = compile_expression(expression, d, list);
    // The value may lie elsewhere than in d, for instance when the expression is a single name or
    // the sum was built in a temporary, and then it is moved.
    if (result != d) {
        if (target == TARGET_SOFTWARE) record(0, d, result);
        else put(OP_MOV, d, result);
    }
}

// Returns the text of the operand that holds the value. The argument d is only an offer: an atom
// may return its own register, and a cross or matrix product may return a fresh one, so callers
// must use the result. Sums are split first and products next, which gives + and - the lower
// precedence.
std::string ShaderScriptCompiler::compile_expression(const std::string& expression_text, const std::string& d,
                                                     std::vector<std::string>& list) {
    current_list = &list;
    if (refused) return d;
    // An empty expression yields "null" and writes nothing.
    if (expression_text.empty()) return "null";
    if (depth_ >= NESTING_LIMIT) {
        refuse("expression nested too deeply");
        return d;
    }
    struct Nesting {
        int& depth;
        explicit Nesting(int& value) : depth(value) { depth++; }
        ~Nesting() { depth--; }
    } nesting(depth_);

    std::string expression = expression_text;
    while (expression.size() >= 2 && text_is_parenthesised(expression.c_str()) && expression.back() == ')')
        expression = expression.substr(1, expression.size() - 2);
    if (expression.empty()) return "null";
    if (expression.find_first_of("+^-*/|") == std::string::npos) return compile_atom(expression, d);

    std::string left, right;
    int additive = shader_split_additive(expression, left, right);
    if (additive) return compile_additive(additive, left, right, d);
    // The first operator outside brackets splits the text and the rest becomes its right side, so
    // a/b*c means a/(b*c): 8, 4 and 2 give 1, not 4.
    for (size_t i = 0; i < expression.size(); i++) {
        char c = expression[i];
        if (c != '/' && c != '|' && c != '^' && c != '*') continue;
        size_t right_start = i + 1;
        // A 3 or 4 right after the star marks a matrix product, so v*4m is v times the matrix m. A
        // plain factor therefore cannot begin with either digit.
        if (c == '*' && i + 1 < expression.size() && (expression[i + 1] == '4' || expression[i + 1] == '3'))
            right_start = i + 2;
        if (shader_balanced(expression.substr(0, i)) && shader_balanced(expression.substr(right_start)))
            return compile_multiplicative(i, expression, d);
    }
    return compile_atom(expression, d);
}

// A single simple right side takes one instruction into d. A longer chain is summed from left to
// right in th, one term at a time: a-b*c+e with 10, 2, 3 and 4 passes through 10, 4 and 8.
std::string ShaderScriptCompiler::compile_additive(int op, const std::string& left, const std::string& right,
                                                   const std::string& d) {
    ShaderOpcode opcode = op == 1 ? OP_SUB : OP_ADD;
    if (shader_is_simple_operand(right)) {
        std::string l = shader_is_simple_operand(left) ? compile_operand(left)
                                                       : compile_expression(left, fresh_temp(d), *current_list);
        std::string r = compile_operand(right);
        put(opcode, d, l, r);
        return d;
    }
    std::string tc = fresh_temp(d);
    std::string th = destination_reused ? fresh_temp(d) : d;
    if (shader_is_simple_operand(left)) {
        put(OP_MOV, th, compile_operand(left));
    } else {
        std::string held = compile_expression(left, th, *current_list);
        // The loop below writes to th again and again, so a value held elsewhere is copied first;
        // otherwise the sum would change the register it came from.
        if (held != th) put(OP_MOV, th, held);
    }
    // Taken after tc and th are allocated. Going back to it after each term frees that term's
    // scratch registers but keeps these two.
    int saved = scratch_temp;
    std::string rest = right;
    for (;;) {
        std::string term, remainder;
        int next = shader_split_additive(rest, term, remainder);
        if (!next) term = rest;
        std::string value = shader_is_simple_operand(term) ? compile_operand(term)
                                                           : compile_expression(term, tc, *current_list);
        scratch_temp = saved;
        put(opcode, th, th, value);
        if (!next || refused) break;
        opcode = next == 1 ? OP_SUB : OP_ADD;
        rest = remainder;
    }
    return th;
}

std::string ShaderScriptCompiler::compile_multiplicative(size_t at, const std::string& expression,
                                                         const std::string& d) {
    char op = expression[at];
    int matrix = 0;
    size_t right_start = at + 1;
    if (op == '*' && at + 1 < expression.size() && (expression[at + 1] == '4' || expression[at + 1] == '3')) {
        matrix = expression[at + 1] - '0';
        right_start = at + 2;
    }
    std::string left = expression.substr(0, at);
    std::string right = expression.substr(right_start);
    std::string a, b;
    // The right side of a matrix product is looked up as one operand and never compiled as an
    // expression, so it has to be a name.
    auto prepare_right = [&]() { b = matrix ? compile_operand(right) : prepare_fresh(right); };
    if (shader_is_simple_operand(left)) {
        prepare_right();
        a = compile_operand(left);
    } else {
        a = compile_expression(left, shader_numbered("r", alloc_temp()), *current_list);
        prepare_right();
    }
    if (op == '/') {
        // The divisor is one component, w unless the operand names another. Dividing (8,4,2,0) by
        // a vector whose w is 2 multiplies by 0.5 and gives (4,2,1,0).
        std::string t = shader_numbered("r", alloc_temp());
        if (target == TARGET_SOFTWARE) {
            record(4, t, shader_has_suffix(b) ? b : b + ".w");
            record(3, d, a, t);
            return d;
        }
        put(OP_RCP, t, shader_has_suffix(b) ? b : b + ".w");
        put(OP_MUL, d, a, t);
        return d;
    }
    if (op == '|') {
        put(OP_DP3, d, a, b);
        return d;
    }
    if (op == '^') {
        // If an operand already sits in d, the result goes to a fresh register, so the caller may
        // get r back instead of d.
        std::string r = (a == d || b == d) ? shader_numbered("r", alloc_temp()) : d;
        std::string t = shader_numbered("r", alloc_temp());
        if (target == TARGET_SOFTWARE) {
            record(10, r, a, b);
            return r;
        }
        // The first product minus the second: for (1,0,0) and (0,1,0) the first gives (0,0,1) and
        // the second zero, so the result is (0,0,1). In w both products are equal and cancel.
        put(OP_MUL, t, a + ".yzxw", b + ".zxyw");
        put(OP_MAD, r, shader_apply_modifier(a + ".zxyw", 1), b + ".yzxw", t);
        return r;
    }
    if (matrix) {
        // The product is written row by row, so writing into the vector's own register would spoil
        // the input of the later rows.
        std::string r = a == d ? shader_numbered("r", alloc_temp()) : d;
        if (target == TARGET_SOFTWARE) {
            record(matrix == 4 ? 8 : 9, r, a, b);
            return r;
        }
        if (target == TARGET_ARB) {
            matrix_rows(r, a, b, matrix);
            return r;
        }
        line(std::string(matrix == 4 ? "m4x4 " : "m3x3 ") + r + "," + a + "," + b);
        if (matrix == 3) {
            // w becomes 0 unless the write mask leaves w out.
            std::string mask = shader_has_suffix(r) ? r.substr(r.rfind('.') + 1) : "w";
            // A register without a suffix is written whole and needs the move, while r2.xyz does
            // not. The zero comes from trigo_cst.x, the same component that SCALAR_ZERO stands
            // for.
            if (mask.find('w') != std::string::npos)
                put(OP_MOV, shader_without_suffix(r) + ".w", constant_register("trigo_cst") + ".x");
        }
        return r;
    }
    alloc_temp();  // taken and never written, as the product always has
    put(OP_MUL, d, a, b);
    return d;
}

// Built-ins are tried before macros, so a macro cannot replace a built-in of the same name.
std::string ShaderScriptCompiler::compile_atom(const std::string& atom, const std::string& d) {
    std::string result;
    if (compile_builtin(atom, d, result)) return result;
    size_t open = atom.find('(');
    if (open != std::string::npos) {
        std::string name = atom.substr(0, open);
        for (const ShaderMacro& macro : macros) {
            if (macro.name != name) continue;
            std::string arguments;
            if (!shader_paren_content(atom, arguments)) break;
            std::string value = expand_macro(macro, arguments, *current_list);
            // Keep the value in the destination: the macro's registers are free again.
            if (value != d) {
                put(OP_MOV, d, value);
                return d;
            }
            return value;
        }
        if (atom.compare(0, 2, "-(") == 0 || atom.compare(0, 3, "1-(") == 0) {
            // A modifier on a group.
            int modifier = atom[0] == '-' ? 1 : 2;
            // The brackets stay on, as compile_expression strips them. The modifier then goes onto
            // the operand text without an instruction, and two minus signs cancel: -(-a) with a in
            // r0 returns r0.
            std::string inner = atom.substr(modifier == 1 ? 1 : 2);
            std::string value = compile_expression(inner, shader_numbered("r", alloc_temp()), *current_list);
            return shader_apply_modifier(value, modifier);
        }
    }
    // Anything else, a call of no built-in or macro included, is one operand.
    return compile_operand(atom);
}

// Expands the body in place at the point of the call. Arguments are passed by value: each is moved
// into a register of its own, so a body that assigns to a formal leaves the caller's variable
// alone.
std::string ShaderScriptCompiler::expand_macro(const ShaderMacro& macro, const std::string& arguments,
                                               std::vector<std::string>& list) {
    // Stops a macro that calls itself, whose expansion would have no end. Nothing has been changed
    // yet, so there is nothing to restore.
    if (macro_depth_ >= 16) {
        refuse("macro calls nested too deeply");
        return "null";
    }
    // A macro inside a macro keeps the outer call's scope.
    bool outer_in_macro = in_macro;
    int outer_saved = saved_scratch_temp;
    std::vector<ShaderSymbol> outer_symbols = macro_symbols;
    macro_depth_++;
    current_list = &list;
    saved_scratch_temp = scratch_temp;

    std::vector<std::string> formals = macro.parameters.empty() ? std::vector<std::string>()
                                                                : shader_split_arguments(macro.parameters);
    std::vector<std::string> actuals;
    // Without this test an empty list would be split into one empty argument, and a call such as
    // f() would not match a macro without parameters.
    if (!arguments.empty()) {
        // Split at the commas outside brackets.
        int level = 0;
        size_t start = 0;
        // Runs one step past the end, where a made-up comma closes the last argument: "a,f(b,c)"
        // gives "a" and "f(b,c)".
        for (size_t i = 0; i <= arguments.size(); i++) {
            char c = i < arguments.size() ? arguments[i] : ',';
            if (c == '(' || c == '[') level++;
            if (c == ')' || c == ']') level--;
            if (c == ',' && level == 0) {
                actuals.push_back(arguments.substr(start, i - start));
                start = i + 1;
            }
        }
    }
    if (actuals.size() != formals.size()) {
        refuse("macro '" + macro.name + "' called with the wrong number of arguments");
    }
    std::vector<std::string> values;
    // All arguments are compiled before any formal is bound, so they still see the caller's names.
    // With formals a and b, the call f(b,a) thus swaps the values correctly.
    for (size_t k = 0; k < actuals.size() && !refused; k++) values.push_back(prepare_fresh(actuals[k]));
    in_macro = true;
    std::vector<std::string> registers;
    for (size_t k = 0; k < formals.size() && !refused; k++) {
        std::string reg = shader_numbered("r", alloc_temp());
        macro_symbols.push_back({SYMBOL_TEMP, reg, formals[k]});
        registers.push_back(reg);
    }
    for (size_t k = 0; k < values.size() && !refused; k++) {
        if (target == TARGET_SOFTWARE) record(0, registers[k], values[k]);
        else put(OP_MOV, registers[k], values[k]);
    }
    std::vector<std::string> body = words_of(macro.body);
    // Names assigned in the body get their registers before any statement runs.
    for (const std::string& s : body) {
        if (s.find('=') == std::string::npos) continue;
        std::string name = s.substr(0, s.find('='));
        compile_operand(name);
    }
    // Each statement of the body starts its scratch registers here, above the formals and locals
    // bound so far.
    saved_scratch_temp = scratch_temp;
    std::string result;
    std::string last_destination;
    for (const std::string& s : body) {
        if (refused) break;
        if (s.find('=') != std::string::npos) {
            compile_statement(s, list, 0);
            last_destination = s.substr(0, s.find('='));
            in_macro = true;
        } else if (!s.empty()) {
            // A bare word names the result. It is read as one operand, not compiled as an
            // expression, and the last such word wins. Without one, the last assigned name is the
            // result.
            result = compile_operand(s);
        }
    }
    if (result.empty()) {
        if (last_destination.empty()) refuse("macro '" + macro.name + "' has no result");
        else result = compile_operand(last_destination);
    }
    // Gives up the scratch registers of the body. A refusal only breaks out of the loops above, so
    // the caller's scope is put back on that path as well.
    scratch_temp = saved_scratch_temp;
    macro_depth_--;
    in_macro = outer_in_macro;
    saved_scratch_temp = outer_saved;
    macro_symbols = outer_symbols;
    current_list = &list;
    return result.empty() ? "null" : result;
}
