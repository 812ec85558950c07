// Binding a program to the game: host functions become native functions of
// the program, every function is finalised, globals get their initial values.
#include "script/script_errors.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include <cstring>
#include <string>

namespace {

int count_rows(const HostBinding* host)
{
    int n = 0;
    while (host && host[n].kind != HOST_END)
        n++;
    return n;
}

int count_fields(const ThisField* fields)
{
    int n = 0;
    while (fields && fields[n].kind != THIS_END)
        n++;
    return n;
}

} // namespace

void ScriptProgram::bind_tables(const HostBinding* host, const ThisField* fields)
{
    host_table = host;
    this_table = fields;
    int host_variables = count_rows(host);
    int this_fields = count_fields(fields);
    auto bind = [&](ScriptFunction* function) {
        function->host_table = host;
        function->this_table = fields;
        function->first_of_program = functions;
        function->globals = globals;
        function->global_count = global_count;
        function->host_variable_count = host_variables;
        function->this_field_count = this_fields;
    };
    for (ScriptFunction* f = functions; f; f = f->next)
        bind(f);
    for (ScriptFunction* f : {loop, open, close})
        if (f)
            bind(f);
}

bool ScriptProgram::bind_host(const HostBinding* host, const ThisField* fields)
{
    int row = count_rows(host);
    if (host) {
        for (row = row + 1; host[row].kind != HOST_END; row++) {
            if (!host[row].name)
                continue;
            std::string prototype = host[row].name;
            size_t paren = prototype.find('(');
            std::string head = prototype.substr(0, paren);
            size_t end = head.find_last_not_of(" \t");
            head = end == std::string::npos ? std::string() : head.substr(0, end + 1);
            size_t blank = head.find_last_of(" \t*=");
            std::string function_name = blank == std::string::npos ? head : head.substr(blank + 1);
            ScriptFunction* function = add_function(function_name.c_str(), 1);
            if (!function)
                break;
            const char* inside = text_parenthesised(prototype.c_str());
            std::string parameters = inside ? inside : "";
            if (!text_without_whitespace(parameters).empty() && !function->parse_parameters(parameters.c_str()))
                function->parameter_count = 0;
            if (host[row].int_function) {
                function->kind = 1;
                function->native_int = host[row].int_function;
            } else {
                function->kind = 2;
                function->native_float = host[row].float_function;
            }
        }
    }
    bind_tables(host, fields);
    if (!loop)
        return false;
    for (ScriptFunction* f : {loop, open, close})
        if (f)
            f->finalise();
    int n = 0;
    for (ScriptFunction* f = functions; f && n < SCRIPT_MAX_CALLABLE; f = f->next, n++) {
        callable[n] = f;
        f->finalise();
    }
    for (ScriptFunction* f : {loop, open, close})
        if (f)
            std::memcpy(f->callable, callable, sizeof(callable));
    for (int i = 0; i < n; i++)
        std::memcpy(callable[i]->callable, callable, sizeof(callable));
    for (int i = 0; i < global_count; i++) {
        if (globals[i].type == VARIABLE_INT)
            globals[i].int_value = globals[i].initial_int;
        else if (globals[i].type == VARIABLE_FLOAT)
            globals[i].float_value = globals[i].initial_float;
    }
    return true;
}
