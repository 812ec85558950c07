// Code blocks: struct types, globals, function headers; declaration lines
// shared by globals and locals; parameter lists.
#include "script/script_errors.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string trim_right(const std::string& text)
{
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        n--;
    return text.substr(0, n);
}

// The word that ends the text: after its last blank, blanks removed.
std::string last_word(const std::string& text)
{
    std::string t = trim_right(text);
    size_t blank = t.find_last_of(" \t");
    return text_without_whitespace(blank == std::string::npos ? t : t.substr(blank + 1));
}

// The integer after the first '[' ("%d"); 0 when unreadable.
int bracket_count(const char* text)
{
    const char* b = std::strchr(text, '[');
    if (!b)
        return 1;
    long n = std::strtol(b + 1, nullptr, 10);
    if (n < 0 || n > SCRIPT_MAX_ARRAY)
        return 0;
    return static_cast<int>(n);
}

void cut_at_comment(char* line)
{
    char* hash = std::strchr(line, '#');
    if (hash)
        *hash = 0;
}

// Where a declaration puts its variables: a program's globals or a
// function's locals.
struct DeclarationTarget {
    ScriptProgram* program;
    ScriptFunction* function;

    int declare(const char* name, int type, int count) const
    {
        if (function)
            return count > 0 ? function->declare_local_array(name, type, count) : function->declare_local(name, type);
        return count > 0 ? program->declare_global_array(name, type, count) : program->declare_global(name, type);
    }
    int declare_struct(const char* name, const char* struct_name, int count) const
    {
        if (function)
            return function->declare_struct_local(name, struct_name, count);
        return program->declare_struct_global(name, struct_name, count);
    }
    ScriptVariable* variable(int index) const
    {
        if (index < 0)
            return nullptr;
        return function ? &function->variables[index] : &program->globals[index];
    }
    void report(const char* message, const char* text) const
    {
        if (function)
            script_report_error(message, text);
    }
};

enum DeclaredKind { DECLARED_NONE, DECLARED_STRUCT, DECLARED_NUMBER, DECLARED_TEXT };

// Declares name with every type test that the line passes; returns the
// variable of the last test that matched.
int declare_by_line(const DeclarationTarget& target, const char* line, const char* name, bool indexed, int count,
                    DeclaredKind* kind, bool* is_float)
{
    int index = -1;
    *kind = DECLARED_NONE;
    if (std::strstr(line, "vector ")) {
        index = target.declare_struct(name, "vector", count);
        *kind = DECLARED_STRUCT;
    }
    if (std::strstr(line, "matrix ")) {
        index = target.declare_struct(name, "matrix", count);
        *kind = DECLARED_STRUCT;
    }
    if (std::strstr(line, "float ")) {
        index = target.declare(name, indexed ? VARIABLE_FLOAT_ARRAY : VARIABLE_FLOAT, indexed ? count : 0);
        *kind = DECLARED_NUMBER;
        *is_float = true;
    }
    if (std::strstr(line, "int ")) {
        index = target.declare(name, indexed ? VARIABLE_INT_ARRAY : VARIABLE_INT, indexed ? count : 0);
        *kind = DECLARED_NUMBER;
        *is_float = false;
    }
    if (std::strstr(line, "char* ") || std::strstr(line, "char * ")) {
        index = target.declare(name, VARIABLE_TEXT, 0);
        *kind = DECLARED_TEXT;
    }
    return index;
}

// Reads "{a, b, ...}" of an array declaration from the stream (the values may
// run over several lines) into the array; returns the number of values read.
int read_array_values(TextStream* stream, ScriptVariable* variable, bool as_float)
{
    stream->rewind();
    while (stream->position < stream->end && stream->data[stream->position] != '{' &&
           stream->data[stream->position] != '\r')
        stream->position++;
    if (stream->position >= stream->end || stream->data[stream->position] != '{')
        return 0;
    stream->position++;
    int values = 0;
    std::string piece;
    bool closed = false;
    while (!closed) {
        char c = stream->position < stream->end ? stream->data[stream->position++] : '}';
        if (c == '\r')
            stream->line++;
        if (c != ',' && c != '}') {
            piece += c;
            continue;
        }
        closed = c == '}';
        if (text_without_whitespace(piece).empty() && closed && values == 0)
            break;
        if (values < variable->count) {
            if (as_float && variable->float_data)
                variable->float_data[values] = std::strtof(piece.c_str(), nullptr);
            else if (!as_float && variable->int_data)
                variable->int_data[values] = static_cast<int32_t>(std::strtol(piece.c_str(), nullptr, 10));
        }
        values++;
        piece.clear();
    }
    char rest[SCRIPT_DECLARATION_LINE];
    text_stream_read_line(stream, rest, sizeof(rest));
    return values;
}

bool compile_declaration_line(TextStream* stream, const DeclarationTarget& target)
{
    stream->rewind();
    char line[SCRIPT_DECLARATION_LINE];
    line[0] = 0;
    text_stream_read_line(stream, line, sizeof(line));
    if (text_without_whitespace(line).empty())
        return true;
    text_tabs_to_blanks(line);
    cut_at_comment(line);

    bool indexed = std::strchr(line, '[') != nullptr;
    bool has_value = std::strchr(line, '=') != nullptr;
    int count = indexed ? bracket_count(line) : 1;
    if (count < 1) {
        target.report("error in definition...", line);
        return false;
    }
    DeclaredKind kind = DECLARED_NONE;
    bool is_float = false;

    if (std::strchr(line, ',') && !has_value) {
        std::string text(line);
        size_t semicolon = text.find(';');
        if (semicolon != std::string::npos)
            text.resize(semicolon);
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::string name = last_word(item);
            if (name.empty()) {
                target.report("error in definition...", line);
                return false;
            }
            declare_by_line(target, line, name.c_str(), indexed, count, &kind, &is_float);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return true;
    }

    char stop = indexed ? '[' : (has_value ? '=' : ';');
    const char* stop_at = std::strchr(line, stop);
    if (!stop_at) {
        target.report("error in definition...", line);
        return false;
    }
    std::string name = last_word(std::string(line, static_cast<size_t>(stop_at - line)));
    if (name.empty()) {
        target.report("error in definition...", line);
        return false;
    }
    int index = declare_by_line(target, line, name.c_str(), indexed, count, &kind, &is_float);
    ScriptVariable* variable = target.variable(index);
    if (!variable || !has_value)
        return true;

    if (kind == DECLARED_TEXT) {
        if (std::strchr(line, '"') && std::strchr(std::strchr(line, '"') + 1, '"')) {
            const char* quoted = text_quoted(line);
            std::free(variable->text);
            // text_size counts the writable bytes; the zero after them stays.
            variable->text_size = static_cast<int>(std::strlen(quoted));
            variable->text = static_cast<char*>(std::malloc(static_cast<size_t>(variable->text_size) + 1));
            std::memcpy(variable->text, quoted, static_cast<size_t>(variable->text_size) + 1);
        }
    } else if (kind == DECLARED_NUMBER && !indexed) {
        const char* mark = std::strpbrk(line, "=;");
        if (mark && *mark == '=') {
            std::string value(mark + 1, std::strcspn(mark + 1, ";"));
            bool read = false;
            if (std::strstr(line, "float "))
                read = std::sscanf(value.c_str(), "%f", &variable->initial_float) == 1;
            else
                read = std::sscanf(value.c_str(), "%d", &variable->initial_int) == 1;
            if (!read)
                target.report("error in definition...", line);
        }
    } else if (kind == DECLARED_NUMBER) {
        int values = read_array_values(stream, variable, variable->type == VARIABLE_FLOAT_ARRAY);
        if (target.function) {
            int stored = values < variable->count ? values : variable->count;
            std::free(variable->initial_data);
            variable->initial_data_size = 4 * stored;
            variable->initial_data = std::malloc(static_cast<size_t>(variable->initial_data_size) + 4);
            const void* data = variable->type == VARIABLE_FLOAT_ARRAY ? static_cast<const void*>(variable->float_data)
                                                                       : static_cast<const void*>(variable->int_data);
            if (data)
                std::memcpy(variable->initial_data, data, static_cast<size_t>(variable->initial_data_size));
            if (values != variable->count)
                script_report_error("number of data do not match definition...", line);
        }
    } else if (kind == DECLARED_STRUCT && !indexed && variable->struct_type == 0 && variable->float_data) {
        const char* open = std::strchr(line, '{');
        if (open) {
            std::string inside(open + 1, std::strcspn(open + 1, "}"));
            text_parse_float3(inside.c_str(), variable->float_data);
        }
    }
    return true;
}

} // namespace

bool ScriptProgram::compile_declaration(TextStream* stream)
{
    return compile_declaration_line(stream, DeclarationTarget{this, nullptr});
}

bool ScriptFunction::compile_declaration(TextStream* stream)
{
    return compile_declaration_line(stream, DeclarationTarget{nullptr, this});
}

bool ScriptStructType::define(const char* type_name, TextStream* stream)
{
    std::free(name);
    name = static_cast<char*>(std::malloc(std::strlen(type_name) + 1));
    std::strcpy(name, type_name);
    char line[SCRIPT_STATEMENT_TEXT];
    line[0] = 0;
    while (!text_stream_at_end(stream) && !text_has_open_brace(line))
        text_stream_read_line(stream, line, sizeof(line));
    while (!text_stream_at_end(stream) && !text_has_close_brace(line)) {
        text_stream_read_line(stream, line, sizeof(line));
        bool is_float = std::strstr(line, "float ") != nullptr;
        if (!is_float && !std::strstr(line, "int "))
            continue;
        const char* semicolon = std::strchr(line, ';');
        if (!semicolon)
            return false;
        const char* bracket = std::strchr(line, '[');
        int type = is_float ? VARIABLE_FLOAT : VARIABLE_INT;
        int count = 1;
        const char* name_end = semicolon;
        if (bracket && bracket < semicolon) {
            type = is_float ? VARIABLE_FLOAT_ARRAY : VARIABLE_INT_ARRAY;
            count = bracket_count(line);
            name_end = bracket;
            if (count < 1) {
                script_report_error("error in definition...", line);
                return false;
            }
        }
        std::string member = last_word(std::string(line, static_cast<size_t>(name_end - line)));
        if (!add_member(member.c_str(), type, count))
            return false;
    }
    return true;
}

bool ScriptFunction::parse_parameters(const char* text)
{
    std::string list(text);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int type = 0;
        int struct_type = -1;
        if (item.find("int ") != std::string::npos)
            type = VARIABLE_INT;
        else if (item.find("char*") != std::string::npos || item.find("char *") != std::string::npos)
            type = VARIABLE_TEXT;
        else if (item.find("float ") != std::string::npos)
            type = VARIABLE_FLOAT;
        else if (item.find("vector ") != std::string::npos) {
            type = VARIABLE_STRUCT;
            struct_type = 0;
        } else if (item.find("matrix ") != std::string::npos) {
            type = VARIABLE_STRUCT;
            struct_type = 1;
        }
        if (type == 0 || parameter_count >= SCRIPT_MAX_PARAMETERS)
            return false;
        ScriptVariable& parameter = variables[SCRIPT_MAX_LOCALS + parameter_count];
        std::free(parameter.name);
        parameter = ScriptVariable();
        parameter.type = type;
        parameter.struct_type = struct_type;
        parameter.owns_data = false;
        std::string parameter_name = last_word(item);
        parameter.name = static_cast<char*>(std::calloc(SCRIPT_STATEMENT_TEXT, 1));
        std::strncpy(parameter.name, parameter_name.c_str(), SCRIPT_STATEMENT_TEXT - 1);
        parameter_count++;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

bool ScriptProgram::compile_block(TextStream* stream)
{
    char line[SCRIPT_STATEMENT_TEXT];
    line[0] = 0;
    text_stream_read_line(stream, line, sizeof(line));
    while (!text_stream_at_end(stream) && !text_has_open_brace(line))
        text_stream_read_line(stream, line, sizeof(line));
    std::string previous = line;
    while (!text_stream_at_end(stream) && previous.find('}') == std::string::npos) {
        stream->rewind_line = stream->line;
        stream->rewind_position = stream->position;
        line[0] = 0;
        text_stream_read_line(stream, line, sizeof(line));
        cut_at_comment(line);
        previous = line;
        script_set_line(stream->line);

        if (std::strstr(line, "struct")) {
            if (!std::strchr(line, ';')) {
                std::string compact = text_without_whitespace(line);
                std::string type_name = compact.size() > 6 ? compact.substr(6) : std::string();
                if (struct_type_count < SCRIPT_MAX_STRUCT_TYPES) {
                    struct_types[struct_type_count].define(type_name.c_str(), stream);
                    struct_type_count++;
                } else {
                    // The members are still consumed so that they are not
                    // read as globals.
                    script_report_error("too many structures...", line);
                    ScriptStructType discarded;
                    discarded.define(type_name.c_str(), stream);
                    discarded.free_members();
                }
            } else {
                std::string before = trim_right(std::string(line, std::strcspn(line, ";")));
                size_t blank = before.find_last_of(" \t");
                std::string variable = blank == std::string::npos ? before : before.substr(blank + 1);
                std::string head = trim_right(blank == std::string::npos ? std::string() : before.substr(0, blank));
                size_t type_blank = head.find_last_of(" \t");
                std::string type_name = type_blank == std::string::npos ? head : head.substr(type_blank + 1);
                int count = bracket_count(variable.c_str());
                variable = variable.substr(0, variable.find('['));
                if (!variable.empty())
                    declare_struct_global(variable.c_str(), type_name.c_str(), count);
            }
            continue;
        }
        if (std::strchr(line, '(')) {
            int return_kind = 0;
            if (std::strstr(line, "void"))
                return_kind = 0;
            else if (std::strstr(line, "int") || std::strstr(line, "float"))
                return_kind = 1;
            ScriptFunction** entry = nullptr;
            const char* entry_name = nullptr;
            if (std::strstr(line, "LOOP")) {
                entry = &loop;
                entry_name = "LOOP";
            } else if (std::strstr(line, "OPEN")) {
                entry = &open;
                entry_name = "OPEN";
            } else if (std::strstr(line, "CLOSE")) {
                entry = &close;
                entry_name = "CLOSE";
            }
            ScriptFunction* function = nullptr;
            const char* parameters = nullptr;
            std::string parameter_text;
            if (entry) {
                delete *entry;
                function = new ScriptFunction();
                function->set_name(entry_name);
                function->return_kind = return_kind;
                prepare_function(function);
                *entry = function;
            } else {
                text_tabs_to_blanks(line);
                std::string head = trim_right(std::string(line, std::strcspn(line, "(")));
                size_t blank = head.find_last_of(" *");
                std::string function_name = blank == std::string::npos ? head : head.substr(blank + 1);
                const char* inside = text_parenthesised(line);
                parameter_text = inside ? inside : "";
                parameters = parameter_text.c_str();
                function = add_function(function_name.c_str(), return_kind);
                if (!function) {
                    ScriptFunction discarded;
                    discarded.struct_types = struct_types;
                    discarded.struct_type_count = &struct_type_count;
                    discarded.compile_body(stream, parameters);
                    continue;
                }
            }
            if (!function->compile_body(stream, parameters)) {
                function->body_failed = true;
                return false;
            }
            continue;
        }
        if (text_is_declaration(line) && compile_declaration(stream))
            previous.clear();
    }
    return true;
}
