// Whether a technique's passes fit a device's capabilities.
#pragma once

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3dx9/effect_parse.h"

// True when every pass's shaders, texture stages, stage operations and
// stencil modes are supported by caps.
bool effect_technique_valid(const EffectTechniqueDesc& technique, const D3DCAPS9& caps);
