// A small host table and THIS record for the script fuzz targets, bound the
// way the game binds an enemy type, and the runs a bound program gets.
#pragma once

#include "script/script_program.h"

namespace fuzz_host {

inline float delta_t = 1.0f;
inline int32_t flag = 0;

inline int32_t count(ScriptVariable* parameters)
{
    return parameters[0].int_value + 1;
}

inline float half(ScriptVariable* parameters)
{
    return parameters[0].float_value / 2.0f;
}

inline int32_t look_at(ScriptVariable* parameters)
{
    return parameters[0].float_value < parameters[1].float_value;
}

inline const HostBinding HOST[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T", nullptr, &delta_t, nullptr, nullptr},
    {HOST_INT_VARIABLE, "FLAG", &flag, nullptr, nullptr, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
    {HOST_FUNCTION, "int COUNT(int n)", nullptr, nullptr, count, nullptr},
    {HOST_FUNCTION, "float HALF(float v)", nullptr, nullptr, nullptr, half},
    {HOST_FUNCTION, "int LOOKAT(float x,float y)", nullptr, nullptr, look_at, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
};

inline const ThisField THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"}, {THIS_FLOAT, "THIS.y"}, {THIS_INT, "THIS.status"}, {THIS_END, nullptr},
};

// Binds the program and, when it binds, runs OPEN, LOOP three times with a
// THIS record and three times without, then CLOSE.
inline void bind_and_run(ScriptProgram& program)
{
    if (!program.bind_host(HOST, THIS_TABLE)) return;
    float record[3] = {};
    if (program.open) program.open->run(record);
    for (int run = 0; run < 3; run++) {
        program.loop->run(record);
        program.loop->run(nullptr);
    }
    if (program.close) program.close->run(record);
}

} // namespace fuzz_host
