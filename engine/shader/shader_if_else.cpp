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

// The statements of a branch body "{...}" starting at open; close is the
// position of its '}'. False when the body holds a brace or another if.
static bool collect_branch(const std::string& text, size_t open, size_t close,
                           std::vector<ShaderBranchAssignment>& list, int branch) {
    std::string body = text.substr(open + 1, close - open - 1);
    if (body.find('{') != std::string::npos) return false;
    size_t pos = 0;
    std::string statement;
    while (shader_next_statement(body, pos, statement)) {
        if (statement.compare(0, 3, "if(") == 0) return false;
        if (statement.find('=') != std::string::npos) shader_collect_assignment(statement, list, branch);
    }
    return true;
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
        size_t open = statements.find('{', pos);
        size_t close = open == std::string::npos ? open : statements.find('}', open);
        std::string condition;
        if (close == std::string::npos ||
            !shader_paren_content(statements.substr(pos, open - pos), condition)) {
            error = "if without a condition and a braced branch";
            return false;
        }
        std::vector<ShaderBranchAssignment> list;
        if (!collect_branch(statements, open, close, list, 1)) {
            error = "nested braces or if in a branch";
            return false;
        }
        pos = close + 1;
        if (statements.compare(pos, 4, "else") == 0) {
            size_t else_open = statements.find('{', pos);
            size_t else_close = else_open == std::string::npos ? else_open : statements.find('}', else_open);
            if (else_close == std::string::npos || else_open != pos + 4 ||
                !collect_branch(statements, else_open, else_close, list, 0)) {
                error = "else without a braced branch";
                return false;
            }
            pos = else_close + 1;
        }
        size_t greater = condition.find('>');
        size_t less = condition.find('<');
        size_t at = greater != std::string::npos ? greater : less;
        if ((greater == std::string::npos) == (less == std::string::npos) || at == 0 || at + 1 >= condition.size() ||
            !shader_is_simple_operand(condition.substr(0, at)) || !shader_is_simple_operand(condition.substr(at + 1)) ||
            condition.find_first_of("<>=", at + 1) != std::string::npos) {
            error = "condition '" + condition + "' is not a>b or a<b";
            return false;
        }
        std::string a = condition.substr(0, at);
        std::string b = condition.substr(at + 1);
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
