// Compiles script text into a program bound to a small host table and THIS
// record, the way the game binds an enemy type.
#pragma once

#include "script/script_program.h"

#include <string>

struct TestCreature {
    float x = 0.0f;
    float y = 0.0f;
    int32_t status = 0;
    float t = 0.0f;
    int32_t entier1 = 0;
    float flottant1 = 0.0f;
};

struct TestHost {
    float delta_t = 0.5f;
    int32_t collision = 0;
    int32_t anim_calls = 0;
    float lookat_x = 0.0f;
    float lookat_y = 0.0f;
};

extern TestHost g_test_host;
extern const HostBinding TEST_HOST_TABLE[];
extern const ThisField TEST_THIS_TABLE[];

// Wraps code in a PROG block (LF line ends become CR LF), reads it through the
// description reader into program and binds it. Returns the bind result.
bool load_script(ScriptProgram* program, const std::string& code, const HostBinding* host = TEST_HOST_TABLE);
// The same without binding: statement texts stay as the compiler wrote them.
void read_script(ScriptProgram* program, const std::string& code);
// Converts LF line ends to CR LF.
std::string crlf(const std::string& text);

// Global lookups for checks.
float global_float(const ScriptProgram& program, const char* name);
int32_t global_int(const ScriptProgram& program, const char* name);
