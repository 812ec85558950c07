// The state names an effect pass may assign and the value words each accepts.
// Names and words match case-insensitively.
#pragma once

#include "platform/d3d9/d3d9_types.h"

#include <string>

enum class EffectStateKind : unsigned char {
    Render,               // SetRenderState(code, value)
    Stage,                // SetTextureStageState(index, code, value)
    Sampler,              // SetSamplerState(index, code, value)
    Texture,              // SetTexture(index, <parameter>)
    VertexShaderConstant, // registers index.., code = register count (0: by parameter type)
    PixelShaderConstant,
    VertexShader,
    PixelShader,
};

enum class EffectValueKind : unsigned char {
    None,    // no value word (textures, constants, shaders)
    Number,  // numbers only
    Bool,
    ZBuffer,
    Shade,
    Cull,
    Compare,
    Blend,
    StencilOp,
    TextureOp,
    TextureArg,
    Address,
    Filter,
    Float,     // a float stored in the DWORD's bits
    DepthBias, // an old-style integer bias level, stored as a float depth bias
};

struct EffectStateInfo {
    const char* name;
    EffectStateKind kind;
    DWORD code;
    EffectValueKind values;
    bool indexed; // takes [n]
};

// The state of that name, or null.
const EffectStateInfo* effect_find_state(const std::string& name);

// Value word of a kind; false when the kind has no such word.
bool effect_value_word(EffectValueKind kind, const std::string& word, DWORD* value);

// The DWORD a state receives for a number written in the text; false when a
// whole-number state is given a number outside the 32-bit range.
bool effect_number_value(EffectValueKind kind, double number, DWORD* value);
