#include "platform/d3dx9/effect_states.h"

#include "platform/d3d9/d3d9_depth_bias.h"

#include <cstring>
#include <strings.h>

namespace {

using K = EffectStateKind;
using V = EffectValueKind;

const EffectStateInfo STATES[] = {
    {"ZEnable", K::Render, D3DRS_ZENABLE, V::ZBuffer, false},
    {"FillMode", K::Render, D3DRS_FILLMODE, V::Number, false},
    {"ShadeMode", K::Render, D3DRS_SHADEMODE, V::Shade, false},
    {"ZWriteEnable", K::Render, D3DRS_ZWRITEENABLE, V::Bool, false},
    {"AlphaTestEnable", K::Render, D3DRS_ALPHATESTENABLE, V::Bool, false},
    {"SrcBlend", K::Render, D3DRS_SRCBLEND, V::Blend, false},
    {"DestBlend", K::Render, D3DRS_DESTBLEND, V::Blend, false},
    {"CullMode", K::Render, D3DRS_CULLMODE, V::Cull, false},
    {"ZFunc", K::Render, D3DRS_ZFUNC, V::Compare, false},
    {"AlphaRef", K::Render, D3DRS_ALPHAREF, V::Number, false},
    {"AlphaFunc", K::Render, D3DRS_ALPHAFUNC, V::Compare, false},
    {"DitherEnable", K::Render, D3DRS_DITHERENABLE, V::Bool, false},
    {"AlphaBlendEnable", K::Render, D3DRS_ALPHABLENDENABLE, V::Bool, false},
    {"FogEnable", K::Render, D3DRS_FOGENABLE, V::Bool, false},
    {"SpecularEnable", K::Render, D3DRS_SPECULARENABLE, V::Bool, false},
    {"StencilEnable", K::Render, D3DRS_STENCILENABLE, V::Bool, false},
    {"StencilFail", K::Render, D3DRS_STENCILFAIL, V::StencilOp, false},
    {"StencilZFail", K::Render, D3DRS_STENCILZFAIL, V::StencilOp, false},
    {"StencilPass", K::Render, D3DRS_STENCILPASS, V::StencilOp, false},
    {"StencilFunc", K::Render, D3DRS_STENCILFUNC, V::Compare, false},
    {"StencilRef", K::Render, D3DRS_STENCILREF, V::Number, false},
    {"StencilMask", K::Render, D3DRS_STENCILMASK, V::Number, false},
    {"StencilWriteMask", K::Render, D3DRS_STENCILWRITEMASK, V::Number, false},
    {"TextureFactor", K::Render, D3DRS_TEXTUREFACTOR, V::Number, false},
    {"Lighting", K::Render, D3DRS_LIGHTING, V::Bool, false},
    {"ColorWriteEnable", K::Render, D3DRS_COLORWRITEENABLE, V::Number, false},
    {"TwoSidedStencilMode", K::Render, D3DRS_TWOSIDEDSTENCILMODE, V::Bool, false},
    {"CCW_StencilFail", K::Render, D3DRS_CCW_STENCILFAIL, V::StencilOp, false},
    {"CCW_StencilZFail", K::Render, D3DRS_CCW_STENCILZFAIL, V::StencilOp, false},
    {"CCW_StencilPass", K::Render, D3DRS_CCW_STENCILPASS, V::StencilOp, false},
    {"CCW_StencilFunc", K::Render, D3DRS_CCW_STENCILFUNC, V::Compare, false},
    {"DepthBias", K::Render, D3DRS_DEPTHBIAS, V::Float, false},
    // The older integer bias name: written as the equivalent depth bias.
    {"Zbias", K::Render, D3DRS_DEPTHBIAS, V::DepthBias, false},

    {"ColorOp", K::Stage, D3DTSS_COLOROP, V::TextureOp, true},
    {"ColorArg0", K::Stage, D3DTSS_COLORARG0, V::TextureArg, true},
    {"ColorArg1", K::Stage, D3DTSS_COLORARG1, V::TextureArg, true},
    {"ColorArg2", K::Stage, D3DTSS_COLORARG2, V::TextureArg, true},
    {"AlphaOp", K::Stage, D3DTSS_ALPHAOP, V::TextureOp, true},
    {"AlphaArg0", K::Stage, D3DTSS_ALPHAARG0, V::TextureArg, true},
    {"AlphaArg1", K::Stage, D3DTSS_ALPHAARG1, V::TextureArg, true},
    {"AlphaArg2", K::Stage, D3DTSS_ALPHAARG2, V::TextureArg, true},
    {"ResultArg", K::Stage, D3DTSS_RESULTARG, V::TextureArg, true},
    {"TexCoordIndex", K::Stage, D3DTSS_TEXCOORDINDEX, V::Number, true},

    {"AddressU", K::Sampler, D3DSAMP_ADDRESSU, V::Address, true},
    {"AddressV", K::Sampler, D3DSAMP_ADDRESSV, V::Address, true},
    {"AddressW", K::Sampler, D3DSAMP_ADDRESSW, V::Address, true},
    {"MagFilter", K::Sampler, D3DSAMP_MAGFILTER, V::Filter, true},
    {"MinFilter", K::Sampler, D3DSAMP_MINFILTER, V::Filter, true},
    {"MipFilter", K::Sampler, D3DSAMP_MIPFILTER, V::Filter, true},

    {"Texture", K::Texture, 0, V::None, true},
    {"VertexShaderConstant", K::VertexShaderConstant, 0, V::None, true},
    {"VertexShaderConstant1", K::VertexShaderConstant, 1, V::None, true},
    {"VertexShaderConstant2", K::VertexShaderConstant, 2, V::None, true},
    {"VertexShaderConstant3", K::VertexShaderConstant, 3, V::None, true},
    {"VertexShaderConstant4", K::VertexShaderConstant, 4, V::None, true},
    {"PixelShaderConstant", K::PixelShaderConstant, 0, V::None, true},
    {"PixelShaderConstant1", K::PixelShaderConstant, 1, V::None, true},
    {"PixelShaderConstant2", K::PixelShaderConstant, 2, V::None, true},
    {"PixelShaderConstant3", K::PixelShaderConstant, 3, V::None, true},
    {"PixelShaderConstant4", K::PixelShaderConstant, 4, V::None, true},
    {"VertexShader", K::VertexShader, 0, V::None, false},
    {"PixelShader", K::PixelShader, 0, V::None, false},
};

struct ValueWord {
    EffectValueKind kind;
    const char* word;
    DWORD value;
};

const ValueWord WORDS[] = {
    {V::Bool, "True", 1}, {V::Bool, "False", 0},
    {V::ZBuffer, "True", D3DZB_TRUE}, {V::ZBuffer, "False", D3DZB_FALSE}, {V::ZBuffer, "UseW", D3DZB_USEW},
    {V::Shade, "Flat", D3DSHADE_FLAT}, {V::Shade, "Gouraud", D3DSHADE_GOURAUD}, {V::Shade, "Phong", D3DSHADE_PHONG},
    {V::Cull, "None", D3DCULL_NONE}, {V::Cull, "Cw", D3DCULL_CW}, {V::Cull, "Ccw", D3DCULL_CCW},
    {V::Compare, "Never", D3DCMP_NEVER}, {V::Compare, "Less", D3DCMP_LESS}, {V::Compare, "Equal", D3DCMP_EQUAL},
    {V::Compare, "LessEqual", D3DCMP_LESSEQUAL}, {V::Compare, "Greater", D3DCMP_GREATER},
    {V::Compare, "NotEqual", D3DCMP_NOTEQUAL}, {V::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL},
    {V::Compare, "Always", D3DCMP_ALWAYS},
    {V::Blend, "Zero", D3DBLEND_ZERO}, {V::Blend, "One", D3DBLEND_ONE}, {V::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    {V::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR}, {V::Blend, "SrcAlpha", D3DBLEND_SRCALPHA},
    {V::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA}, {V::Blend, "DestAlpha", D3DBLEND_DESTALPHA},
    {V::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA}, {V::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    {V::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR}, {V::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {V::StencilOp, "Keep", D3DSTENCILOP_KEEP}, {V::StencilOp, "Zero", D3DSTENCILOP_ZERO},
    {V::StencilOp, "Replace", D3DSTENCILOP_REPLACE}, {V::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT},
    {V::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT}, {V::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    {V::StencilOp, "Incr", D3DSTENCILOP_INCR}, {V::StencilOp, "Decr", D3DSTENCILOP_DECR},
    {V::TextureOp, "Disable", D3DTOP_DISABLE}, {V::TextureOp, "SelectArg1", D3DTOP_SELECTARG1},
    {V::TextureOp, "SelectArg2", D3DTOP_SELECTARG2}, {V::TextureOp, "Modulate", D3DTOP_MODULATE},
    {V::TextureOp, "Modulate2x", D3DTOP_MODULATE2X}, {V::TextureOp, "Modulate4x", D3DTOP_MODULATE4X},
    {V::TextureOp, "Add", D3DTOP_ADD}, {V::TextureOp, "AddSigned", D3DTOP_ADDSIGNED},
    {V::TextureOp, "AddSigned2x", D3DTOP_ADDSIGNED2X}, {V::TextureOp, "Subtract", D3DTOP_SUBTRACT},
    {V::TextureOp, "AddSmooth", D3DTOP_ADDSMOOTH}, {V::TextureOp, "BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
    {V::TextureOp, "BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {V::TextureOp, "BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA}, {V::TextureOp, "BumpEnvMap", D3DTOP_BUMPENVMAP},
    {V::TextureOp, "DotProduct3", D3DTOP_DOTPRODUCT3}, {V::TextureOp, "MultiplyAdd", D3DTOP_MULTIPLYADD},
    {V::TextureOp, "Lerp", D3DTOP_LERP},
    {V::TextureArg, "Diffuse", D3DTA_DIFFUSE}, {V::TextureArg, "Current", D3DTA_CURRENT},
    {V::TextureArg, "Texture", D3DTA_TEXTURE}, {V::TextureArg, "TFactor", D3DTA_TFACTOR},
    {V::TextureArg, "Specular", D3DTA_SPECULAR}, {V::TextureArg, "Temp", D3DTA_TEMP},
    {V::Address, "Wrap", D3DTADDRESS_WRAP}, {V::Address, "Mirror", D3DTADDRESS_MIRROR},
    {V::Address, "Clamp", D3DTADDRESS_CLAMP}, {V::Address, "Border", D3DTADDRESS_BORDER},
    {V::Filter, "None", D3DTEXF_NONE}, {V::Filter, "Point", D3DTEXF_POINT}, {V::Filter, "Linear", D3DTEXF_LINEAR},
    {V::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
};

DWORD float_bits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

} // namespace

const EffectStateInfo* effect_find_state(const std::string& name)
{
    for (const EffectStateInfo& s : STATES) {
        if (strcasecmp(s.name, name.c_str()) == 0)
            return &s;
    }
    return nullptr;
}

bool effect_value_word(EffectValueKind kind, const std::string& word, DWORD* value)
{
    for (const ValueWord& w : WORDS) {
        if (w.kind == kind && strcasecmp(w.word, word.c_str()) == 0) {
            *value = w.value;
            return true;
        }
    }
    return false;
}

bool effect_number_value(EffectValueKind kind, double number, DWORD* value)
{
    if (kind == EffectValueKind::DepthBias) {
        *value = float_bits(d3d_depth_bias_from_level(number));
        return true;
    }
    if (kind == EffectValueKind::Float) {
        *value = float_bits(static_cast<float>(number));
        return true;
    }
    // A whole-number state takes a 32-bit word, written signed or unsigned.
    if (!(number >= -2147483648.0 && number < 4294967296.0))
        return false;
    if (number < 0)
        *value = static_cast<DWORD>(static_cast<int32_t>(number));
    else
        *value = static_cast<DWORD>(number);
    return true;
}
