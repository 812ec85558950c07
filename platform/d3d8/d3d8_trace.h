// The facade's call trace, in the Direct3D 9 trace's line format with the
// Direct3D 8 names and arguments (see d3d8_test_hooks.h).
#pragma once

#include <string>

#include "platform/d3d8/d3d8_types.h"
#include "platform/d3d9/d3d9_trace.h"

extern bool g_d3d8_trace_on;

void d3d8_trace_line(std::string line);

// "{width, height, format}", as the Direct3D 9 trace writes its parameters.
void d3d9_trace_arg(std::string& out, const D3DPRESENT_PARAMETERS8* params);

template <class... Args>
void d3d8_trace(const char* name, const Args&... args)
{
    if (g_d3d8_trace_on)
        d3d8_trace_line(d3d_trace_format(name, args...));
}
