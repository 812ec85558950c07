// The renderer's nineteen built-in effects: their texts, and making them on
// the device the first time a draw needs one.
#pragma once

#include "engine/effect_dialect.h"
#include "engine/render_device.h"

struct Renderer;

// Effect text of an effect slot (RendererEffect index 0-18).
const char* builtin_effect_text(int index);

// The dialect of this form's texts.
constexpr EffectDialect RENDER_EFFECT_DIALECT =
    RENDER_D3D9_DECLARATIONS ? EffectDialect::direct3d9 : EffectDialect::direct3d8;

// Texts per family in this form's dialect, by index within the family; the
// two-texture texts are the same in both dialects.
const char* two_texture_effect_text(int index); // 0-3
const char* env_map_effect_text(int index);     // 0-1
const char* bump_effect_text(int lit);          // 0 bump, 1 lit bump
const char* horizon_effect_text();
const char* shadow_effect_text(int index);      // 0-9

// Makes r.effects[index] when it is missing and sets its first technique
// that validates; D3D_OK, or the failure (the slot stays empty).
HRESULT create_builtin_effect(Renderer& r, int index);
