// Formatting of the call trace (see d3d9_test_hooks.h for its line format).
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/d3d9/d3d9_types.h"

extern bool g_d3d9_trace_on;

void d3d9_trace_line(std::string line);

inline void d3d9_trace_arg(std::string& out, const char* text) { out += text; }
inline void d3d9_trace_arg(std::string& out, const std::string& text) { out += text; }
inline void d3d9_trace_arg(std::string& out, float value)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%g", value);
    out += buffer;
}
void d3d9_trace_arg(std::string& out, const D3DPRESENT_PARAMETERS* params);
void d3d9_trace_arg(std::string& out, const D3DVIEWPORT9* viewport);

template <class T>
void d3d9_trace_arg(std::string& out, T value)
{
    if constexpr (std::is_pointer_v<T>) {
        out += value ? "obj" : "null";
    } else if constexpr (std::is_enum_v<T>) {
        out += std::to_string(static_cast<long long>(value));
    } else {
        static_assert(std::is_integral_v<T>);
        out += std::to_string(static_cast<long long>(value));
    }
}

// "Name(a, b, c)": the line format of the Direct3D call traces.
template <class... Args>
std::string d3d_trace_format(const char* name, const Args&... args)
{
    std::string line = name;
    line += '(';
    bool first = true;
    ((line += first ? "" : ", ", first = false, d3d9_trace_arg(line, args)), ...);
    line += ')';
    return line;
}

template <class... Args>
void d3d9_trace(const char* name, const Args&... args)
{
    if (g_d3d9_trace_on)
        d3d9_trace_line(d3d_trace_format(name, args...));
}
