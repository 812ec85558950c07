// The statement machine. Runs are bounded: a statement budget per top-level
// run, a call depth, and checked loop stacks.
#include "script/script_errors.h"
#include "script/script_program.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

char g_empty_text[1] = "";
int g_call_depth = 0;
int g_steps = 0;
bool g_aborted = false;
int g_run_budget = SCRIPT_RUN_BUDGET;
int g_last_run_steps = 0;
bool g_last_run_cut = false;

void abort_run(const char* message)
{
    if (!g_aborted)
        script_report_error(message, "");
    g_aborted = true;
}

struct ForEntry {
    int index;
    int while_depth;   // while entries below this for loop
};

} // namespace

void ScriptFunction::reset_locals()
{
    for (int i = 0; i < local_count; i++) {
        ScriptVariable& v = variables[i];
        if (v.type == VARIABLE_INT) {
            v.int_value = v.initial_int;
        } else if (v.type == VARIABLE_FLOAT) {
            v.float_value = v.initial_float;
        } else if (v.type == VARIABLE_INT_ARRAY || v.type == VARIABLE_FLOAT_ARRAY) {
            void* data = v.type == VARIABLE_INT_ARRAY ? static_cast<void*>(v.int_data) : static_cast<void*>(v.float_data);
            if (!data)
                continue;
            size_t bytes = static_cast<size_t>(v.count) * 4;
            size_t initial = v.initial_data ? static_cast<size_t>(v.initial_data_size) : 0;
            if (initial > bytes)
                initial = bytes;
            if (initial)
                std::memcpy(data, v.initial_data, initial);
            std::memset(static_cast<char*>(data) + initial, 0, bytes - initial);
        }
    }
}

void ScriptFunction::clear_parameters()
{
    for (int k = 0; k < SCRIPT_MAX_PARAMETERS; k++) {
        ScriptVariable& p = variables[SCRIPT_MAX_LOCALS + k];
        p.text = g_empty_text;
        p.text_size = 0;
        p.int_value = 0;
        p.float_value = 0.0f;
        p.int_data = nullptr;
        p.float_data = nullptr;
        p.count = 0;
    }
}

void ScriptFunction::release_parameters()
{
    for (int k = 0; k < parameter_count; k++) {
        ScriptVariable& p = variables[SCRIPT_MAX_LOCALS + k];
        p.text = nullptr;
        p.text_size = 0;
        p.int_data = nullptr;
        p.float_data = nullptr;
        p.count = 0;
    }
}

int32_t ScriptFunction::run(void* object)
{
    return execute(object);
}

int32_t ScriptFunction::execute(void* object)
{
    if (kind == 1) {
        int32_t result = native_int ? native_int(&variables[SCRIPT_MAX_LOCALS]) : 0;
        release_parameters();
        return result;
    }
    if (kind == 2) {
        float result = native_float ? native_float(&variables[SCRIPT_MAX_LOCALS]) : 0.0f;
        release_parameters();
        return script_float_to_int(result);
    }
    return run_statements(object);
}

float ScriptFunction::execute_float(void* object)
{
    if (kind == 1) {
        int32_t result = native_int ? native_int(&variables[SCRIPT_MAX_LOCALS]) : 0;
        release_parameters();
        return static_cast<float>(result);
    }
    if (kind == 2) {
        float result = native_float ? native_float(&variables[SCRIPT_MAX_LOCALS]) : 0.0f;
        release_parameters();
        return result;
    }
    return static_cast<float>(run_statements(object));
}

int32_t ScriptFunction::run_statements(void* object)
{
    if (!finalised || body_failed) {
        release_parameters();
        return 0;
    }
    if (g_call_depth == 0) {
        g_steps = 0;
        g_aborted = false;
    }
    if (g_call_depth >= SCRIPT_CALL_DEPTH) {
        abort_run("call depth limit reached...");
        release_parameters();
        return 0;
    }
    g_call_depth++;
    this_object = object;
    this_ints = static_cast<int32_t*>(object);
    this_floats = static_cast<float*>(object);
    reset_locals();

    const int count = static_cast<int>(statements.size());
    ForEntry for_stack[SCRIPT_LOOP_STACK];
    int for_depth = 0;
    int while_stack[SCRIPT_LOOP_STACK];
    int while_depth = 0;
    int switch_level = 0;
    int32_t result = 0;
    int index = 0;
    while (index < count) {
        if (g_aborted)
            break;
        if (++g_steps > g_run_budget) {
            abort_run("statement budget exhausted...");
            break;
        }
        const ScriptStatement& s = statements[index];
        int next = index + 1;
        switch (s.kind) {
        case TYPE_OPERATION: {
            char op = s.operator_text[0];
            if (op == '=' && s.first_tree) {
                store_float(eval_float(s.first_tree), s.third_tree);
            } else if (op == '=' && s.struct_assign) {
                store_struct_text(s.target_text, eval_struct_range(s.expression_text, 0,
                                                                   static_cast<int>(std::strlen(s.expression_text))));
            } else if (op == '=') {
                int size = 0;
                char* block = eval_pointer_block(s.second_tree, &size);
                set_pointer_text(s.target_text, block, size);
            } else if (op == '+' || op == '-') {
                float sign = op == '+' ? 1.0f : -1.0f;
                if (s.operator_text[1] == '=')
                    add_float(sign * eval_float(s.first_tree), s.third_tree);
                else
                    add_float(sign, s.third_tree);
            }
            break;
        }
        case TYPE_CONDITION:
            if (!eval_condition(s.first_tree))
                next = s.jump;
            break;
        case TYPE_ELSE:
            next = s.jump;
            break;
        case TYPE_WHILE:
            if (while_depth >= SCRIPT_LOOP_STACK) {
                abort_run("too many nested loops...");
                break;
            }
            if (eval_condition(s.first_tree))
                while_stack[while_depth++] = index;
            else
                next = s.jump;
            break;
        case TYPE_ENDWHILE: {
            if (while_depth == 0) {
                abort_run("loop end without loop...");
                break;
            }
            int w = while_stack[--while_depth];
            if (eval_condition(statements[w].first_tree)) {
                while_stack[while_depth++] = w;
                next = w + 1;
            }
            break;
        }
        case TYPE_FOR:
            if (for_depth >= SCRIPT_LOOP_STACK) {
                abort_run("too many nested loops...");
                break;
            }
            store_int(eval_int(s.second_tree), s.first_tree);
            if (eval_condition(s.third_tree))
                for_stack[for_depth++] = ForEntry{index, while_depth};
            else
                next = s.jump;
            break;
        case TYPE_NEXT: {
            if (for_depth == 0) {
                abort_run("loop end without loop...");
                break;
            }
            ForEntry entry = for_stack[--for_depth];
            const ScriptStatement& f = statements[entry.index];
            add_float(static_cast<float>(f.step), f.first_tree);
            if (eval_condition(f.third_tree)) {
                for_stack[for_depth++] = entry;
                next = entry.index + 1;
            }
            break;
        }
        case TYPE_SWITCH: {
            int32_t value = eval_int(s.first_tree);
            next = count;
            for (int j = index + 1; j < count; j++) {
                if (statements[j].kind == TYPE_ENDSWITCH) {
                    next = j + 1;
                    break;
                }
                if (statements[j].kind == TYPE_CASE && eval_int(statements[j].first_tree) == value) {
                    switch_level = for_depth + 1;
                    next = j + 1;
                    break;
                }
            }
            break;
        }
        case TYPE_BREAK:
            if (switch_level > for_depth) {
                next = count;
                for (int j = index + 1; j < count; j++) {
                    if (statements[j].kind == TYPE_ENDSWITCH) {
                        next = j + 1;
                        break;
                    }
                }
                switch_level = 0;
            } else if (for_depth > 0) {
                next = count;
                for (int j = index + 1; j < count; j++) {
                    if (statements[j].kind == TYPE_NEXT) {
                        next = j + 1;
                        break;
                    }
                }
                // Leaving the for loop also leaves the while loops inside it.
                while_depth = for_stack[--for_depth].while_depth;
            }
            break;
        case TYPE_ENDSWITCH:
            switch_level = 0;
            break;
        case TYPE_RETOUR:
            result = eval_int_node(s.first_tree, true);
            next = count;
            break;
        case TYPE_ACTION:
            if (s.call_form == 'F') {
                ScriptFunction* callee = s.first_tree && s.first_tree->slot >= 0 &&
                                                 s.first_tree->slot < SCRIPT_MAX_CALLABLE
                                             ? callable[s.first_tree->slot]
                                             : nullptr;
                if (callee) {
                    bind_arguments(callee, s.first_tree->link);
                    callee->run(this_object);
                }
            } else if (s.call_form == 'X') {
                call_memory_builtin(s);
            } else if (s.call_form == 'M' || s.call_form == 'N') {
                run_method(s);
            }
            break;
        default:
            break;
        }
        index = next < 0 ? count : next;
    }
    if (g_aborted)
        result = 0;
    g_call_depth--;
    if (g_call_depth == 0) {
        g_last_run_steps = g_steps < g_run_budget ? g_steps : g_run_budget;
        g_last_run_cut = g_aborted;
    }
    release_parameters();
    return result;
}

void script_set_run_budget(int statements)
{
    g_run_budget = statements < 1 ? 1 : (statements > SCRIPT_RUN_BUDGET ? SCRIPT_RUN_BUDGET : statements);
}

int script_last_run_steps()
{
    return g_last_run_steps;
}

bool script_last_run_cut()
{
    return g_last_run_cut;
}

void ScriptFunction::run_method(const ScriptStatement& statement)
{
    const char* text = statement.operator_text;
    int number = static_cast<unsigned char>(text[1]) - 128;
    const char* colon = std::strchr(text, ':');
    const char* paren = colon ? std::strchr(colon, '(') : nullptr;
    if (!paren || paren - colon < 3)
        return;
    ScriptVariable* object = variable_of(colon[1], static_cast<unsigned char>(colon[2]) - 128);
    bool matrix = statement.call_form == 'M';
    if (!object || object->type != VARIABLE_STRUCT || !object->float_data ||
        object->struct_type != (matrix ? 1 : 0))
        return;
    int depth = 0;
    const char* close = paren;
    for (; *close; close++) {
        if (*close == '(')
            depth++;
        else if (*close == ')' && --depth == 0)
            break;
    }
    std::string arguments(paren + 1, static_cast<size_t>(close - paren - 1));
    float a[SCRIPT_BUILTIN_ARGS] = {};
    eval_float_list(arguments.c_str(), a, SCRIPT_BUILTIN_ARGS);
    float* w = object->float_data;
    if (!matrix) {
        if (number == 0)
            w[0] = w[1] = w[2] = 0.0f;
        else if (number == 1) {
            w[0] = a[0];
            w[1] = a[1];
            w[2] = a[2];
        }
        return;
    }
    float m[16] = {};
    switch (number) {
    case 0:
    case 2:
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        if (number == 2) {
            m[12] = a[0];
            m[13] = a[1];
            m[14] = a[2];
        }
        break;
    case 1: {
        float cx = std::cos(a[0]), sx = std::sin(a[0]);
        float cy = std::cos(a[1]), sy = std::sin(a[1]);
        float cz = std::cos(a[2]), sz = std::sin(a[2]);
        m[0] = cz * cy;
        m[1] = -sz * cy;
        m[2] = sy;
        m[4] = sx * cz * sy + sz * cx;
        m[5] = cz * cx - sx * sz * sy;
        m[6] = -cy * sx;
        m[8] = sz * sx - cx * cz * sy;
        m[9] = cx * sz * sy + cz * sx;
        m[10] = cy * cx;
        m[15] = 1.0f;
        break;
    }
    case 3:
        m[0] = a[0];
        m[5] = a[1];
        m[10] = a[2];
        m[15] = 1.0f;
        break;
    default:
        return;
    }
    std::memcpy(w, m, sizeof(m));
}
