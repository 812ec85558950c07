#include "platform/d3dx9/effect_validate.h"

namespace {

bool version_at_least(DWORD have, DWORD want)
{
    return (have & 0xFFFF) >= (want & 0xFFFF);
}

bool assignment_valid(const EffectAssignment& a, const D3DCAPS9& caps)
{
    const DWORD textures = caps.MaxSimultaneousTextures;
    switch (a.state->kind) {
    case EffectStateKind::VertexShader:
        return a.shader < 0 || version_at_least(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    case EffectStateKind::PixelShader:
        return a.shader < 0 || version_at_least(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
    case EffectStateKind::Texture:
    case EffectStateKind::Sampler:
        return static_cast<DWORD>(a.index) < textures;
    case EffectStateKind::Stage:
        if (static_cast<DWORD>(a.index) >= caps.MaxTextureBlendStages)
            return false;
        if ((a.state->code == D3DTSS_COLOROP || a.state->code == D3DTSS_ALPHAOP) &&
            a.source == EffectValueSource::Literal) {
            // Each operation has its own capability bit, in operation order.
            if (a.value < 1 || a.value > 32 || !(caps.TextureOpCaps & (1u << (a.value - 1))))
                return false;
        }
        return true;
    case EffectStateKind::Render:
        if (a.state->code == D3DRS_TWOSIDEDSTENCILMODE && a.source == EffectValueSource::Literal && a.value)
            return (caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
        return true;
    case EffectStateKind::VertexShaderConstant:
    case EffectStateKind::PixelShaderConstant:
        return true;
    }
    return true;
}

} // namespace

bool effect_technique_valid(const EffectTechniqueDesc& technique, const D3DCAPS9& caps)
{
    for (const EffectPassDesc& pass : technique.passes) {
        for (const EffectAssignment& a : pass.assignments) {
            if (!assignment_valid(a, caps))
                return false;
        }
    }
    return true;
}
