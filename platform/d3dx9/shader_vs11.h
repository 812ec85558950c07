// vs.1.1 assembly to the GLSL vertex body the device expects: inputs declared
// by location, outputs kept in locals (they may be read back) and copied out
// at the end, oD0/oD1 clamped to [0, 1], then d3d_set_position(oPos).
#pragma once

#include "platform/d3dx9/shader_asm.h"

#include <string>
#include <vector>

// One declared input: usage and usage index (Direct3D declaration usage
// values) bound to input register reg.
struct GlslVertexInput {
    unsigned char usage;
    unsigned char usage_index;
    unsigned char reg;
};

struct VertexShaderGlsl {
    std::string body;
    std::vector<GlslVertexInput> inputs;
};

constexpr int VS11_TEMP_COUNT = 12;
constexpr int VS11_CONST_COUNT = 96;
constexpr int VS11_INPUT_COUNT = 16;

// Translates a parsed vs.1.1 program; refuses what the model does not allow
// with "(line): message" in error.
bool vs11_translate(const AsmProgram& program, VertexShaderGlsl* out, std::string* error);
