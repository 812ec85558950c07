// Function bodies: statements classified by containment tests, in a fixed
// order, with a stack of open blocks.
#include "script/script_errors.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct OpenBlock {
    uint8_t closing = TYPE_FINCONDITION;
    std::string text;
    bool single = false;
};

class BodyCompiler {
public:
    BodyCompiler(ScriptFunction* function, TextStream* stream) : m_function(function), m_stream(stream) {}
    int run();

private:
    ScriptFunction* m_function;
    TextStream* m_stream;
    OpenBlock m_blocks[SCRIPT_BLOCK_STACK + 1];
    int m_depth = 0;
    std::string m_pending;
    bool m_has_pending = false;
    std::string m_previous;
    bool m_failed = false;
    int m_result = 1;

    void fail(const char* message, const std::string& text)
    {
        if (message)
            script_report_error(message, text.c_str());
        m_failed = true;
    }
    void add(int kind, const std::string& target, const std::string& op, const std::string& expression,
             const std::string& extra = std::string())
    {
        if (!m_function->add_statement4(kind, target.c_str(), op.c_str(), expression.c_str(), extra.c_str()))
            m_failed = true;
    }
    void push(uint8_t closing, const std::string& text, bool single)
    {
        if (m_depth >= SCRIPT_BLOCK_STACK) {
            fail("too many nested blocks...", text);
            return;
        }
        m_depth++;
        m_blocks[m_depth].closing = closing;
        m_blocks[m_depth].text = text;
        m_blocks[m_depth].single = single;
    }
    void read_pending()
    {
        char buffer[SCRIPT_STATEMENT_TEXT];
        m_stream->read_statement(';', buffer, sizeof(buffer));
        m_pending = buffer;
        m_has_pending = true;
    }
    void emit_closing();
    void close_single_blocks();
    void close_blocks();
    void open_body(uint8_t closing, const std::string& text);
    void compile_header(const std::string& statement, bool is_for, bool is_while);
    void compile_else(const std::string& statement);
    void classify(const std::string& statement);
};

void BodyCompiler::emit_closing()
{
    const OpenBlock& block = m_blocks[m_depth];
    if (block.closing == TYPE_NEXT || block.closing == TYPE_ENDWHILE) {
        add(block.closing, "", block.text, "");
    } else {
        add(block.closing, "", "", "");
        if (block.closing == TYPE_FINCONDITION && !m_failed) {
            m_function->statements.back().block_depth = static_cast<uint8_t>(m_depth);
            m_function->statements.back().single_body = block.single ? 1 : 0;
        }
    }
    m_depth--;
}

void BodyCompiler::close_single_blocks()
{
    while (!m_failed && m_depth > 0 && m_blocks[m_depth].single)
        emit_closing();
}

void BodyCompiler::close_blocks()
{
    std::string rest;
    do {
        emit_closing();
        close_single_blocks();
        m_stream->skip_past('}');
        char buffer[SCRIPT_STATEMENT_TEXT];
        m_stream->read_statement(';', buffer, sizeof(buffer));
        rest = buffer;
    } while (!m_failed && rest.find('}') != std::string::npos && m_depth > 0);
    m_previous.clear();
    m_pending = rest;
    m_has_pending = true;
}

void BodyCompiler::open_body(uint8_t closing, const std::string& text)
{
    bool single = m_stream->statement_is_simple() != 0;
    push(closing, text, single);
    if (m_failed)
        return;
    if (single)
        m_stream->skip_condition();
    else
        m_stream->skip_past('{');
    read_pending();
}

void BodyCompiler::compile_header(const std::string& statement, bool is_for, bool is_while)
{
    const char* inside = text_parenthesised(statement.c_str());
    if (!inside) {
        fail("syntax error...", statement);
        return;
    }
    std::string condition = text_without_whitespace(inside);
    if (is_for) {
        std::string variable, start, test, step;
        if (!text_split_for_header(condition.c_str(), &variable, &start, &test, &step) || step.empty()) {
            fail("syntax error...", statement);
            return;
        }
        add(TYPE_FOR, step, variable, start, test);
        open_body(TYPE_NEXT, variable);
    } else if (is_while) {
        add(TYPE_WHILE, "", condition, "");
        open_body(TYPE_ENDWHILE, condition);
    } else {
        add(TYPE_CONDITION, "", condition, "");
        open_body(TYPE_FINCONDITION, "");
    }
}

void BodyCompiler::compile_else(const std::string& statement)
{
    std::vector<ScriptStatement>& list = m_function->statements;
    if (list.empty() || list.back().kind != TYPE_FINCONDITION) {
        fail("no if matching else...", statement);
        return;
    }
    // A run of single-body ifs: the else belongs to the innermost one, the
    // outer ones close again after the else's body.
    while (list.size() >= 2 && list.back().single_body && list[list.size() - 2].kind == TYPE_FINCONDITION &&
           list[list.size() - 2].single_body) {
        push(TYPE_FINCONDITION, "", true);
        if (m_failed)
            return;
        list.back().clear();
        list.pop_back();
        m_function->line_numbers.pop_back();
    }
    list.back().kind = TYPE_ELSE;
    bool single = m_stream->statement_is_simple() != 0;
    push(TYPE_FINCONDITION, "", single);
    if (m_failed)
        return;
    if (single) {
        m_stream->skip_else();
        read_pending();
    } else {
        m_stream->skip_past('{');
        read_pending();
    }
}

void BodyCompiler::classify(const std::string& statement)
{
    const char* s = statement.c_str();
    if (text_is_function_header(s)) {
        fail("accolades missing ???", statement);
    } else if (statement.find('}') != std::string::npos && m_depth > 0) {
        close_blocks();
    } else if (text_contains_unquoted(s, "switch ")) {
        const char* inside = text_parenthesised(s);
        if (!inside) {
            script_report_error("syntax error...", s);
            return;
        }
        add(TYPE_SWITCH, "", text_without_whitespace(inside), "");
        push(TYPE_ENDSWITCH, "", false);
    } else if (text_contains_unquoted(s, "case ")) {
        size_t colon = statement.find(':');
        if (colon == std::string::npos) {
            script_report_error("syntax error...", s);
            return;
        }
        std::string head = statement.substr(0, colon);
        size_t end = head.find_last_not_of(" \t");
        head = end == std::string::npos ? std::string() : head.substr(0, end + 1);
        size_t blank = head.find_last_of(" \t");
        add(TYPE_CASE, "", text_without_whitespace(blank == std::string::npos ? head : head.substr(blank + 1)), "");
    } else if (text_contains_unquoted(s, "break;")) {
        add(TYPE_BREAK, "", "", "");
    } else if (text_contains_unquoted(s, "for ") || text_contains_unquoted(s, "for(")) {
        compile_header(statement, true, false);
    } else if (text_contains_unquoted(s, "while")) {
        compile_header(statement, false, true);
    } else if (text_contains_unquoted(s, "else")) {
        compile_else(statement);
    } else if (text_contains_unquoted(s, "return")) {
        size_t at = statement.find("return") + 7;
        std::string value = at < statement.size() ? statement.substr(at) : std::string();
        add(TYPE_RETOUR, "", "", text_without_whitespace(value.substr(0, value.find(';'))));
        close_single_blocks();
    } else if (text_contains_unquoted(s, "if")) {
        compile_header(statement, false, false);
    } else if (statement.find('(') != std::string::npos && text_assignment_operator_unquoted(s) < 0) {
        add(TYPE_ACTION, "", statement, "");
        close_single_blocks();
    } else if (text_is_declaration(s)) {
        if (!m_function->compile_declaration(m_stream))
            fail(nullptr, statement);
        m_previous.clear();
    } else if (text_assignment_operator_unquoted(s) < 0) {
        if (statement.find("struct") == std::string::npos)
            return;
        if (statement.find(';') == std::string::npos) {
            script_report_error("structure definition inside function...", s);
            m_result = 0;
            return;
        }
        std::string before = statement.substr(0, statement.find(';'));
        size_t end = before.find_last_not_of(" \t");
        before = end == std::string::npos ? std::string() : before.substr(0, end + 1);
        size_t blank = before.find_last_of(" \t");
        std::string variable = blank == std::string::npos ? before : before.substr(blank + 1);
        std::string head = blank == std::string::npos ? std::string() : before.substr(0, blank);
        end = head.find_last_not_of(" \t");
        head = end == std::string::npos ? std::string() : head.substr(0, end + 1);
        size_t type_blank = head.find_last_of(" \t");
        std::string type_name = type_blank == std::string::npos ? head : head.substr(type_blank + 1);
        int count = 1;
        size_t bracket = variable.find('[');
        if (bracket != std::string::npos) {
            count = static_cast<int>(std::strtol(variable.c_str() + bracket + 1, nullptr, 10));
            variable.resize(bracket);
        }
        if (!variable.empty() && m_function->declare_struct_local(variable.c_str(), type_name.c_str(), count) < 0)
            fail(nullptr, statement);
    } else {
        std::string compact = text_without_whitespace(statement);
        static const char* const OPERATORS[] = {"++", "--", "+=", "-=", "="};
        int op = text_assignment_operator(compact.c_str());
        std::string value = op == 6 || op == 7 ? std::string() : text_assignment_value(compact.c_str());
        add(TYPE_OPERATION, text_assignment_target(compact.c_str()), OPERATORS[op - 6], value);
        close_single_blocks();
    }
}

int BodyCompiler::run()
{
    char line[SCRIPT_STATEMENT_TEXT];
    line[0] = 0;
    while (!text_stream_at_end(m_stream) && !text_has_open_brace(line))
        text_stream_read_line(m_stream, line, sizeof(line));
    if (!text_has_open_brace(line))
        return 0;
    m_previous = line;
    for (;;) {
        if (m_depth == 0 && m_previous.find('}') != std::string::npos)
            return m_result;
        if (!m_has_pending && text_stream_at_end(m_stream)) {
            script_report_error("missing '}'...", m_function->name ? m_function->name : "");
            return 0;
        }
        std::string statement;
        if (m_has_pending) {
            statement = m_pending;
            m_has_pending = false;
        } else {
            script_set_line(m_stream->line + 1);
            char buffer[SCRIPT_STATEMENT_TEXT];
            m_stream->read_statement(';', buffer, sizeof(buffer));
            statement = buffer;
        }
        size_t hash = statement.find('#');
        if (hash != std::string::npos)
            statement.resize(hash);
        m_previous = statement;
        classify(statement);
        if (m_failed)
            return 0;
    }
}

} // namespace

int ScriptFunction::compile_body(TextStream* stream, const char* parameter_text)
{
    if (parameter_text && !text_without_whitespace(parameter_text).empty() && !parse_parameters(parameter_text)) {
        script_report_error("error in definition...", parameter_text);
        return 0;
    }
    BodyCompiler compiler(this, stream);
    return compiler.run();
}
