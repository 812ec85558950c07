// Finalising a function: statement texts become OperandCode, jump targets are
// set, calls are resolved and trees are built.
#include "script/operand_code.h"
#include "script/script_errors.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include "engine/core/helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void write_text(char* destination, const std::string& code)
{
    std::snprintf(destination, SCRIPT_STATEMENT_TEXT, "%s", code.c_str());
}

char* copy_text(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string parenthesised(const std::string& text)
{
    const char* inside = text_parenthesised(text.c_str());
    return inside ? std::string(inside) : std::string();
}

bool balanced(const std::string& text)
{
    return text_brackets_balanced(text.c_str()) != 0;
}

} // namespace

ExprNode* ScriptFunction::tree_of(const char* text)
{
    ExprNode* tree = build_tree(text, 0, static_cast<int>(std::strlen(text)));
    resolve_references(tree);
    return tree;
}

ExprNode* ScriptFunction::condition_tree_of(const char* text)
{
    ExprNode* tree = build_condition_tree(text, 0, static_cast<int>(std::strlen(text)));
    resolve_references(tree);
    return tree;
}

int ScriptFunction::scan_block_end(int index, int open_kind, int close_kind, int else_kind) const
{
    int count = static_cast<int>(statements.size());
    int depth = 1;
    int after_else = -1;
    for (int j = index + 1; j < count; j++) {
        int kind_j = statements[j].kind;
        if (kind_j == open_kind)
            depth++;
        else if (kind_j == close_kind && --depth == 0)
            return after_else >= 0 ? after_else : j + 1;
        else if (else_kind && kind_j == else_kind && depth == 1)
            after_else = j + 1;
    }
    return count;
}

void ScriptFunction::finalise()
{
    if (kind != 0 || body_failed || finalised)
        return;
    for (int i = 0; i < static_cast<int>(statements.size()); i++) {
        script_set_line(line_numbers[i]);
        ScriptStatement& statement = statements[i];
        for (char* text : {statement.target_text, statement.operator_text, statement.expression_text})
            if (text[0])
                text_replace_char_literals(text, SCRIPT_STATEMENT_TEXT);
        m_code_overflow = false;
        finalise_statement(i);
        if (m_code_overflow) {
            // A statement whose code does not fit does nothing.
            ExprNode::free_tree(statement.first_tree);
            ExprNode::free_tree(statement.second_tree);
            ExprNode::free_tree(statement.third_tree);
            statement.first_tree = statement.second_tree = statement.third_tree = nullptr;
            statement.call_form = 0;
            if (statement.kind == TYPE_OPERATION)
                statement.operator_text[0] = 0;
        }
    }
    finalised = true;
}

void ScriptFunction::finalise_statement(int index)
{
    ScriptStatement& s = statements[index];
    bool ok = true;
    switch (s.kind) {
    case TYPE_OPERATION: {
        s.struct_assign = 0;
        std::string target = s.target_text;
        std::string expression = s.expression_text;
        if (is_pointer_variable(target.c_str()) && target.find('[') == std::string::npos) {
            write_text(s.target_text, compile_expression(target));
            write_text(s.expression_text, "malloc(" + compile_expression(parenthesised(expression)) + ")");
            s.second_tree = tree_of(s.expression_text + 6);
        } else if (!is_struct_expression(expression)) {
            write_text(s.target_text, compile_expression(target));
            write_text(s.expression_text, expression.empty() ? std::string() : compile_expression(expression));
            s.first_tree = tree_of(s.expression_text);
            s.third_tree = tree_of(s.target_text);
        } else {
            s.struct_assign = 1;
            write_text(s.target_text, compile_expression(target));
            write_text(s.expression_text, compile_expression(expression));
        }
        break;
    }
    case TYPE_CONDITION:
    case TYPE_WHILE: {
        std::string code = compile_condition(s.operator_text, &ok);
        write_text(s.operator_text, code);
        if (ok)
            s.first_tree = condition_tree_of(s.operator_text);
        else
            script_report_error("syntax error...", s.operator_text);
        if (s.kind == TYPE_CONDITION)
            s.jump = static_cast<int16_t>(scan_block_end(index, TYPE_CONDITION, TYPE_FINCONDITION, TYPE_ELSE));
        else
            s.jump = static_cast<int16_t>(scan_block_end(index, TYPE_WHILE, TYPE_ENDWHILE, 0));
        break;
    }
    case TYPE_RETOUR:
        write_text(s.expression_text, compile_expression(s.expression_text));
        // Evaluated with the text rules at run time (int division by 0 gives
        // 99999999, built-ins take int arguments).
        s.first_tree = tree_of(s.expression_text);
        break;
    case TYPE_ACTION:
        resolve_call(s);
        break;
    case TYPE_FOR: {
        std::string condition = compile_condition(s.extra_text, &ok);
        write_text(s.extra_text, condition);
        write_text(s.expression_text, compile_expression(s.expression_text));
        write_text(s.operator_text, compile_expression(s.operator_text));
        s.first_tree = tree_of(s.operator_text);
        s.second_tree = tree_of(s.expression_text);
        if (ok)
            s.third_tree = condition_tree_of(s.extra_text);
        else
            script_report_error("syntax error...", s.extra_text);
        s.step = s.target_text[0] == '+' ? 1 : -1;
        s.jump = static_cast<int16_t>(scan_block_end(index, TYPE_FOR, TYPE_NEXT, 0));
        break;
    }
    case TYPE_SWITCH:
    case TYPE_CASE:
        write_text(s.operator_text, compile_expression(s.operator_text));
        s.first_tree = tree_of(s.operator_text);
        break;
    case TYPE_ELSE:
        s.jump = static_cast<int16_t>(scan_block_end(index, TYPE_CONDITION, TYPE_FINCONDITION, 0));
        break;
    default:
        break;
    }
}

void ScriptFunction::resolve_call(ScriptStatement& statement)
{
    text_remove_unquoted_whitespace(statement.operator_text);
    std::string call = statement.operator_text;
    size_t paren = call.find('(');
    std::string callee_name = call.substr(0, paren);
    int function = paren == std::string::npos ? -1 : find_function(callee_name.c_str());
    int builtin = paren == std::string::npos ? -1 : script_memory_builtin(callee_name.c_str());
    std::string code;
    char form = 0;
    if (function >= 0 && function < SCRIPT_MAX_CALLABLE) {
        std::string arguments = compile_arguments(parenthesised(call));
        code = letter_code('F', index_byte(function / 127)) + index_byte(function % 127) + "(" +
               arguments + ")";
        form = 'F';
    } else if (builtin >= 0) {
        code = letter_code('X', static_cast<char>('0' + builtin)) + "(" + compile_arguments(parenthesised(call)) + ")";
        form = 'X';
    } else {
        code = compile_method_call(call);
        form = code.empty() ? 0 : code[0];
    }
    if (!form || m_code_overflow || static_cast<int>(code.size()) >= SCRIPT_STATEMENT_TEXT) {
        script_report_error("unknown use of function...", call.c_str());
        m_code_overflow = false;
        return;
    }
    write_text(statement.operator_text, code);
    statement.call_form = static_cast<uint8_t>(form);
    if (form == 'X')
        link_memory_builtin(statement);
    if (form == 'F') {
        ExprNode* node = new ExprNode();
        node->kind = EXPR_CALL;
        node->slot = function;
        std::string arguments = code.substr(4, code.size() - 5);
        if (!arguments.empty())
            node->link = build_argument_list(function_at(function), arguments.c_str());
        statement.first_tree = node;
    }
}

// memset, memcpy and free read their arguments once, here: the text
// variables they name as references in first_tree (destination) and
// second_tree (memcpy's source), the numbers as trees in second_tree
// (memset's fill) and third_tree (the count). memset and memcpy with fewer
// than three arguments keep no count tree and do nothing.
void ScriptFunction::link_memory_builtin(ScriptStatement& statement)
{
    const char* inside = text_parenthesised(statement.operator_text + 2);
    if (!inside)
        return;
    std::string pieces[SCRIPT_BUILTIN_ARGS];
    int count = 0;
    text_split_top_level(inside, pieces, SCRIPT_BUILTIN_ARGS, &count);
    auto reference = [](const std::string& piece) {
        ExprNode* node = new ExprNode();
        node->text = copy_text(piece);
        return node;
    };
    const int number = statement.operator_text[1] - '0';
    statement.first_tree = reference(pieces[0]);
    if (number == 2 || count < 3)
        return;
    statement.second_tree = number == 0 ? tree_of(pieces[1].c_str()) : reference(pieces[1]);
    statement.third_tree = tree_of(pieces[2].c_str());
}

std::string ScriptFunction::compile_method_call(const std::string& text)
{
    size_t dot = text.find('.');
    size_t paren = text.find('(');
    if (dot == std::string::npos || paren == std::string::npos || dot > paren)
        return "";
    std::string method = text.substr(dot + 1, paren - dot - 1);
    static const char* const MATRIX_METHODS[] = {"Id", "Rotation", "Translation", "Scaling"};
    static const char* const VECTOR_METHODS[] = {"Zero", "Init"};
    int matrix_method = -1;
    int vector_method = -1;
    for (int i = 0; i < 4; i++)
        if (method == MATRIX_METHODS[i])
            matrix_method = i;
    for (int i = 0; i < 2; i++)
        if (method == VECTOR_METHODS[i])
            vector_method = i;
    if (matrix_method < 0 && vector_method < 0)
        return "";
    // The object must be a whole struct variable of the method's type.
    std::string object = text_without_whitespace(text.substr(0, dot));
    if (object.find_first_of("[(") != std::string::npos || find_this_field(object.c_str()) >= 0 ||
        find_host_variable(object.c_str()) >= 0)
        return "";
    const ScriptVariable* variable = nullptr;
    int local = find_local(object.c_str());
    int parameter = find_parameter(object.c_str());
    int global = find_global(object.c_str());
    if (local >= 0)
        variable = &variables[local];
    else if (parameter >= 0)
        variable = &variables[SCRIPT_MAX_LOCALS + parameter];
    else if (global >= 0)
        variable = &globals[global];
    if (!variable || variable->type != VARIABLE_STRUCT)
        return "";
    char letter = 0;
    int number = 0;
    if (matrix_method >= 0 && variable->struct_type == 1) {
        letter = 'M';
        number = matrix_method;
    } else if (vector_method >= 0 && variable->struct_type == 0) {
        letter = 'N';
        number = vector_method;
    } else {
        return "";
    }
    return std::string(1, letter) + index_byte(number) + ":" + compile_expression(object) + "(" +
           compile_arguments(parenthesised(text)) + ")";
}

bool ScriptFunction::is_struct_expression(const std::string& source) const
{
    if (source.empty())
        return false;
    std::string text = source;
    if (text.size() >= 2 && text[0] == '(' && text.back() == ')' && text_is_parenthesised(text.c_str()))
        text = text.substr(1, text.size() - 2);
    auto struct_variable = [this](const std::string& name) {
        const ScriptVariable* variable = nullptr;
        int local = find_local(name.c_str());
        int parameter = find_parameter(name.c_str());
        int global = find_global(name.c_str());
        if (local >= 0)
            variable = &variables[local];
        else if (parameter >= 0)
            variable = &variables[SCRIPT_MAX_LOCALS + parameter];
        else if (global >= 0)
            variable = &globals[global];
        return variable && variable->type == VARIABLE_STRUCT;
    };
    auto single = [&](const std::string& operand) {
        int bracket = -1;
        int dot = -1;
        text_index_and_member(operand.c_str(), &bracket, &dot);
        if (operand.find('(') != std::string::npos || dot >= 0)
            return false;
        std::string name = operand.substr(0, bracket < 0 ? std::string::npos : static_cast<size_t>(bracket));
        if (find_host_variable(name.c_str()) >= 0 || find_this_field(name.c_str()) >= 0)
            return false;
        return struct_variable(name);
    };
    if (text.find_first_of("^|+-*/%") == std::string::npos)
        return single(text);
    for (const char* operators : {"+-", "%*/^|"}) {
        for (size_t i = 0; i < text.size(); i++) {
            if (!std::strchr(operators, text[i]))
                continue;
            std::string left = text.substr(0, i);
            std::string right = text.substr(i + 1);
            if (balanced(left) && balanced(right))
                return is_struct_expression(left) || is_struct_expression(right);
        }
    }
    if (text.find('[') != std::string::npos)
        return single(text);
    return false;
}

ExprNode* ScriptFunction::build_argument_list(const ScriptFunction* callee, const char* text)
{
    if (!callee || !text || !text[0])
        return nullptr;
    std::string pieces[SCRIPT_MAX_PARAMETERS];
    int count = 0;
    text_split_top_level(text, pieces, SCRIPT_MAX_PARAMETERS, &count);
    ExprNode* first = nullptr;
    ExprNode* last = nullptr;
    // Pieces beyond the callee's parameters have no slot to go to.
    for (int k = 0; k < count && k < callee->parameter_count; k++) {
        ExprNode* node = new ExprNode();
        const std::string& piece = pieces[k];
        switch (callee->variables[SCRIPT_MAX_LOCALS + k].type) {
        case VARIABLE_INT:
        case VARIABLE_FLOAT:
            node->right = tree_of(piece.c_str());
            break;
        case VARIABLE_TEXT:
            // A global, local or parameter passes its text; anything else
            // passes the literal between its first two double quotes.
            if (piece.size() >= 2 && (piece[0] == 'G' || piece[0] == 'V' || piece[0] == 'P')) {
                node->slot = static_cast<unsigned char>(piece[1]) - 128;
                node->text = copy_text(piece);
            } else {
                node->slot = -666;
                node->text = copy_text(text_quoted(piece.c_str()));
            }
            break;
        case VARIABLE_STRUCT:
            node->text = copy_text(piece);
            break;
        default:
            break;
        }
        if (last)
            last->link = node;
        else
            first = node;
        last = node;
    }
    return first;
}

void ScriptFunction::free_trees()
{
    for (ScriptStatement& statement : statements) {
        ExprNode::free_tree(statement.first_tree);
        ExprNode::free_tree(statement.second_tree);
        ExprNode::free_tree(statement.third_tree);
        statement.first_tree = statement.second_tree = statement.third_tree = nullptr;
    }
}
