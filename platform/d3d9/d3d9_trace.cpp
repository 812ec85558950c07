#include "platform/d3d9/d3d9_trace.h"

#include <vector>

#include "platform/d3d9/d3d9_test_hooks.h"

bool g_d3d9_trace_on = false;

namespace {
std::vector<std::string> g_trace;
}

void d3d9_trace_line(std::string line) { g_trace.push_back(std::move(line)); }

void d3d9_trace_arg(std::string& out, const D3DPRESENT_PARAMETERS* params)
{
    if (!params) {
        out += "null";
        return;
    }
    out += "{" + std::to_string(params->BackBufferWidth) + ", " + std::to_string(params->BackBufferHeight) +
           ", " + std::to_string((unsigned)params->BackBufferFormat) + "}";
}

void d3d9_trace_arg(std::string& out, const D3DVIEWPORT9* viewport)
{
    if (!viewport) {
        out += "null";
        return;
    }
    out += "{" + std::to_string(viewport->X) + ", " + std::to_string(viewport->Y) + ", " +
           std::to_string(viewport->Width) + ", " + std::to_string(viewport->Height) + ", ";
    d3d9_trace_arg(out, viewport->MinZ);
    out += ", ";
    d3d9_trace_arg(out, viewport->MaxZ);
    out += "}";
}

void d3d9_trace_enable(bool on) { g_d3d9_trace_on = on; }

void d3d9_trace_clear() { g_trace.clear(); }

const std::vector<std::string>& d3d9_trace_calls() { return g_trace; }
