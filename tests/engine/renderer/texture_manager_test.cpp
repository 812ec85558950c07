// Texture ids, records and binding; creation and updates on a real device.
#include "tests/engine/renderer/device_fixture.h"

#include "engine/texture_manager.h"

#include <vector>

namespace {

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = r;
        p[i + 1] = g;
        p[i + 2] = b;
        p[i + 3] = a;
    }
    return p;
}

// Ids and records need no device: records are made with a failed format.
TEST(RendererTextureIds, RecordsReplaceAndOwnerTagsSelect)
{
    auto r = std::make_unique<Renderer>();
    std::vector<uint8_t> p = solid(4, 4, 1, 2, 3, 4);
    EXPECT_EQ(r->create_square_texture(5, 4, p.data(), 4, 0), 5);
    EXPECT_EQ(r->create_square_texture(5, 4, p.data(), 4, 0), 5);
    EXPECT_TRUE(r->texture_exists(5));
    EXPECT_EQ(r->main_textures->count, 1);
    EXPECT_EQ(r->main_textures->get(5)->format, TEXTURE_FORMAT_16BIT_FAILED);
    EXPECT_FALSE(r->texture_exists(-3));
    EXPECT_FALSE(r->texture_exists(6));

    EXPECT_EQ(r->add_texture(4, p.data(), 4, 0), 0);
    r->set_texture_owner("scene A");
    EXPECT_EQ(r->add_texture(4, p.data(), 4, 0), 1);
    EXPECT_EQ(r->create_square_texture(9, 4, p.data(), 4, 0), 9);
    r->set_texture_owner("scene B");
    EXPECT_EQ(r->add_texture(4, p.data(), 4, 0), 2);
    r->set_texture_owner("scene A");
    r->delete_all_textures();
    EXPECT_TRUE(r->texture_exists(0));
    EXPECT_FALSE(r->texture_exists(1));
    EXPECT_FALSE(r->texture_exists(9));
    EXPECT_TRUE(r->texture_exists(2));
    EXPECT_TRUE(r->texture_exists(5));
    r->set_texture_owner(nullptr);
    r->delete_all_textures();
    EXPECT_EQ(r->main_textures->count, 0);
    EXPECT_EQ(r->main_textures->first, nullptr);
}

TEST(RendererTextureIds, BadSizesIdsAndAFullTableAreRefused)
{
    auto r = std::make_unique<Renderer>();
    std::vector<uint8_t> p = solid(4, 4, 0, 0, 0, 0);
    EXPECT_EQ(r->create_texture(3, 0, 4, p.data(), 4, 4, 0), -1);
    EXPECT_EQ(r->create_texture(3, 4, 0, p.data(), 4, 4, 0), -1);
    EXPECT_EQ(r->create_texture(3, 4, 4, p.data(), 0, 4, 0), -1);
    EXPECT_EQ(r->create_texture(3, 4, 4, nullptr, 4, 4, 0), -1);
    EXPECT_EQ(r->create_texture(2048, 4, 4, p.data(), 4, 4, 0), -1);
    EXPECT_EQ(r->create_texture(-1, 4, 4, p.data(), 4, 4, 0), -1);
    EXPECT_EQ(r->main_textures->count, 0);
    for (int id = 0; id < TEXTURE_ID_COUNT; ++id)
        ASSERT_EQ(r->add_texture(1, p.data(), 1, 0), id);
    EXPECT_EQ(r->add_texture(1, p.data(), 1, 0), -1);
    EXPECT_EQ(r->main_textures->count, TEXTURE_ID_COUNT);
    r->delete_texture(700);
    EXPECT_EQ(r->add_texture(1, p.data(), 1, 0), 700);
}

TEST(RendererTextureIds, MaterialsAndClampedSizes)
{
    auto r = std::make_unique<Renderer>();
    EXPECT_EQ(r->texture_material(4), nullptr);
    TextureMaterial::set_diffuse(nullptr, 1, 1, 1, 1);
    std::vector<uint8_t> p = solid(4, 4, 0, 0, 0, 0);
    r->options.set("Texture : max width", 64);
    r->options.set("Tc", 1);
    r->options.set("Tmm", 1);
    ASSERT_EQ(r->create_texture(4, 512, 32, p.data(), 4, 4, 0), 4);
    TextureRecord* record = r->main_textures->get(4);
    EXPECT_EQ(record->width, 64);
    EXPECT_EQ(record->height, 32);
    EXPECT_EQ(record->clamp, 1);
    EXPECT_EQ(record->mips, 1);
    TextureMaterial* material = r->texture_material(4);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(r->texture_material(4), material);
    EXPECT_EQ(material->power, 20);
    EXPECT_FLOAT_EQ(material->specular[3], 1.0f);
    TextureMaterial::set_diffuse(material, 0.5f, 0.25f, 0.125f, 1.0f);
    EXPECT_FLOAT_EQ(material->diffuse[1], 0.25f);
    // A record without texture keeps no dirty rectangles.
    r->update_texture_rect(4, 0, 0, 2, 2, p.data());
    EXPECT_EQ(record->dirty_count, 0);
}

TEST(RendererTextureIds, BindingTheSameIdTwiceFlushesOnce)
{
    auto r = std::make_unique<Renderer>();
    r->set_state(27, 1);
    r->draw_quad_2d(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    r->bind_texture(3);
    EXPECT_EQ(r->batch_count, 0);
    r->draw_quad_2d(0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
    r->bind_texture(3);
    EXPECT_EQ(r->batch_count, 2);
    r->bind_texture_stage1(4);
    EXPECT_EQ(r->batch_count, 2);
    EXPECT_EQ(r->bound_texture_stage0, 3);
    EXPECT_EQ(r->bound_texture_stage1, 4);
}

using RendererDeviceTextures = DeviceFixture;

// Reads level 0 of a texture as 16- or 32-bit texels.
std::vector<uint32_t> read_texels(IDirect3DTexture9* texture, int w, int h, int bytes)
{
    std::vector<uint32_t> out;
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return out;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        for (int x = 0; x < w; ++x)
            out.push_back(bytes == 2 ? reinterpret_cast<const uint16_t*>(row)[x]
                                     : reinterpret_cast<const uint32_t*>(row)[x]);
    }
    texture->UnlockRect(0);
    return out;
}

TEST_F(RendererDeviceTextures, FormatsTriedAndTexelsPacked)
{
    make_device();
    const struct { int flags; int t32; const char* create; int code; int bytes; uint32_t texel; } cases[] = {
        {0, 0, "CreateTexture(2, 2, 1, 0, 23, 1", TEXTURE_FORMAT_R5G6B5, 2, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)},
        {TEXTURE_ALPHA, 0, "CreateTexture(2, 2, 1, 0, 26, 1", TEXTURE_FORMAT_A4R4G4B4, 2, 0x7135},
        {0, 1, "CreateTexture(2, 2, 1, 0, 22, 1", TEXTURE_FORMAT_X8R8G8B8, 4, 0x78123456},
        {TEXTURE_ALPHA, 1, "CreateTexture(2, 2, 1, 0, 21, 1", TEXTURE_FORMAT_A8R8G8B8, 4, 0x78123456},
    };
    std::vector<uint8_t> p = solid(2, 2, 0x12, 0x34, 0x56, 0x78);
    for (const auto& c : cases) {
        r->set_state(7, c.t32 ? 67 : 66);
        trace_from_here();
        ASSERT_EQ(r->create_square_texture(1, 2, p.data(), 2, c.flags), 1);
        d3d9_trace_enable(false);
        std::vector<std::string> creations = trace_lines({"CreateTexture("});
        ASSERT_EQ(creations.size(), 1u) << c.create;
        EXPECT_EQ(creations[0].rfind(c.create, 0), 0u) << creations[0];
        TextureRecord* record = r->main_textures->get(1);
        EXPECT_EQ(record->format, c.code);
        std::vector<uint32_t> texels = read_texels(record->texture(), 2, 2, c.bytes);
        ASSERT_EQ(texels.size(), 4u);
        EXPECT_EQ(texels[3], c.texel) << c.create;
    }
}

TEST_F(RendererDeviceTextures, MipChainLevelsAreHalvedPictures)
{
    make_device();
    trace_from_here();
    std::vector<uint8_t> p = solid(48, 48, 255, 0, 0, 255);
    ASSERT_EQ(r->create_texture(2, 48, 48, p.data(), 48, 48, TEXTURE_MIPS), 2);
    d3d9_trace_enable(false);
    EXPECT_EQ(trace_lines({"CreateTexture("})[0].rfind("CreateTexture(48, 48, 5, 0, 23, 1", 0), 0u);
    IDirect3DTexture9* texture = r->main_textures->get(2)->texture();
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(4, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const uint16_t*>(locked.pBits), 0xF800);   // level 4: 3 x 3, still red
    texture->UnlockRect(4);
}

TEST_F(RendererDeviceTextures, UpdatesAreClippedAndUploadedAsOneRectangle)
{
    make_device();
    std::vector<uint8_t> black = solid(64, 64, 0, 0, 0, 255);
    ASSERT_EQ(r->create_square_texture(3, 64, black.data(), 64, 0), 3);
    TextureRecord* record = r->main_textures->get(3);
    std::vector<uint8_t> white = solid(16, 16, 255, 255, 255, 255);
    ASSERT_TRUE(r->begin_frame());
    trace_from_here();
    r->update_texture_rect(3, 0, 0, 16, 16, white.data());
    r->update_texture_rect(3, 32, 8, 8, 8, white.data());
    ASSERT_EQ(record->dirty_count, 2);
    RECT all = dirty_rect_union(record->dirty_rects);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 40);
    EXPECT_EQ(all.bottom, 16);
    r->end_frame();
    d3d9_trace_enable(false);
    EXPECT_EQ(record->dirty_count, 0);
    EXPECT_EQ(trace_lines({"AddDirtyRect("}).size(), 1u);
    EXPECT_EQ(trace_find("AddDirtyRect("), trace_find("EndScene(") - 1);
    std::vector<uint32_t> texels = read_texels(record->texture(), 64, 64, 2);
    EXPECT_EQ(texels[15 * 64 + 15], 0xFFFFu);
    EXPECT_EQ(texels[16 * 64 + 15], 0u);
    EXPECT_EQ(texels[8 * 64 + 39], 0xFFFFu);
    EXPECT_EQ(texels[8 * 64 + 40], 0u);
    r->present();

    // Partly outside: clipped to the texture; wholly outside: nothing.
    ASSERT_TRUE(r->begin_frame());
    r->update_texture_rect(3, 60, -4, 16, 16, white.data());
    r->update_texture_rect(3, 64, 0, 16, 16, white.data());
    r->update_texture_rect(3, -16, 0, 16, 16, white.data());
    ASSERT_EQ(record->dirty_count, 1);
    EXPECT_EQ(record->dirty_rects->left, 60);
    EXPECT_EQ(record->dirty_rects->top, 0);
    EXPECT_EQ(record->dirty_rects->right, 64);
    EXPECT_EQ(record->dirty_rects->bottom, 12);
    r->end_frame();
    texels = read_texels(record->texture(), 64, 64, 2);
    EXPECT_EQ(texels[11 * 64 + 63], 0xFFFFu);
    EXPECT_EQ(texels[12 * 64 + 63], 0u);
    EXPECT_EQ(texels[0 * 64 + 59], 0u);
}

TEST_F(RendererDeviceTextures, BindingSetsAddressingAndMipFilter)
{
    r->set_state(8, 41);
    make_device();
    std::vector<uint8_t> p = solid(8, 8, 9, 9, 9, 9);
    ASSERT_EQ(r->create_square_texture(1, 8, p.data(), 8, TEXTURE_CLAMP | TEXTURE_MIPS), 1);
    ASSERT_EQ(r->create_square_texture(2, 8, p.data(), 8, 0), 2);
    auto sampler = [&](DWORD stage, D3DSAMPLERSTATETYPE type) {
        DWORD value = 0;
        r->device->GetSamplerState(stage, type, &value);
        return value;
    };
    r->bind_texture(1);
    EXPECT_EQ(sampler(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(sampler(0, D3DSAMP_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    r->set_state(36, 265);
    r->bind_texture(1);
    EXPECT_EQ(sampler(0, D3DSAMP_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
    r->set_state(34, 86);
    r->bind_texture_stage1(2);
    EXPECT_EQ(sampler(1, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_NONE));   // left as it was
    r->bind_texture(-3);
    IDirect3DBaseTexture9* bound = nullptr;
    r->device->GetTexture(0, &bound);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(r->target_textures[2]));
    if (bound)
        bound->Release();
    EXPECT_EQ(sampler(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(sampler(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(0, D3DSAMP_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
    r->bind_texture(77);
    r->device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

}  // namespace
