#include "engine/bump_technique.h"

#include "engine/renderer.h"

const char* bump_technique(const Renderer& r)
{
    const int filter = r.options.get("Bf");
    if (filter == 1 || filter == 2)
        return g_caps_multitexture ? "T2" : "T3";
    if (g_caps_ps14)
        return "T0";
    if (g_caps_dot3)
        return "T1";
    return g_caps_multitexture ? "T2" : "T3";
}
