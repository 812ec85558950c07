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
    char text[64];
    snprintf(text, sizeof text, "{%u, %u, %u}", params->BackBufferWidth, params->BackBufferHeight,
             (unsigned)params->BackBufferFormat);
    out += text;
}

void d3d9_trace_arg(std::string& out, const D3DVIEWPORT9* viewport)
{
    if (!viewport) {
        out += "null";
        return;
    }
    char text[96];
    snprintf(text, sizeof text, "{%u, %u, %u, %u, %g, %g}", viewport->X, viewport->Y, viewport->Width,
             viewport->Height, viewport->MinZ, viewport->MaxZ);
    out += text;
}

void d3d9_trace_enable(bool on) { g_d3d9_trace_on = on; }

void d3d9_trace_clear() { g_trace.clear(); }

const std::vector<std::string>& d3d9_trace_calls() { return g_trace; }
