/*
 * Lines collect in one list until d3d8_trace_clear empties it; switching the trace off keeps them.
 * The flag is tested in the d3d8_trace template, so d3d8_trace_line appends unconditionally.
 */
#include "platform/d3d8/d3d8_trace.h"

#include <vector>

#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_test_hooks.h"

bool g_d3d8_trace_on = false;

namespace {
std::vector<std::string> g_trace;
}

void d3d8_trace_line(std::string line) { g_trace.push_back(std::move(line)); }

void d3d9_trace_arg(std::string& out, const D3DPRESENT_PARAMETERS8* params)
{
    if (!params) {
        out += "null";
        return;
    }
    // Converted so that the Direct3D 9 overload does the formatting.
    const D3DPRESENT_PARAMETERS params9 = d3d8_present_parameters_to9(*params);
    d3d9_trace_arg(out, &params9);
}

void d3d8_trace_enable(bool on) { g_d3d8_trace_on = on; }

void d3d8_trace_clear() { g_trace.clear(); }

const std::vector<std::string>& d3d8_trace_calls() { return g_trace; }
