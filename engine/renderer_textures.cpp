// The Renderer's texture operations on its main manager, and binding.
#include "engine/render_steps.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"

// Options add flags; sizes are clamped to what the device can take.
static int creation_flags(const Renderer& r, int flags)
{
    if (r.options.get("Tmm") != 0)
        flags |= TEXTURE_MIPS;
    if (r.options.get("Tc") != 0)
        flags |= TEXTURE_CLAMP;
    return flags;
}

static int clamp_size(const Renderer& r, int size)
{
    int max_width = r.options.get("Texture : max width");
    return size > max_width ? max_width : size;
}

int Renderer::create_texture(int id, int w, int h, const uint8_t* pixels, int source_width, int source_height,
                             int flags)
{
    return main_textures->create_at(id, clamp_size(*this, w), clamp_size(*this, h), pixels, source_width,
                                    source_height, creation_flags(*this, flags));
}

int Renderer::create_square_texture(int id, int size, const uint8_t* pixels, int source_size, int flags)
{
    return create_texture(id, size, size, pixels, source_size, source_size, flags);
}

int Renderer::add_texture(int size, const uint8_t* pixels, int source_size, int flags)
{
    int clamped = clamp_size(*this, size);
    return main_textures->create(clamped, clamped, pixels, source_size, source_size, creation_flags(*this, flags));
}

bool Renderer::texture_exists(int id) const
{
    return id >= 0 && main_textures->has(id);
}

void Renderer::delete_texture(int id)
{
    main_textures->remove(id);
}

void Renderer::delete_all_textures()
{
    main_textures->remove_all();
}

void Renderer::update_texture_rect(int id, int x, int y, int w, int h, const uint8_t* pixels)
{
    main_textures->update_rect(id, x, y, w, h, pixels);
}

TextureMaterial* Renderer::texture_material(int id)
{
    TextureRecord* record = main_textures->get(id);
    if (!record)
        return nullptr;
    if (!record->material)
        record->material = new TextureMaterial();
    return record->material;
}

void Renderer::free_textures_and_lightmaps()
{
    lightmap_textures->destroy();
}

static void bind_on_stage(Renderer& r, DWORD stage, int id)
{
    RenderDevice* device = r.device;
    if (id <= -1 && id >= -RENDERER_TARGET_SLOTS) {
        device->SetTexture(stage, r.target_textures[-1 - id]);
        render_set_sampler(device, stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        render_set_sampler(device, stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        render_set_sampler(device, stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        render_set_sampler(device, stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        render_set_sampler(device, stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        return;
    }
    TextureRecord* record = r.main_textures->get(id);
    if (!record) {
        device->SetTexture(stage, nullptr);
        return;
    }
    device->SetTexture(stage, record->texture());
    DWORD address = record->clamp == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    render_set_sampler(device, stage, D3DSAMP_ADDRESSU, address);
    render_set_sampler(device, stage, D3DSAMP_ADDRESSV, address);
    bool mip = record->mips && r.options.get("mm") != 0;
    render_set_sampler(device, stage, D3DSAMP_MIPFILTER, mip ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

void Renderer::bind_texture(int id)
{
    // Queued sprites keep the texture they were queued with.
    if (id != bound_texture_stage0)
        flush_2d();
    if (device)
        bind_on_stage(*this, 0, id);
    bound_texture_stage0 = id;
}

void Renderer::bind_texture_stage1(int id)
{
    if (device)
        bind_on_stage(*this, 1, id);
    bound_texture_stage1 = id;
}
