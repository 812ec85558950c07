// The state blocks: Direct3D 9 defaults, render, texture-stage and sampler
// states, transforms, lights, material, bound textures and vertex input.
#include <cstring>

#include "platform/d3d9/d3d9_device.h"

namespace {

// Returns the raw bits of a float, the form in which render states hold float values: 1.0f becomes
// 0x3f800000. Copying with memcpy avoids reading the float through a DWORD pointer, which the
// aliasing rules forbid.
DWORD float_bits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Ones on the diagonal. It is the reset value for the stored matrices and the answer GetTransform
// gives for world matrices that are not kept.
const D3DMATRIX IDENTITY = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// White diffuse light shining along +z, with no specular or ambient part. It also fills the gaps
// when m_lights grows past an index nobody has set.
const D3DLIGHT9 DEFAULT_LIGHT = {D3DLIGHT_DIRECTIONAL, {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0},
                                 {0, 0, 1}, 0, 0, 0, 0, 0, 0, 0};

// Lights beyond this index are refused rather than grown into.
const DWORD MAX_LIGHT_INDEX = 65535;

}  // namespace

// Writes the state arrays directly instead of going through the setters, so nothing is marked
// along the way; the block at the end marks it all at once. m_params and the back buffer must be
// in place first, because both are read here without a check.
void D3D9Device::set_default_state()
{
    DWORD* rs = m_render_states;
    // Has to run before the assignments below: a state not named there keeps zero, which means
    // FALSE, 0 or 0.0f depending on how it is read.
    memset(m_render_states, 0, sizeof m_render_states);
    // Depth testing starts on only when the device was asked to make its own depth buffer.
    rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = float_bits(1.0f);
    rs[D3DRS_FOGDENSITY] = float_bits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xffffffff;
    rs[D3DRS_TEXTUREFACTOR] = 0xffffffff;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = float_bits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = float_bits(1.0f);
    rs[D3DRS_POINTSCALE_A] = float_bits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xffffffff;
    rs[D3DRS_DEBUGMONITORTOKEN] = 0xbaadcafe;
    rs[D3DRS_POINTSIZE_MAX] = float_bits(1.0f);
    // One bit for each of red, green, blue and alpha, so 0xf writes all four channels.
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = 0xf;
    rs[D3DRS_COLORWRITEENABLE2] = rs[D3DRS_COLORWRITEENABLE3] = 0xf;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = 3;
    rs[D3DRS_NORMALDEGREE] = 1;
    rs[D3DRS_MINTESSELLATIONLEVEL] = float_bits(1.0f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = float_bits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = float_bits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xffffffff;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    memset(m_stage_states, 0, sizeof m_stage_states);
    memset(m_sampler_states, 0, sizeof m_sampler_states);
    for (DWORD i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i) {
        DWORD* ts = m_stage_states[i];
        // Only stage 0 starts active: texture times current, where current at stage 0 is the
        // diffuse colour. The first disabled colour op ends the chain in build_pixel_key, so the
        // default is a single stage.
        ts[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number: stage 2 reads set 2.
        ts[D3DTSS_TEXCOORDINDEX] = i;
        DWORD* ss = m_sampler_states[i];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
        m_samplers_dirty[i] = true;
        m_texture_transforms[i] = IDENTITY;
    }
    m_world = m_view = m_projection = IDENTITY;
    memset(&m_material, 0, sizeof m_material);
    // These three are reset together. The active slots hold indices into m_lights, and
    // build_vertex_key follows them without a bounds check, so a count left above zero would read
    // past the emptied vector.
    m_lights.clear();
    m_enabled_lights.clear();
    m_active_light_count = 0;
    memset(m_vs_constants, 0, sizeof m_vs_constants);
    memset(m_ps_constants, 0, sizeof m_ps_constants);
    // The element list is derived from the code by current_elements, so the two are cleared as a
    // pair.
    m_fvf = 0;
    m_fvf_elements.clear();

    // The pointers are assigned plainly rather than swapped, so a target set earlier is not
    // released here.
    m_back_buffer->bind_target();
    m_render_target = m_back_buffer;
    if (m_params.EnableAutoDepthStencil) {
        m_auto_depth->bind_target();
        m_depth_stencil = m_auto_depth;
    }
    // Covers the whole back buffer with the full 0 to 1 depth range.
    m_viewport = {0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    m_framebuffer_dirty = m_program_dirty = m_attributes_dirty = true;
    m_render_states_dirty = D3D9_STATES_ALL;
    // The counters are raised rather than zeroed, so a version number noted before the reset no
    // longer matches.
    for (uint32_t& version : m_versions)
        ++version;
}

// Sorts a changed state by what it costs to apply. States that are part of the program key force a
// new lookup, values fed to an existing program raise a group version, and fixed GL state sets a
// bit for its group. A state newly used in a key in select_program must be added to the first
// group, or draws go on with the old program.
void D3D9Device::mark_render_state(DWORD state)
{
    switch (state) {
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_VERTEXBLEND:
    // Shading mode and the alpha test are compiled into the program: they become key.flat and
    // key.alpha_func.
    case D3DRS_SHADEMODE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
        m_program_dirty = true;
        break;
    case D3DRS_TWEENFACTOR:
        ++m_versions[D3D9_GROUP_TRANSFORM];
        break;
    case D3DRS_AMBIENT:
        ++m_versions[D3D9_GROUP_MATERIAL];
        break;
    // The alpha reference is not in the key, so changing it keeps the program, while changing the
    // compare function above does not.
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF:
        ++m_versions[D3D9_GROUP_PIXEL];
        break;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
        // Bits are added with OR, so changes to several groups pile up until the states are next
        // applied.
        m_render_states_dirty |= D3D9_STATES_DEPTH;
        break;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_BLENDFACTOR:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
        m_render_states_dirty |= D3D9_STATES_BLEND;
        break;
    case D3DRS_CULLMODE:
        m_render_states_dirty |= D3D9_STATES_CULL;
        break;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
        m_render_states_dirty |= D3D9_STATES_STENCIL;
        break;
    case D3DRS_FILLMODE:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS:
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_SCISSORTESTENABLE:
        m_render_states_dirty |= D3D9_STATES_RASTER;
        break;
    default:
        // Fog, clipping, dithering, wrapping, line antialiasing: nothing to apply.
        break;
    }
}

// Stores the value and marks what depends on it. The cast to DWORD turns a negative state into a
// huge number, so one comparison covers both ends of the array.
HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    d3d9_trace("SetRenderState", state, value);
    if ((DWORD)state >= D3D9_RENDER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    // Setting the same value again marks nothing, which spares a program lookup or a GL update at
    // the next draw.
    if (m_render_states[state] == value)
        return D3D_OK;
    m_render_states[state] = value;
    mark_render_state(state);
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || (DWORD)state >= D3D9_RENDER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_render_states[state];
    return D3D_OK;
}

// A changed value marks the program dirty whatever its type, even one the keys leave out;
// select_program then simply finds the same program again.
HRESULT D3D9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    d3d9_trace("SetTextureStageState", stage, type, value);
    if (stage >= D3D9_MAX_TEXTURE_STAGES || (DWORD)type >= D3D9_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_stage_states[stage][type] != value) {
        m_stage_states[stage][type] = value;
        m_program_dirty = true;
    }
    return D3D_OK;
}

HRESULT D3D9Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= D3D9_MAX_TEXTURE_STAGES || (DWORD)type >= D3D9_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_stage_states[stage][type];
    return D3D_OK;
}

// Sampler states are tracked per sampler and stay out of the program key, so changing a filter
// costs no program lookup.
HRESULT D3D9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    d3d9_trace("SetSamplerState", sampler, type, value);
    if (sampler >= D3D9_MAX_TEXTURE_STAGES || (DWORD)type >= D3D9_SAMPLER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    if (m_sampler_states[sampler][type] != value) {
        m_sampler_states[sampler][type] = value;
        m_samplers_dirty[sampler] = true;
    }
    return D3D_OK;
}

HRESULT D3D9Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= D3D9_MAX_TEXTURE_STAGES || (DWORD)type >= D3D9_SAMPLER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_sampler_states[sampler][type];
    return D3D_OK;
}

// Binds or unbinds a stage's texture. The cast is unchecked, so the object must be one of this
// implementation's own textures.
HRESULT D3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    d3d9_trace("SetTexture", stage, texture);
    if (stage >= D3D9_MAX_TEXTURE_STAGES)
        return D3DERR_INVALIDCALL;
    D3D9Texture* made = static_cast<D3D9Texture*>(texture);
    // The pixel key records only whether a stage has a texture, so swapping one for another keeps
    // the program. The test must read the old pointer before the rebind below replaces it.
    if ((m_textures[stage] == nullptr) != (made == nullptr))
        m_program_dirty = true;
    d3d9_rebind(m_textures[stage], made);
    return D3D_OK;
}

HRESULT D3D9Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    d3d9_trace("GetTexture", stage);
    if (!texture || stage >= D3D9_MAX_TEXTURE_STAGES)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    // The caller receives a reference of its own to release. An empty stage is a success that
    // returns null.
    if (m_textures[stage])
        m_textures[stage]->AddRef();
    return D3D_OK;
}

// Stores the matrix in the slot for its state. World matrices 257 to 511 are accepted but not
// stored, and GetTransform reports them as identity; other unknown numbers are refused before any
// version changes.
HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    d3d9_trace("SetTransform", state, "m");
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD)
        m_world = *matrix;
    else if (state == D3DTS_VIEW)
        m_view = *matrix;
    else if (state == D3DTS_PROJECTION)
        m_projection = *matrix;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        m_texture_transforms[state - D3DTS_TEXTURE0] = *matrix;
    else if ((DWORD)state < 256 || (DWORD)state > 511)
        return D3DERR_INVALIDCALL;
    ++m_versions[D3D9_GROUP_TRANSFORM];
    // The light group depends on the view matrix as well, so moving the camera refreshes it; world
    // and projection changes do not.
    if (state == D3DTS_VIEW)
        ++m_versions[D3D9_GROUP_LIGHTS];
    return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD)
        *matrix = m_world;
    else if (state == D3DTS_VIEW)
        *matrix = m_view;
    else if (state == D3DTS_PROJECTION)
        *matrix = m_projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *matrix = m_texture_transforms[state - D3DTS_TEXTURE0];
    else if ((DWORD)state >= 256 && (DWORD)state <= 511)
        *matrix = IDENTITY;
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// The material is not part of the program key, so a change raises a version and leaves the program
// alone.
HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* material)
{
    d3d9_trace("SetMaterial", material);
    if (!material)
        return D3DERR_INVALIDCALL;
    m_material = *material;
    ++m_versions[D3D9_GROUP_MATERIAL];
    return D3D_OK;
}

HRESULT D3D9Device::GetMaterial(D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    *material = m_material;
    return D3D_OK;
}

// Stores a copy of the light, growing the list if needed. Setting a light does not enable it.
HRESULT D3D9Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    d3d9_trace("SetLight", index, light ? (DWORD)light->Type : 0u);
    // The valid types are consecutive, point to directional, so two comparisons reject the rest.
    if (!light || index > MAX_LIGHT_INDEX || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // Setting light 5 in an empty list makes six entries, of which 0 to 4 are disabled default
    // lights.
    if (index >= m_lights.size())
        m_lights.resize(index + 1, {DEFAULT_LIGHT, false});
    // Compared before the next line overwrites the old light.
    bool type_changed = m_lights[index].light.Type != light->Type;
    m_lights[index].light = *light;
    ++m_versions[D3D9_GROUP_LIGHTS];
    // Of a light's fields only the type is in the vertex key. A new colour or position needs just
    // the version above, while a new type on an enabled light needs another program.
    if (type_changed && m_lights[index].enabled)
        update_active_lights();
    return D3D_OK;
}

HRESULT D3D9Device::GetLight(DWORD index, D3DLIGHT9* light)
{
    // Indices skipped when the list grew do exist: after SetLight(5), asking for light 2 returns
    // the default light.
    if (!light || index >= m_lights.size())
        return D3DERR_INVALIDCALL;
    *light = m_lights[index].light;
    return D3D_OK;
}

// Switches a light on or off and keeps m_enabled_lights in the order of enabling, which decides
// who gets a slot when there are too many.
HRESULT D3D9Device::LightEnable(DWORD index, BOOL enable)
{
    d3d9_trace("LightEnable", index, enable);
    if (index > MAX_LIGHT_INDEX)
        return D3DERR_INVALIDCALL;
    // Enabling a light never set makes the default white directional light.
    if (index >= m_lights.size())
        m_lights.resize(index + 1, {DEFAULT_LIGHT, false});
    bool on = enable != FALSE;
    // Leaving here when nothing changes keeps each index in the list at most once; the removal
    // below relies on that by stopping at the first match.
    if (m_lights[index].enabled == on)
        return D3D_OK;
    m_lights[index].enabled = on;
    if (on) {
        m_enabled_lights.push_back(index);
    } else {
        for (size_t i = 0; i < m_enabled_lights.size(); ++i)
            if (m_enabled_lights[i] == index) {
                // Erasing keeps the order of the rest. With 4, 2, 7 enabled, turning 4 off leaves
                // 2, 7, and turning it on again puts it last.
                m_enabled_lights.erase(m_enabled_lights.begin() + (long)i);
                break;
            }
    }
    // Run after a removal too, since the freed slot may go to a light that was left out.
    update_active_lights();
    return D3D_OK;
}

HRESULT D3D9Device::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= m_lights.size())
        return D3DERR_INVALIDCALL;
    *enable = m_lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

// Rebuilds the slots from scratch. The number of lights and their types are in the vertex key,
// hence the program flag as well as the version.
void D3D9Device::update_active_lights()
{
    // The first lights enabled are the ones drawn with; more than the caps allow are left out.
    m_active_light_count = 0;
    for (DWORD index : m_enabled_lights) {
        if (m_active_light_count == D3D9_MAX_ACTIVE_LIGHTS)
            break;
        m_active_lights[m_active_light_count++] = index;
    }
    ++m_versions[D3D9_GROUP_LIGHTS];
    m_program_dirty = true;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    d3d9_trace("SetViewport", viewport);
    // The rectangle must be non-empty and lie within the current target. On a target 640 wide, X
    // 600 with Width 40 fits exactly and 41 is refused.
    if (!viewport || !m_render_target || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > m_render_target->width() ||
        viewport->Y + viewport->Height > m_render_target->height())
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    m_framebuffer_dirty = true;
    ++m_versions[D3D9_GROUP_VIEWPORT];
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

// Selects the vertex layout by code. It is only recorded here; current_elements decodes it at the
// next draw.
HRESULT D3D9Device::SetFVF(DWORD fvf)
{
    d3d9_trace("SetFVF", fvf);
    // The same code is a repeat only while no declaration is bound, because a declaration takes
    // precedence over it.
    if (!m_declaration && m_fvf == fvf)
        return D3D_OK;
    // Setting a code replaces the declaration, as on Windows.
    if (m_declaration) {
        m_declaration->unbind_ref();
        m_declaration = nullptr;
    }
    m_fvf = fvf;
    // An empty list is what tells current_elements to decode the new code.
    m_fvf_elements.clear();
    // The layout affects both: the vertex key depends on which elements exist, and the attribute
    // pointers on where they lie.
    m_program_dirty = m_attributes_dirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = m_declaration ? 0 : m_fvf;
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    d3d9_trace("SetVertexDeclaration", declaration);
    // A null declaration does not take this exit, so it marks both flags even when none was bound.
    if (declaration && declaration == m_declaration)
        return D3D_OK;
    d3d9_rebind(m_declaration, static_cast<D3D9VertexDeclaration*>(declaration));
    if (declaration)
        m_fvf = 0;
    m_program_dirty = m_attributes_dirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    if (m_declaration)
        m_declaration->AddRef();
    *declaration = m_declaration;
    return D3D_OK;
}

// Two streams are supported. Buffer, offset and stride go into the attribute pointers but not into
// the program key, so only the attributes are marked.
HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    d3d9_trace("SetStreamSource", stream, buffer, offset, stride);
    if (stream >= 2)
        return D3DERR_INVALIDCALL;
    D3D9Stream& slot = m_streams[stream];
    if (slot.buffer == buffer && slot.offset == offset && slot.stride == stride)
        return D3D_OK;
    d3d9_rebind(slot.buffer, static_cast<D3D9VertexBuffer*>(buffer));
    slot.offset = offset;
    slot.stride = stride;
    m_attributes_dirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (stream >= 2 || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    const D3D9Stream& slot = m_streams[stream];
    // As with the other getters of bound objects, the caller must release the buffer returned;
    // offset and stride are given even when it is null.
    if (slot.buffer)
        slot.buffer->AddRef();
    *buffer = slot.buffer;
    *offset = slot.offset;
    *stride = slot.stride;
    return D3D_OK;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* indices)
{
    d3d9_trace("SetIndices", indices);
    // A buffer let go may be deleted and its GL name given to the next one: bind afresh.
    if (static_cast<D3D9IndexBuffer*>(indices) != m_indices)
        m_bound_element_buffer = 0;
    d3d9_rebind(m_indices, static_cast<D3D9IndexBuffer*>(indices));
    return D3D_OK;
}

HRESULT D3D9Device::GetIndices(IDirect3DIndexBuffer9** indices)
{
    if (!indices)
        return D3DERR_INVALIDCALL;
    if (m_indices)
        m_indices->AddRef();
    *indices = m_indices;
    return D3D_OK;
}
