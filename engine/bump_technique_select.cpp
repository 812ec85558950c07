// The bump techniques in the Direct3D 9 form: on the stencil target ("RT"
// 19) the lit bump effect takes "T4" and the bump effect keeps its technique.
#include "engine/bump_technique.h"
#include "engine/draw_container.h"
#include "engine/renderer.h"

void Renderer::select_bump_techniques()
{
    const bool stencil_target = options.get("RT") == RT_STENCIL_SHADOW;
    if (effects[EFFECT_LIT_BUMP])
        effects[EFFECT_LIT_BUMP]->SetTechnique(stencil_target ? "T4" : bump_technique(*this));
    if (!stencil_target)
        effects[EFFECT_BUMP]->SetTechnique(bump_technique(*this));
}
