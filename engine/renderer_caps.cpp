// The pixel-shader capabilities of the Direct3D 9 form.
#include "engine/renderer.h"

void Renderer::read_shader_caps(const RenderCaps& caps)
{
    g_caps_ps14 = caps.PixelShaderVersion >= D3DPS_VERSION(1, 4);
    if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0))
        options.set("Pixel Shaders 2.0", 1);
}
