// Effects attached to containers: compiling a shader script into one, its
// parameters, and handing textures over to it.
#include "engine/render_steps.h"
#include "engine/container.h"
#include "engine/renderer.h"
#include "engine/renderer_log.h"
#include "engine/shader/shader_compiler.h"
#include "engine/texture_manager.h"

#include <string>

namespace {

constexpr uint32_t COMPILE_EFFECT_TEXT = 0x2;
constexpr uint32_t COMPILE_D3D9_DECLARATIONS = 0x10000;
constexpr uint32_t COMPILE_CAP_MULTITEXTURE = 0x800;
constexpr uint32_t COMPILE_CAP_DOT3 = 0x1000;
constexpr uint32_t COMPILE_CAP_SHADERS = 0x2000;

const char ERROR_CREATE_EFFECT[] = "ERROR Create Effect";
const char ERROR_EFFECT_NULL[] = "ERROR effect=NULL";

} // namespace

static uint32_t container_compile_flags()
{
    uint32_t caps = 0;
    if (g_caps_multitexture)
        caps |= COMPILE_CAP_MULTITEXTURE;
    if (g_caps_dot3)
        caps |= COMPILE_CAP_DOT3;
    if (g_caps_ps14)
        caps |= COMPILE_CAP_SHADERS;
    return caps | (RENDER_D3D9_DECLARATIONS ? COMPILE_D3D9_DECLARATIONS : 0) | COMPILE_EFFECT_TEXT;
}

const char* VertexBufferContainer::attach_shader_script(const char* script)
{
    if (compiler) {
        // Compiled once; a context whose effect failed keeps failing.
        if (!effect)
            return ERROR_CREATE_EFFECT;
        flags |= CONTAINER_HAS_EFFECT;
        return nullptr;
    }
    compiler = new ShaderScriptCompiler();
    compiler->reset();
    renderer_trace("READ SHADER");
    compiler->compile(script ? script : "", container_compile_flags());
    renderer_trace("READ SHADER OK");
    const std::string text = compiler->fetch_text(0);
    effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = render_create_effect(device, text.c_str(), static_cast<UINT>(text.size()), &effect, &errors);
    if (FAILED(hr)) {
        if (g_renderer_log_enabled) {
            renderer_log("D3DXCE");
            if (errors)
                renderer_log(static_cast<const char*>(errors->GetBufferPointer()));
            renderer_log(text.c_str());
        }
        release_and_clear(errors);
        release_and_clear(effect);
        return ERROR_CREATE_EFFECT;
    }
    release_and_clear(errors);
    if (!effect) {
        if (g_renderer_log_enabled) {
            renderer_log("Effect==NULL");
            renderer_log(text.c_str());
        }
        return ERROR_EFFECT_NULL;
    }
    render_select_technique(effect, "T0");
    flags |= CONTAINER_HAS_EFFECT;
    return nullptr;
}

static void read_transform(RenderDevice* device, D3DTRANSFORMSTATETYPE which, D3DXMATRIX* out)
{
    *out = {};
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    if (device)
        device->GetTransform(which, out);
}

void VertexBufferContainer::set_effect_view_projection(const char* name)
{
    if (!effect)
        return;
    D3DXMATRIX view, projection, product;
    read_transform(device, D3DTS_VIEW, &view);
    read_transform(device, D3DTS_PROJECTION, &projection);
    D3DXMatrixMultiply(&product, &view, &projection);
    effect->SetMatrix(name, &product);
}

void VertexBufferContainer::set_effect_world(const char* name)
{
    if (!effect)
        return;
    D3DXMATRIX world;
    read_transform(device, D3DTS_WORLD, &world);
    effect->SetMatrix(name, &world);
}

void VertexBufferContainer::set_effect_vector(const char* name, float x, float y, float z)
{
    if (!effect)
        return;
    const D3DXVECTOR4 v = {x, y, z, 0.0f};
    effect->SetVector(name, &v);
}

void VertexBufferContainer::set_effect_scalar(const char* name, float a)
{
    set_effect_vector(name, a, a, a);
}

void VertexBufferContainer::set_effect_texture_name(const char* name, int entry)
{
    if (entry >= 0 && entry < CONTAINER_EFFECT_TEXTURE_NAMES)
        effect_texture_names[entry] = name;
}

void VertexBufferContainer::clear_effect_texture_names()
{
    for (const char*& name : effect_texture_names)
        name = nullptr;
}

void VertexBufferContainer::bind_effect_texture(const char* name, int id)
{
    if (!effect || !device || !renderer || effect_texture_count >= CONTAINER_EFFECT_TEXTURES)
        return;
    if (id < 0) {
        if (id >= -RENDERER_TARGET_SLOTS)
            device->SetTexture(0, renderer->target_textures[-1 - id]);
        render_set_sampler(device, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        render_set_sampler(device, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        render_set_sampler(device, 0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        render_set_sampler(device, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        render_set_sampler(device, 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    } else if (TextureRecord* record = renderer->main_textures->get(id)) {
        device->SetTexture(0, record->texture());
        const DWORD address = record->clamp == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        render_set_sampler(device, 0, D3DSAMP_ADDRESSU, address);
        render_set_sampler(device, 0, D3DSAMP_ADDRESSV, address);
        render_set_sampler(device, 0, D3DSAMP_MIPFILTER, record->mips ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    }
    hand_texture_to_effect(name);
}

void VertexBufferContainer::bind_effect_lightmap(const char* name, int id)
{
    if (!effect || !device || !renderer || effect_texture_count >= CONTAINER_EFFECT_TEXTURES)
        return;
    if (id >= 0) {
        TextureRecord* record = renderer->lightmap_textures->get(id);
        device->SetTexture(0, record ? record->texture() : nullptr);
        render_set_sampler(device, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        render_set_sampler(device, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    hand_texture_to_effect(name);
}

void VertexBufferContainer::hand_texture_to_effect(const char* name)
{
    RenderBaseTexture* texture = nullptr;
    device->GetTexture(0, &texture);
    effect_textures[effect_texture_count++] = texture;
    effect->SetTexture(name, texture);
    if (renderer->bound_texture_stage0 != TEXTURE_NONE)
        renderer->bind_texture(renderer->bound_texture_stage0);
}

void VertexBufferContainer::release_effect_textures()
{
    for (int i = 0; i < effect_texture_count && i < CONTAINER_EFFECT_TEXTURES; ++i)
        release_and_clear(effect_textures[i]);
    effect_texture_count = 0;
}
