// Counting the facade's trace lines in tests of the renderer's Direct3D 8 form.
#pragma once

#include "platform/d3d8/d3d8_test_hooks.h"

#include <string>

// The number of Direct3D 8 trace lines that start with the prefix.
inline int d3d8_trace_count(const char* prefix)
{
    int count = 0;
    for (const std::string& line : d3d8_trace_calls())
        count += line.rfind(prefix, 0) == 0;
    return count;
}
