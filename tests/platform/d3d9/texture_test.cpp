#include <cstring>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

using Textures = DeviceFixture;

// Draws a texture 1:1 with its top-left texel on pixel (10, 10).
void draw_texel_exact(IDirect3DDevice9* device, IDirect3DTexture9* texture, UINT width, UINT height, bool alpha)
{
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, alpha ? D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE : D3DTA_TEXTURE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ScreenVertex v[4] = {{9.5f, 9.5f, 0.5f, 1, 0xffffffff, 0, 0},
                         {9.5f + width, 9.5f, 0.5f, 1, 0xffffffff, 1, 0},
                         {9.5f + width, 9.5f + height, 0.5f, 1, 0xffffffff, 1, 1},
                         {9.5f, 9.5f + height, 0.5f, 1, 0xffffffff, 0, 1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex));
}

TEST_F(Textures, FormatsKeepTheirExactBitLayouts)
{
    struct Case {
        D3DFORMAT format;
        DWORD texels[4];     // 2x2, as the caller writes them
        DWORD colors[4];     // what is drawn
        DWORD alphas[4];
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x80ff8040, 0x00000000, 0xff123456, 0x40abcdef},
         {0xff8040, 0x000000, 0x123456, 0xabcdef}, {0x80, 0x00, 0xff, 0x40}},
        // The X byte is ignored: alpha samples as opaque.
        {D3DFMT_X8R8G8B8, {0x00ff8040, 0x00000000, 0x12123456, 0x80abcdef},
         {0xff8040, 0x000000, 0x123456, 0xabcdef}, {0xff, 0xff, 0xff, 0xff}},
        {D3DFMT_R5G6B5, {0xf800, 0x07e0, 0x001f, 0x8410}, {0xff0000, 0x00ff00, 0x0000ff, 0x848284},
         {0xff, 0xff, 0xff, 0xff}},
        {D3DFMT_X1R5G5B5, {0x7c00, 0x03e0, 0x801f, 0x4210}, {0xff0000, 0x00ff00, 0x0000ff, 0x848484},
         {0xff, 0xff, 0xff, 0xff}},
        {D3DFMT_A4R4G4B4, {0x8f84, 0xf0f0, 0x000f, 0x4fff}, {0xff8844, 0x00ff00, 0x0000ff, 0xffffff},
         {0x88, 0xff, 0x00, 0x44}},
    };
    flat_2d();
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = this->texture(2, 2, c.format, {c.texels, c.texels + 4});
        ASSERT_NE(texture, nullptr) << c.format;
        for (bool alpha : {false, true}) {
            draw_texel_exact(device, texture, 2, 2, alpha);
            for (int i = 0; i < 4; ++i) {
                DWORD expected = alpha ? c.alphas[i] * 0x010101 : c.colors[i];
                EXPECT_TRUE(near_color(pixel(10 + i % 2, 10 + i / 2), expected, 2))
                    << "format " << c.format << " texel " << i << (alpha ? " alpha" : " colour");
            }
        }
        texture->Release();
    }
}

TEST_F(Textures, LocksUseAPaddedPitchAndDirtyRectanglesUploadLater)
{
    IDirect3DTexture9* texture = this->texture(4, 4, D3DFMT_X8R8G8B8, std::vector<DWORD>(16, 0x000000ff));
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_GT(whole.Pitch, 4 * 4);
    texture->UnlockRect(0);
    // A rectangle lock points at the rectangle's top-left, rows by the same pitch.
    RECT rect = {1, 2, 3, 4};
    ASSERT_EQ(texture->LockRect(0, &part, &rect, D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    EXPECT_EQ(part.Pitch, whole.Pitch);
    EXPECT_EQ((BYTE*)part.pBits - (BYTE*)whole.pBits, 2 * whole.Pitch + 1 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            memcpy((BYTE*)part.pBits + y * part.Pitch + x * 4, "\x00\xff\x00\x00", 4);
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    texture->UnlockRect(0);
    flat_2d();
    draw_texel_exact(device, texture, 4, 4, false);
    EXPECT_EQ(pixel(11, 12), 0x0000ffu);  // not uploaded yet
    ASSERT_EQ(texture->AddDirtyRect(&rect), D3D_OK);
    draw_texel_exact(device, texture, 4, 4, false);
    EXPECT_EQ(pixel(11, 12), 0x00ff00u);
    EXPECT_EQ(pixel(12, 13), 0x00ff00u);
    EXPECT_EQ(pixel(13, 13), 0x0000ffu);
    EXPECT_EQ(pixel(11, 11), 0x0000ffu);
    RECT outside = {3, 3, 5, 4};
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->AddDirtyRect(&outside), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(Textures, MipLevelsAreSuppliedLevelByLevel)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(6, 3, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    const UINT sizes[3][2] = {{6, 3}, {3, 1}, {1, 1}};
    const DWORD colors[3] = {0xff0000, 0x00ff00, 0x0000ff};
    for (UINT level = 0; level < 3; ++level) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, sizes[level][0]);
        EXPECT_EQ(desc.Height, sizes[level][1]);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                memcpy((BYTE*)locked.pBits + y * locked.Pitch + x * 4, &colors[level], 4);
        texture->UnlockRect(level);
    }
    EXPECT_EQ(texture->GetLevelDesc(3, nullptr), D3DERR_INVALIDCALL);
    flat_2d();
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The 6x3 texture drawn over width x width/2 pixels: 12 magnifies (level 0), 3
    // halves (level 1), 1.5 quarters (level 2); without mip filtering level 0 stays.
    struct Case {
        DWORD mip_filter;
        float width;
        DWORD expected;
    } cases[] = {{D3DTEXF_POINT, 12, 0xff0000}, {D3DTEXF_POINT, 3, 0x00ff00}, {D3DTEXF_POINT, 1.5f, 0x0000ff},
                 {D3DTEXF_NONE, 1.5f, 0xff0000}};
    for (const Case& c : cases) {
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip_filter);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        quad(10, 10, 10 + c.width, 10 + c.width / 2, 0xffffffff);
        EXPECT_TRUE(near_color(pixel(10, 10), c.expected, 0)) << c.mip_filter << " " << c.width;
    }
    texture->Release();
}

TEST_F(Textures, RenderTargetTextureIsSampledTopLeftFirst)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* back_depth = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
              D3D_OK);
    device->GetRenderTarget(0, &back);
    device->GetDepthStencilSurface(&back_depth);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);

    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffff0000, 1.0f, 0);
    D3DRECT top_left = {0, 0, 8, 8};
    device->Clear(1, &top_left, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    flat_2d();
    quad(8, 8, 16, 16, 0xff0000ff);  // bottom right, drawn

    device->SetRenderTarget(0, back);
    device->SetDepthStencilSurface(back_depth);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw_texel_exact(device, target, 16, 16, false);
    EXPECT_EQ(pixel(10, 10), 0x00ff00u);
    EXPECT_EQ(pixel(17, 17), 0x00ff00u);
    EXPECT_EQ(pixel(25, 10), 0xff0000u);
    EXPECT_EQ(pixel(10, 25), 0xff0000u);
    EXPECT_EQ(pixel(25, 25), 0x0000ffu);
    EXPECT_EQ(pixel(18, 18), 0x0000ffu);
    device->SetTexture(0, nullptr);
    for (IUnknown* object : {(IUnknown*)surface, (IUnknown*)depth, (IUnknown*)back, (IUnknown*)back_depth})
        object->Release();
    target->Release();
}

TEST_F(Textures, BackBufferLocksTopRowFirstInItsFormat)
{
    struct Case {
        D3DFORMAT format;
        DWORD top, bottom;  // words for red on top, blue below
        DWORD mask;
    } cases[] = {{D3DFMT_R5G6B5, 0xf800, 0x001f, 0xffff},
                 {D3DFMT_X1R5G5B5, 0x7c00, 0x001f, 0x7fff},
                 {D3DFMT_X8R8G8B8, 0xffff0000, 0xff0000ff, 0xffffffff}};
    for (const Case& c : cases) {
        reopen(c.format, D3DFMT_D16);
        D3DRECT top = {0, 0, (LONG)WIDTH, 1};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
        device->Clear(1, &top, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
        device->BeginScene();
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.format);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        UINT bpp = c.format == D3DFMT_X8R8G8B8 ? 4 : 2;
        EXPECT_GE((UINT)locked.Pitch, WIDTH * bpp);
        DWORD first = 0, second = 0, last = 0;
        memcpy(&first, locked.pBits, bpp);
        memcpy(&second, (BYTE*)locked.pBits + locked.Pitch, bpp);
        memcpy(&last, (BYTE*)locked.pBits + (HEIGHT - 1) * locked.Pitch + (WIDTH - 1) * bpp, bpp);
        EXPECT_EQ(first & c.mask, c.top) << c.format;
        EXPECT_EQ(second & c.mask, c.bottom) << c.format;
        EXPECT_EQ(last & c.mask, c.bottom) << c.format;
        surface->UnlockRect();
        surface->Release();
        device->EndScene();
    }
}

}  // namespace
