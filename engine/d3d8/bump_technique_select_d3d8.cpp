// The bump techniques in the Direct3D 8 form: one name for both effects, "T4"
// on the stencil target ("RT" 19), selected by its technique description.
#include "engine/bump_technique.h"
#include "engine/draw_container.h"
#include "engine/render_steps.h"
#include "engine/renderer.h"

void Renderer::select_bump_techniques()
{
    const char* name = options.get("RT") == RT_STENCIL_SHADOW ? "T4" : bump_technique(*this);
    if (effects[EFFECT_LIT_BUMP])
        render_select_technique(effects[EFFECT_LIT_BUMP], name);
    render_select_technique(effects[EFFECT_BUMP], name);
}
