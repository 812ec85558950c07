// The horizon effect's technique in the Direct3D 8 form. The search starts
// from "T7" for the stencil target, "T4" when "Bf" is set, else "T%d" of
// "Be" (the first technique when "Be" is 0). The start technique is kept
// when the device runs it, else the next one that does. When none does, the
// technique and the current horizon effect stay as they were.
#include "engine/renderer.h"
#include "engine/draw_container.h"

#include <cstdio>
#include <cstring>

// Whether the device runs the named technique: it is one of the valid ones.
static bool technique_runs(RenderEffect* effect, const char* name)
{
    D3DXTECHNIQUE_DESC desc = {nullptr};
    const char* after = nullptr;
    while (SUCCEEDED(effect->FindNextValidTechnique(after, &desc)) && desc.Name) {
        if (strcmp(desc.Name, name) == 0)
            return true;
        after = desc.Name;
    }
    return false;
}

int Renderer::select_horizon_technique()
{
    RenderEffect* horizon = effects[EFFECT_HORIZON];
    if (!horizon)
        return 0;
    char name[16] = {};
    const int detail = options.get("Be");
    if (options.get("RT") == RT_STENCIL_SHADOW)
        snprintf(name, sizeof name, "T7");
    else if (options.get("Bf") != 0)
        snprintf(name, sizeof name, "T4");
    else if (detail != 0)
        snprintf(name, sizeof name, "T%d", detail);
    const char* technique = name[0] && technique_runs(horizon, name) ? name : nullptr;
    if (!technique) {
        D3DXTECHNIQUE_DESC next = {nullptr};
        const HRESULT hr = horizon->FindNextValidTechnique(name[0] ? name : nullptr, &next);
        if (FAILED(hr) || !next.Name)
            return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
        technique = next.Name;
    }
    horizon->SetTechnique(technique);
    current_horizon_effect = horizon;
    return 0;
}
