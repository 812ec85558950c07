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

// The assignments of one branch. A nested if or a brace inside a branch is
// refused: the branch would end at the inner '}' and the rest would be read
// as plain statements.
static bool collect_branch(const std::string& body, std::vector<ShaderBranchAssignment>& list, int branch,
                           std::string& error) {
    size_t pos = 0;
    std::string statement;
    while (shader_next_statement(body, pos, statement)) {
        if (statement.compare(0, 3, "if(") == 0 || statement.find('{') != std::string::npos) {
            error = "an if or a brace inside the branch '" + body + "'";
            return false;
        }
        if (statement.find('=') != std::string::npos) shader_collect_assignment(statement, list, branch);
    }
    return true;
}

// The branch that starts at pos: a braced one runs to its first '}' (or the
// end), any other is the one statement up to its ';'. Returns the position
// after it.
static size_t read_branch(const std::string& text, size_t pos, std::string& body) {
    size_t end;
    if (pos < text.size() && text[pos] == '{') {
        pos++;
        end = text.find('}', pos);
    } else {
        end = text.find(';', pos);
    }
    if (end == std::string::npos) end = text.size();
    body = text.substr(pos, end - pos);
    return end < text.size() ? end + 1 : end;
}

// The position of the ')' that closes the '(' at open, or npos.
static size_t closing_parenthesis(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); i++) {
        if (text[i] == '(') depth++;
        if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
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
        size_t close = closing_parenthesis(statements, pos + 2);
        if (close == std::string::npos) {
            error = "if without a closed condition";
            return false;
        }
        std::string condition = statements.substr(pos + 3, close - pos - 3);
        std::vector<ShaderBranchAssignment> list;
        std::string body;
        pos = read_branch(statements, close + 1, body);
        if (!collect_branch(body, list, 1, error)) return false;
        if (statements.compare(pos, 4, "else") == 0) {
            pos = read_branch(statements, pos + 4, body);
            if (!collect_branch(body, list, 0, error)) return false;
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
