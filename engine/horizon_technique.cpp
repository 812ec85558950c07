// The horizon effect's technique in the Direct3D 9 form: the first technique
// that validates after the named one.
#include "engine/renderer.h"
#include "engine/draw_container.h"

#include <cstdio>

int Renderer::select_horizon_technique()
{
    const bool stencil_target = options.get("RT") == RT_STENCIL_SHADOW;
    RenderEffect* horizon = effects[EFFECT_HORIZON];
    if (!horizon)
        return 0;
    char name[16] = {};
    const int detail = options.get("Be");
    if (stencil_target)
        snprintf(name, sizeof name, "T7");
    else if (detail >= 3)
        snprintf(name, sizeof name, "%s", options.get("Bf") != 0 ? "T4" : "T2");
    else if (detail > 0)
        snprintf(name, sizeof name, "T%d", detail - 1);
    // The named technique is set, then the first one after it that validates
    // (from the first technique when none is named) replaces it. When none
    // validates the named one stays set and the horizon effect is chosen
    // again at its next draw.
    D3DXHANDLE technique = name[0] ? horizon->GetTechniqueByName(name) : nullptr;
    if (technique)
        horizon->SetTechnique(technique);
    D3DXHANDLE next = nullptr;
    const HRESULT hr = horizon->FindNextValidTechnique(technique, &next);
    if (FAILED(hr) || !next) {
        current_horizon_effect = nullptr;
        return hr;
    }
    horizon->SetTechnique(next);
    current_horizon_effect = horizon;
    return 0;
}
