// The bump effects' technique by the options and the device's capabilities.
#pragma once

struct Renderer;

// "T2" or "T3" (multitexture or not) when option "Bf" is 1 or 2; else "T0"
// with pixel shader 1.4, "T1" with DotProduct3, then "T2" or "T3".
const char* bump_technique(const Renderer& r);
