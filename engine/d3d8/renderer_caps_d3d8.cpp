// The pixel-shader capabilities of the Direct3D 8 form: 1.4 programs run only
// on a device of exactly that version, and no 2.0 option is written.
#include "engine/renderer.h"

void Renderer::read_shader_caps(const RenderCaps& caps)
{
    g_caps_ps14 = caps.PixelShaderVersion == D3DPS_VERSION(1, 4);
    g_caps_bump_env_map = (caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0;
}
