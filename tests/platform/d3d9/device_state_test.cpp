/*
 * Checks how a Direct3D 9 device keeps its state, survives loss and Reset, counts references and
 * presents, by comparing what it returns or draws with fixed expectations. The tests share the
 * fixture's device, its window and params, the present parameters handed to Reset; some edit
 * params first to change the mode. expect_default_state is the common yardstick, run on a new
 * device and again after a Reset. Tests that draw call flat_2d after their Reset, since Reset
 * wipes earlier state, then read the back buffer through pixel.
 */
#include <cstring>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

using Device = DeviceFixture;

// The defaults a caller relies on without ever setting them.
void expect_default_state(IDirect3DDevice9* device)
{
    // Render states travel as DWORDs, so the float tween factor is stored as its bit pattern and
    // compared as an integer.
    struct RenderState {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } render_states[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHABLENDENABLE, FALSE},      {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},     {D3DRS_ALPHAREF, 0},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},  {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},   {D3DRS_STENCILMASK, 0xffffffff},
        {D3DRS_CLIPPING, TRUE},               {D3DRS_DITHERENABLE, FALSE},
        {D3DRS_LIGHTING, TRUE},               {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},  {D3DRS_TWEENFACTOR, float_bits(0.0f)},
        {D3DRS_COLORVERTEX, TRUE},            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_AMBIENT, 0},
        {D3DRS_NORMALIZENORMALS, FALSE},      {D3DRS_LOCALVIEWER, TRUE},
        {D3DRS_FOGENABLE, FALSE},             {D3DRS_COLORWRITEENABLE, 0xf},
    };
    for (const RenderState& rs : render_states) {
        // No expected value equals 0xdead, so a getter that reports D3D_OK without writing its
        // result fails the comparison.
        DWORD value = 0xdead;
        ASSERT_EQ(device->GetRenderState(rs.state, &value), D3D_OK);
        EXPECT_EQ(value, rs.value) << "render state " << rs.state;
    }
    // Only stage 0 starts out active: it modulates colour and takes alpha from its first argument,
    // while stages 1 to 3 must report D3DTOP_DISABLE for both.
    for (DWORD stage = 0; stage < 4; ++stage) {
        DWORD value;
        device->GetTextureStageState(stage, D3DTSS_COLOROP, &value);
        EXPECT_EQ(value, stage == 0 ? (DWORD)D3DTOP_MODULATE : (DWORD)D3DTOP_DISABLE);
        device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &value);
        EXPECT_EQ(value, stage == 0 ? (DWORD)D3DTOP_SELECTARG1 : (DWORD)D3DTOP_DISABLE);
        device->GetTextureStageState(stage, D3DTSS_COLORARG1, &value);
        EXPECT_EQ(value, (DWORD)D3DTA_TEXTURE);
        device->GetTextureStageState(stage, D3DTSS_COLORARG2, &value);
        EXPECT_EQ(value, (DWORD)D3DTA_CURRENT);
        device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &value);
        EXPECT_EQ(value, stage);
        device->GetSamplerState(stage, D3DSAMP_ADDRESSU, &value);
        EXPECT_EQ(value, (DWORD)D3DTADDRESS_WRAP);
        device->GetSamplerState(stage, D3DSAMP_MAGFILTER, &value);
        EXPECT_EQ(value, (DWORD)D3DTEXF_POINT);
        device->GetSamplerState(stage, D3DSAMP_MIPFILTER, &value);
        EXPECT_EQ(value, (DWORD)D3DTEXF_NONE);
        // Starts from a non-null dummy address, so the check passes only if GetTexture really
        // writes null for an empty stage.
        IDirect3DBaseTexture9* texture = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        device->GetTexture(stage, &texture);
        EXPECT_EQ(texture, nullptr);
    }
    for (D3DTRANSFORMSTATETYPE state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        D3DMATRIX m;
        device->GetTransform(state, &m);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
    }
    BOOL enabled = TRUE;
    EXPECT_EQ(device->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL);  // light table empty
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, DeviceFixture::WIDTH);
    EXPECT_EQ(viewport.Height, DeviceFixture::HEIGHT);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &target);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back);
    target->Release();
    back->Release();
}

// Runs the same checks before and after a Reset, with states of different kinds changed in
// between. A checked state that Reset overlooks fails only in the second run, which points at
// Reset rather than at device creation.
TEST_F(Device, StartsAndResetsToTheDirect3DDefaults)
{
    expect_default_state(device);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    D3DMATRIX scale = {{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}};
    device->SetTransform(D3DTS_VIEW, &scale);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    device->SetLight(3, &light);
    device->LightEnable(3, TRUE);
    IDirect3DTexture9* texture = nullptr;
    // The texture must be in the managed pool: it is still held when Reset is called, and a live
    // default-pool object would make Reset return D3DERR_INVALIDCALL.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    device->SetTexture(0, texture);
    D3DVIEWPORT9 small = {0, 0, 8, 8, 0, 1};
    device->SetViewport(&small);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    expect_default_state(device);
    texture->Release();
}

// Walks the device from working to lost, to waiting for a reset, and back. TestCooperativeLevel
// names the stage; Reset succeeds only from the waiting stage and once the default-pool objects
// have been released.
TEST_F(Device, LostDeviceWaitsForResetAndRefusesWhileDefaultPoolObjectsLive)
{
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic,
                                         nullptr),
              D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);

    // The 2 matches the two TestCooperativeLevel calls that answer D3DERR_DEVICELOST before the
    // third answers D3DERR_DEVICENOTRESET. The Reset tried in between fails and does not use up
    // one of them.
    d3d9_force_device_lost(device, 2);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drawing is accepted and dropped; presenting reports the loss.
    flat_2d();
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(quad(0, 0, 8, 8, 0xffffffff), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // Each default-pool object still held refuses the reset in turn.
    IUnknown* held[] = {target, dynamic, depth, back};
    // Four objects give four refusals, each followed by one release. A refused Reset must leave
    // the device waiting, so the caller can free something and try again; the Reset after the loop
    // is the first with nothing held.
    for (IUnknown* object : held) {
        EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        object->Release();
    }
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// With the fixture's starting params, focus alone drives the loss: while it is away Reset is
// refused, and its return only makes the device ready for Reset. Present keeps reporting the loss
// until that Reset succeeds.
TEST_F(Device, FullScreenWindowLosingTheFocusLosesTheDevice)
{
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // A windowed device is never lost by the focus.
    params.Windowed = TRUE;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    window_events({SDL_WINDOWEVENT_MINIMIZED});
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(Device, ManagedObjectsKeepTheirContentsThroughReset)
{
    // The local variable hides the fixture's texture method from its own initialiser on, so the
    // call needs this->.
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00336699});
    ASSERT_NE(texture, nullptr);
    // A count of 0 makes the device ready at once, so the Reset that follows succeeds without
    // polling first.
    d3d9_force_device_lost(device, 0);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    flat_2d();
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    quad(0, 0, 4, 4, 0xffffffff);
    device->EndScene();
    EXPECT_EQ(pixel(1, 1), 0x336699u);
    texture->Release();
}

// Follows the counts a caller sees. The texture starts at 1, its level surface raises that to 2
// and AddRef to 3; the surface's own Release reports the texture's count, here 1. Binding is kept
// apart from this count, so Release can return 0 while the texture lives on in stage 0.
TEST_F(Device, BoundObjectsOutliveTheCallersRelease)
{
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00ff0000});
    ASSERT_NE(texture, nullptr);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u);  // the level holds its texture
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(level->Release(), 1u);
    device->SetTexture(0, texture);
    EXPECT_EQ(texture->Release(), 0u);
    // Still bound: GetTexture hands it back with a reference, and it still draws.
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    ASSERT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 0u);
    flat_2d();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    quad(0, 0, 4, 4, 0xffffffff);
    EXPECT_EQ(pixel(2, 2), 0xff0000u);
    device->SetTexture(0, nullptr);  // frees it (the leak checker sees any slip)

    // A resource keeps the device (and its GL context) alive after the device's own release.
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(32, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    device->SetStreamSource(0, buffer, 0, 16);
    // The buffer still refers to its device, so the count returned stays above 0. The fixture's
    // pointer is cleared next because the reference behind it has been given up.
    EXPECT_GT(device->Release(), 0u);
    device = nullptr;
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    memset(data, 0, 32);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    // GetDevice added a reference to the device, so it is dropped before the buffer goes.
    owner->Release();
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(Device, TraceListsDeviceCallsWithTheirArguments)
{
    // The list is emptied before recording starts and recording stops before the comparison, so
    // only the seven calls in between appear.
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    D3DVIEWPORT9 viewport = {0, 0, 32, 16, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->LightEnable(3, TRUE);
    device->TestCooperativeLevel();
    device->Reset(&params);
    d3d9_trace_enable(false);
    // Arguments are written as plain numbers: the clear flags 1 and 2 combine to 3, TRUE becomes 1
    // and 1.0f becomes 1. Structures go in braces, and Reset lists the back buffer's width, height
    // and format.
    std::vector<std::string> expected = {"SetRenderState(137, 0)",
                                         "SetTexture(0, null)",
                                         "Clear(0, null, 3, 0, 1, 0)",
                                         "SetViewport({0, 0, 32, 16, 0, 1})",
                                         "LightEnable(3, 1)",
                                         "TestCooperativeLevel()",
                                         "Reset({64, 48, 22})"};
    EXPECT_EQ(d3d9_trace_calls(), expected);
}

TEST_F(Device, TwoDevicesEachDrawOnTheirOwnContext)
{
    HWND other_window =
        CreateWindowExA(0, "D3D9TEST", "other", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other_window, nullptr);
    D3DPRESENT_PARAMETERS other_params = params;
    other_params.hDeviceWindow = other_window;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, other_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &other_params,
                                &other),
              D3D_OK);
    // Created while the second device exists, so it has to land in the first device's context,
    // where the last draw samples it.
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00ff0000});
    other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    // The two clears ran back to back with different colours; blue here would mean one device drew
    // on the other's target.
    EXPECT_EQ(pixel(1, 1), 0x00ff00u);
    other->Release();  // its context goes; this device carries on with its own
    flat_2d();
    device->SetTexture(0, texture);
    quad(0, 0, 4, 4, 0xffffffff);
    EXPECT_EQ(pixel(1, 1), 0xff0000u);
    texture->Release();
}

TEST_F(Device, PresentScalesTheBackBufferIntoTheWindowKeepingItsAspect)
{
    // A square picture in a 320x240 window: bars left and right, top row at the top.
    params.BackBufferWidth = params.BackBufferHeight = 64;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    // The upper half turns red and the lower stays blue, so a picture presented upside down is
    // noticed.
    D3DRECT top = {0, 0, 64, 32};
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A square picture in a 320 by 240 drawable fits at 240 by 240, leaving 40 columns on each
    // side: left 40, right 280.
    RECT shown = window_present_rect(hwnd);
    EXPECT_EQ(shown.right - shown.left, shown.bottom - shown.top);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_sdl_handle(hwnd), &width, &height);
    // The window's framebuffer is read bottom-up.
    auto window_pixel = [&](int x, int y_from_top) {
        // Packs the bytes as 0xRRGGBB to match the other colour checks. With a height of 240, 4
        // rows from the top is GL row 235.
        unsigned char p[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(x, height - 1 - y_from_top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (DWORD)(p[0] << 16 | p[1] << 8 | p[2]);
    };
    // A swap leaves the contents of GL's back buffer undefined. Both rows should be coloured, so
    // black in both means there is no picture to compare, and the test is skipped instead of
    // failed.
    if (window_pixel(width / 2, 4) == 0 && window_pixel(width / 2, height - 4) == 0)
        GTEST_SKIP() << "this video driver keeps no picture after a swap";
    EXPECT_EQ(window_pixel(width / 2, 4), 0xff0000u);
    EXPECT_EQ(window_pixel(width / 2, height - 4), 0x0000ffu);
    // The bars are checked only where there is room for them. With left 40 and right 280 the
    // columns read are 38 and 281, as right is one past the picture.
    if (shown.left > 2) {
        EXPECT_EQ(window_pixel(shown.left - 2, height / 2), 0u);
        EXPECT_EQ(window_pixel(shown.right + 1, height / 2), 0u);
    }
    // The device draws on afterwards as before.
    flat_2d();
    quad(0, 0, 4, 4, 0xff00ff00);
    EXPECT_EQ(pixel(1, 1), 0x00ff00u);
}

TEST_F(Device, ClearNeedsTheBuffersItNames)
{
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Outside a scene too, and only inside the viewport and the rectangles.
    D3DRECT rect = {4, 2, 8, 6};
    // The right and bottom edges are exclusive: {4, 2, 8, 6} fills columns 4 to 7 and rows 2 to 5,
    // which is why pixels 8,5 and 4,6 stay black.
    EXPECT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(4, 2), 0x00ff00u);
    EXPECT_EQ(pixel(7, 5), 0x00ff00u);
    EXPECT_EQ(pixel(8, 5), 0u);
    EXPECT_EQ(pixel(4, 6), 0u);
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // D3DFMT_D16 has depth but no stencil, so with this buffer the depth clear works and the
    // stencil clear is refused.
    reopen(D3DFMT_X8R8G8B8, D3DFMT_D16);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

}  // namespace
