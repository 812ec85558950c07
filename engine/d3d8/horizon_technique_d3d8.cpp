// The horizon effect's technique in the Direct3D 8 form. The search starts
// from "T4" when "Bf" is set, else from "T%d" of "Be" (from the beginning
// when "Be" is 0), and takes the first technique after the start that the
// device runs. On the stencil target the lightmap-only "T7", the last
// technique, is taken itself when the device runs it. When nothing is found
// the technique and the current horizon effect stay as they were.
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
    const bool stencil_target = options.get("RT") == RT_STENCIL_SHADOW;
    const int detail = options.get("Be");
    char start[16] = {};
    if (stencil_target)
        snprintf(start, sizeof start, "T7");
    else if (options.get("Bf") != 0)
        snprintf(start, sizeof start, "T4");
    else if (detail != 0)
        snprintf(start, sizeof start, "T%d", detail);
    // No technique follows "T7": searching after it would leave whatever
    // technique earlier options chose drawing into the stencil target.
    D3DXTECHNIQUE_DESC found = {nullptr};
    if (stencil_target && technique_runs(horizon, start)) {
        found.Name = start;
    } else {
        const HRESULT hr = horizon->FindNextValidTechnique(start[0] ? start : nullptr, &found);
        if (FAILED(hr) || !found.Name)
            return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    }
    horizon->SetTechnique(found.Name);
    current_horizon_effect = horizon;
    return 0;
}
