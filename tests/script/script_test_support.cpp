#include "tests/script/script_test_support.h"

#include "script/description_file.h"

#include <cstring>

TestHost g_test_host;

namespace {

int32_t host_anim(ScriptVariable*)
{
    return ++g_test_host.anim_calls;
}

int32_t host_lookat(ScriptVariable* parameters)
{
    g_test_host.lookat_x = parameters[0].float_value;
    g_test_host.lookat_y = parameters[1].float_value;
    return 1;
}

float host_half(ScriptVariable* parameters)
{
    return parameters[0].float_value / 2.0f;
}

} // namespace

const HostBinding TEST_HOST_TABLE[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T", nullptr, &g_test_host.delta_t, nullptr, nullptr},
    {HOST_INT_VARIABLE, "COLLISION_HAUT_ECRAN", &g_test_host.collision, nullptr, nullptr, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
    {HOST_FUNCTION, "int ANIM()", nullptr, nullptr, host_anim, nullptr},
    {HOST_FUNCTION, "int LOOKAT(float x,float y)", nullptr, nullptr, host_lookat, nullptr},
    {HOST_FUNCTION, "float HALF(float v)", nullptr, nullptr, nullptr, host_half},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const ThisField TEST_THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"},   {THIS_FLOAT, "THIS.y"},   {THIS_INT, "THIS.status"},
    {THIS_FLOAT, "THIS.t"},   {THIS_INT, "THIS.entier1"}, {THIS_FLOAT, "THIS.flottant1"},
    {THIS_END, nullptr},
};

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void read_script(ScriptProgram* program, const std::string& code)
{
    static const SchemaEntry SCHEMA[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    std::string text = crlf("PROG\n{\n" + code + "\n}\n");
    g_script_program = program;
    script_text_read(SCHEMA, text.data(), static_cast<uint32_t>(text.size()));
    g_script_program = nullptr;
}

bool load_script(ScriptProgram* program, const std::string& code, const HostBinding* host)
{
    read_script(program, code);
    return program->bind_host(host, TEST_THIS_TABLE);
}

float global_float(const ScriptProgram& program, const char* name)
{
    for (int i = 0; i < program.global_count; i++)
        if (std::strcmp(program.globals[i].name, name) == 0)
            return program.globals[i].type == VARIABLE_INT ? static_cast<float>(program.globals[i].int_value)
                                                           : program.globals[i].float_value;
    return -12345.0f;
}

int32_t global_int(const ScriptProgram& program, const char* name)
{
    for (int i = 0; i < program.global_count; i++)
        if (std::strcmp(program.globals[i].name, name) == 0)
            return program.globals[i].type == VARIABLE_INT ? program.globals[i].int_value
                                                           : static_cast<int32_t>(program.globals[i].float_value);
    return -12345;
}
