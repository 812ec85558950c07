// The if/else rewrite: a condition a>b or a<b and the assignments of its two
// branches become selects through the reserved register "ifelse".
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

void shader_collect_assignment(const std::string& statement, std::vector<ShaderBranchAssignment>& list, int branch) {
    std::string text = statement;
    shader_strip_blanks(text);
    size_t equals = text.find('=');
    if (equals == std::string::npos) return;
    std::string name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    ShaderBranchAssignment* entry = nullptr;
    for (ShaderBranchAssignment& e : list)
        if (e.name == name) entry = &e;
    if (!entry) {
        list.push_back(ShaderBranchAssignment());
        entry = &list.back();
        entry->name = name;
    }
    if (branch) {
        entry->then_text = value;
        entry->has_then = true;
    } else {
        entry->else_text = value;
        entry->has_else = true;
    }
}

// The assignments of a branch body: the text between open ('{') and close
// (its end). A brace or an if inside a branch is no nesting: the branch ends
// at its first '}', and what it holds is taken statement by statement.
static void collect_branch(const std::string& text, size_t open, size_t close,
                           std::vector<ShaderBranchAssignment>& list, int branch) {
    std::string body = text.substr(open + 1, close - open - 1);
    size_t pos = 0;
    std::string statement;
    while (shader_next_statement(body, pos, statement))
        if (statement.find('=') != std::string::npos) shader_collect_assignment(statement, list, branch);
}

// The position of the first '}' from pos, or the end of the text when none
// closes the branch.
static size_t branch_end(const std::string& text, size_t pos) {
    size_t close = text.find('}', pos);
    return close == std::string::npos ? text.size() : close;
}

// The statement from pos up to its ';' is passed over.
static size_t after_statement(const std::string& text, size_t pos) {
    size_t end = text.find(';', pos);
    return end == std::string::npos ? text.size() : end + 1;
}

bool shader_rewrite_if_else(const std::string& statements, std::string& result, std::string& error) {
    result.clear();
    size_t pos = 0;
    while (pos < statements.size()) {
        if (statements.compare(pos, 3, "if(") != 0) {
            size_t end = statements.find(';', pos);
            if (end == std::string::npos) end = statements.size();
            result += statements.substr(pos, end - pos);
            result += '\n';
            pos = end + 1;
            continue;
        }
        // An if without a braced branch assigns nothing.
        size_t open = statements.find('{', pos);
        std::string condition;
        if (open == std::string::npos || !shader_paren_content(statements.substr(pos, open - pos), condition)) {
            pos = after_statement(statements, pos);
            continue;
        }
        std::vector<ShaderBranchAssignment> list;
        size_t close = branch_end(statements, open);
        collect_branch(statements, open, close, list, 1);
        pos = close + 1;
        if (pos < statements.size() && statements.compare(pos, 4, "else") == 0) {
            size_t else_open = statements.find('{', pos);
            size_t next_close = statements.find('}', pos);
            if (else_open == std::string::npos || (next_close != std::string::npos && next_close < else_open)) {
                // An else without a braced branch assigns nothing.
                pos = after_statement(statements, pos);
            } else {
                size_t else_close = branch_end(statements, else_open);
                collect_branch(statements, else_open, else_close, list, 0);
                pos = else_close + 1;
            }
        }
        // a>b or a<b; a>=b and a<=b read alike, as the selects take the
        // then-values on equality.
        size_t greater = condition.find('>');
        size_t less = condition.find('<');
        size_t at = greater != std::string::npos ? greater : less;
        size_t right = at != std::string::npos && at + 1 < condition.size() && condition[at + 1] == '=' ? at + 2 : at + 1;
        if ((greater == std::string::npos) == (less == std::string::npos) || at == 0 || right >= condition.size() ||
            !shader_is_simple_operand(condition.substr(0, at)) || !shader_is_simple_operand(condition.substr(right)) ||
            condition.find_first_of("<>=", right) != std::string::npos) {
            error = "condition '" + condition + "' is not a>b or a<b";
            return false;
        }
        std::string a = condition.substr(0, at);
        std::string b = condition.substr(right);
        if (less != std::string::npos) std::swap(a, b);
        result += "ifelse.x=sge(" + a + "," + b + ")\n";
        result += "ifelse.y=slt(" + a + "," + b + ")\n";
        for (const ShaderBranchAssignment& e : list) {
            result += e.name + "=(" + (e.has_then ? e.then_text : e.name) + ")*ifelse.x+(" +
                      (e.has_else ? e.else_text : e.name) + ")*ifelse.y\n";
        }
    }
    return true;
}
