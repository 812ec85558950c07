// ps.1.4 assembly to the GLSL fragment body the device expects: texture
// coordinates read from oTn, colours from oD0/oD1, samplers s0..s7, pixel
// constants cp[], and the result r0 handed to d3d_write_color.
#pragma once

#include "platform/d3dx9/shader_asm.h"

#include <string>

constexpr int PS14_TEMP_COUNT = 6;
constexpr int PS14_CONST_COUNT = 8;
constexpr int PS14_TEXCOORD_COUNT = 6;

// Translates a parsed ps.1.4 program into a GLSL body; refuses what the model
// does not allow with "(line): message" in error.
bool ps14_translate(const AsmProgram& program, std::string* body, std::string* error);
