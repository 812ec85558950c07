// Making the built-in effects, and their part in the device's life.
#include "engine/builtin_effects.h"
#include "engine/render_steps.h"
#include "engine/renderer.h"
#include "engine/tween_layout.h"

#include <cstring>

const char* builtin_effect_text(int index)
{
    if (index == EFFECT_ENV_MAP_A || index == EFFECT_ENV_MAP_B)
        return env_map_effect_text(index - EFFECT_ENV_MAP_A);
    if (index >= EFFECT_TWO_TEXTURE_FIRST && index < EFFECT_TWO_TEXTURE_FIRST + 4)
        return two_texture_effect_text(index - EFFECT_TWO_TEXTURE_FIRST);
    if (index == EFFECT_BUMP || index == EFFECT_LIT_BUMP)
        return bump_effect_text(index == EFFECT_LIT_BUMP);
    if (index == EFFECT_HORIZON)
        return horizon_effect_text();
    if (index >= EFFECT_SHADOW_FIRST && index < EFFECT_SHADOW_FIRST + 10)
        return shadow_effect_text(index - EFFECT_SHADOW_FIRST);
    return nullptr;
}

HRESULT create_builtin_effect(Renderer& r, int index)
{
    if (index < 0 || index >= RENDERER_EFFECT_COUNT)
        return D3DERR_INVALIDCALL;
    if (r.effects[index])
        return D3D_OK;
    const char* text = builtin_effect_text(index);
    if (!text || !r.device)
        return D3DERR_INVALIDCALL;
    RenderEffect* effect = nullptr;
    const HRESULT hr = render_create_effect(r.device, text, static_cast<UINT>(strlen(text)), &effect, nullptr);
    if (FAILED(hr) || !effect) {
        release_and_clear(effect);
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    }
    const char* technique = render_next_valid_technique(effect, nullptr);
    if (!technique) {
        effect->Release();
        return D3DERR_INVALIDCALL;
    }
    effect->SetTechnique(technique);
    r.effects[index] = effect;
    return D3D_OK;
}

namespace {

// Environment-map pair, two-texture effects, shadow volumes, then bump,
// horizon and lit bump.
const int NOTIFY_ORDER[RENDERER_EFFECT_COUNT] = {
    EFFECT_ENV_MAP_A, EFFECT_ENV_MAP_B, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
    EFFECT_BUMP, EFFECT_HORIZON, EFFECT_LIT_BUMP,
};

} // namespace

void Renderer::effects_on_lost_device()
{
    for (int index : NOTIFY_ORDER) {
        if (index <= EFFECT_ENV_MAP_B && !env_maps_made)
            continue;
        if (effects[index])
            effects[index]->OnLostDevice();
    }
}

void Renderer::effects_on_reset_device()
{
    for (int index : NOTIFY_ORDER) {
        if (index <= EFFECT_ENV_MAP_B && !env_maps_made)
            continue;
        if (effects[index])
            effects[index]->OnResetDevice();
    }
}

void Renderer::release_effects()
{
    for (RenderEffect*& effect : effects)
        release_and_clear(effect);
    env_maps_made = 0;
    current_bump_effect = nullptr;
    current_horizon_effect = nullptr;
    release_tween_layout(*this);
}
