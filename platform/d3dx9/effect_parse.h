// Effect text parsed into parameters, techniques and passes; the pass shaders
// are translated to GLSL here so that every refusal is made at creation.
#pragma once

#include "platform/d3dx9/effect_states.h"
#include "platform/d3dx9/shader_vs11.h"

#include <cstddef>
#include <string>
#include <vector>

enum class EffectParamType : unsigned char { Texture, Matrix, Vector, Dword };

struct EffectParamDecl {
    std::string name;
    EffectParamType type;
};

enum class EffectValueSource : unsigned char {
    Literal,   // value
    Parameter, // param
    Floats,    // floats (constant registers)
    Shader,    // shader, -1 for NULL
};

struct EffectAssignment {
    const EffectStateInfo* state = nullptr;
    int index = 0; // stage, sampler or first register
    EffectValueSource source = EffectValueSource::Literal;
    DWORD value = 0;
    int param = -1;
    std::vector<float> floats;
    int shader = -1;
    int line = 0;
};

struct EffectPassDesc {
    std::string name;
    std::vector<EffectAssignment> assignments;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectPassDesc> passes;
};

struct EffectShaderDesc {
    bool pixel = false;
    int line = 0;                        // where its asm block starts
    std::string glsl;                    // body handed to the device
    std::vector<GlslVertexInput> inputs; // vertex shaders
};

struct EffectDesc {
    std::vector<EffectParamDecl> params;
    std::vector<EffectTechniqueDesc> techniques;
    std::vector<EffectShaderDesc> shaders;
};

// Parses effect text. On failure returns false and sets error to
// "effect(line): message".
bool effect_parse(const char* text, size_t length, EffectDesc* out, std::string* error);
