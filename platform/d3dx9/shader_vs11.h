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

// The input a register read without a dcl line stands for when a declaration
// block lists it in a stream: the fixed register meanings of the older
// vertex shader model, where stream 1 carries the second position (v1),
// normal (v4) and texture coordinates (v8) of a tweened mesh. False for a
// register without a meaning.
bool vs11_stream_input(int reg, int stream, GlslVertexInput* input);

// Translates a parsed vs.1.1 program; refuses what the model does not allow
// with "(line): message" in error. Inputs read without a dcl line take their
// meaning from stream_inputs (a declaration block's entries) when it lists
// them, else their stream-0 meaning.
bool vs11_translate(const AsmProgram& program, VertexShaderGlsl* out, std::string* error,
                    const std::vector<GlslVertexInput>& stream_inputs = {});
