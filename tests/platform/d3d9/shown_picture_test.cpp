// The picture in the window of a full-screen device: where the window is
// uncovered (SDL's expose) while the device is lost, the picture Present
// showed last is shown again, never a frame drawn after it; a device that
// draws is left to show its next picture itself.
#include <epoxy/gl.h>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

constexpr DWORD RED = 0xff0000, GREEN = 0x00ff00, BLUE = 0x0000ff, WHITE = 0xffffff, YELLOW = 0xffff00,
                MAGENTA = 0xff00ff, CYAN = 0x00ffff;

class ShownPicture : public DeviceFixture {
protected:
    // The window's picture at a point (its framebuffer is read bottom-up).
    DWORD window_pixel(int x, int y_from_top)
    {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window_sdl_handle(hwnd), &width, &height);
        GLint read = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        unsigned char p[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(x, height - 1 - y_from_top, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
        return (DWORD)(p[0] << 16 | p[1] << 8 | p[2]);
    }

    // What another window leaves in the window as it passes: white. The
    // device's own bindings are put back.
    void passed_over()
    {
        GLint draw = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }

    // The back buffer cleared to `inside` within a frame of `edge` one pixel wide.
    void framed_picture(D3DCOLOR inside, D3DCOLOR edge)
    {
        const LONG width = (LONG)params.BackBufferWidth, height = (LONG)params.BackBufferHeight;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, edge, 1.0f, 0);
        const D3DRECT within = {1, 1, width - 1, height - 1};
        device->Clear(1, &within, D3DCLEAR_TARGET, inside, 1.0f, 0);
    }

    // A draw and a clear that leave GL writing green alone, within a small
    // scissor box, as a frame may leave it; the picture stays as it was.
    void green_in_a_box()
    {
        flat_2d();
        device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
        quad(0, 0, 1, 1, 0xffff00ff);
        const D3DRECT box = {2, 2, 6, 6};
        device->Clear(1, &box, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    }

    // The picture's place in the window: its middle and, two pixels within
    // them, its four edges, as the window shows them.
    struct Shown {
        DWORD middle, left, right, top, bottom;
    };
    Shown shown()
    {
        const RECT place = window_present_rect(hwnd);
        const int x = int(place.left + place.right) / 2, y = int(place.top + place.bottom) / 2;
        return {window_pixel(x, y), window_pixel(place.left + 2, y), window_pixel(place.right - 3, y),
                window_pixel(x, place.top + 2), window_pixel(x, place.bottom - 3)};
    }
    // The window shows a picture of `inside` within a frame of `edge`.
    ::testing::AssertionResult shows(DWORD inside, DWORD edge, const char* when)
    {
        const Shown s = shown();
        if (s.middle == inside && s.left == edge && s.right == edge && s.top == edge && s.bottom == edge)
            return ::testing::AssertionSuccess();
        char text[160];
        std::snprintf(text, sizeof text, "%s: middle %06x, edges %06x %06x %06x %06x (left, right, top, bottom)",
                      when, (unsigned)s.middle, (unsigned)s.left, (unsigned)s.right, (unsigned)s.top,
                      (unsigned)s.bottom);
        return ::testing::AssertionFailure() << text;
    }

    // Reset to a back buffer of that size and format.
    void reset_to(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8)
    {
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = format;
        ASSERT_EQ(device->Reset(&params), D3D_OK);
    }
};

TEST_F(ShownPicture, TheLastPictureIsShownAgainWhereTheWindowOfALostDeviceIsUncovered)
{
    // Lost before its first picture, square (black beside it when shown):
    // nothing to show again.
    reset_to(48, 48);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(window_pixel(window_present_rect(hwnd).left - 2, 120), WHITE) << "shown before the first picture";
    window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
    reset_to(WIDTH, HEIGHT);

    framed_picture(0xffff0000, 0xff0000ff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    if (shown().middle == 0) GTEST_SKIP() << "this video driver keeps no picture after a swap";
    ASSERT_TRUE(shows(RED, BLUE, "the first picture"));
    // A device that draws is left alone: its next Present shows the window.
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(shown().middle, WHITE) << "a picture was shown for a device that draws";

    // The next picture, of the same size, its frame leaving GL writing green
    // alone in a box.
    framed_picture(0xffffff00, 0xffff00ff);
    green_in_a_box();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(shows(YELLOW, MAGENTA, "the second picture"));

    // The frame after it is drawn; before its Present the window goes away
    // and is uncovered, both before the device is asked whether it is lost.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    green_in_a_box();
    passed_over();
    window_events({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED});
    EXPECT_TRUE(shows(YELLOW, MAGENTA, "uncovered as the focus went"));
    ASSERT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Again, lost a while.
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_TRUE(shows(YELLOW, MAGENTA, "uncovered while lost"));
}

// After a reset to another width, another height or another format, the
// picture shown again is the new one, in the whole of its place and in all
// its colours (a grey that 16 bits cannot hold after a 16-bit picture); a
// wide one has black above and below it, GL left writing green alone.
TEST_F(ShownPicture, APictureOfAnotherSizeOrFormatIsShownAgainWhole)
{
    framed_picture(0xffff0000, 0xff0000ff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const struct {
        UINT width, height;
        D3DFORMAT format;
        D3DCOLOR inside, edge;
        DWORD shown_inside, shown_edge;
    } sizes[] = {{48, HEIGHT, D3DFMT_X8R8G8B8, 0xff00ffff, 0xffffff00, CYAN, YELLOW},
                 {48, 12, D3DFMT_X8R8G8B8, 0xffff00ff, 0xff00ff00, MAGENTA, GREEN},
                 {WIDTH, 12, D3DFMT_R5G6B5, 0xffffff00, 0xffff0000, YELLOW, RED},
                 {WIDTH, 12, D3DFMT_X8R8G8B8, 0xff7f7f7f, 0xff0000ff, 0x7f7f7f, BLUE}};
    for (const auto& size : sizes) {
        window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
        reset_to(size.width, size.height, size.format);
        framed_picture(size.inside, size.edge);
        green_in_a_box();
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        window_events({SDL_WINDOWEVENT_FOCUS_LOST});
        passed_over();
        window_events({SDL_WINDOWEVENT_EXPOSED});
        char when[80];
        std::snprintf(when, sizeof when, "uncovered after the reset to %u x %u, %u bits", size.width, size.height,
                      size.format == D3DFMT_R5G6B5 ? 16u : 32u);
        EXPECT_TRUE(shows(size.shown_inside, size.shown_edge, when));
    }
    const RECT place = window_present_rect(hwnd);
    EXPECT_EQ(window_pixel(160, place.top - 2), 0u) << "above the wide picture";
    EXPECT_EQ(window_pixel(160, place.bottom + 1), 0u) << "below the wide picture";
}

// A picture presented right after a reset that followed a picture shown
// again, nothing drawn in between (as the screen of the medium removed
// does), is the one kept: a frame drawn after it is not shown again.
TEST_F(ShownPicture, APresentRightAfterAResetKeepsItsOwnPicture)
{
    framed_picture(0xffff0000, 0xff0000ff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    ASSERT_TRUE(shows(RED, BLUE, "uncovered while lost"));
    window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
    reset_to(WIDTH, HEIGHT);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const DWORD presented = shown().middle;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(shown().middle, presented) << "a frame drawn after the last picture was shown";
}

// Another device's context current (a tool may hold several), the window
// is shown again on its own device's.
TEST_F(ShownPicture, ShownAgainOnItsOwnContext)
{
    framed_picture(0xffff0000, 0xff0000ff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    HWND other_window =
        CreateWindowExA(0, "D3D9TEST", "other", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other_window, nullptr);
    D3DPRESENT_PARAMETERS other_params = params;
    other_params.hDeviceWindow = other_window;
    other_params.Windowed = TRUE;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, other_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &other_params,
                                &other),
              D3D_OK);
    other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_TRUE(shows(RED, BLUE, "uncovered with another context current"));
    other->Release();
}

// A window whose device has gone tells nobody when it is uncovered (under
// the sanitizer, a call into the device gone ends the test).
TEST_F(ShownPicture, AWindowUncoveredAfterItsDeviceWentTellsNobody)
{
    framed_picture(0xffff0000, 0xff0000ff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    device->Release();
    device = nullptr;
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_TRUE(IsWindow(hwnd));
}

// The device draws with its textures as before once the picture is kept,
// which binds a texture of its own in the unit the last draw used.
TEST_F(ShownPicture, TexturesDrawAsBeforeOnceAPictureIsKept)
{
    IDirect3DTexture9* blue = texture(1, 1, D3DFMT_X8R8G8B8, {0xff0000ff});
    IDirect3DTexture9* green = texture(1, 1, D3DFMT_X8R8G8B8, {0xff00ff00});
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    flat_2d();
    device->SetTexture(0, blue);
    quad(0, 0, 2, 2, 0xffffffff);
    device->SetTexture(0, green);  // the last unit bound: the first stage's
    quad(0, 0, 4, 4, 0xffffffff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    quad(0, 0, (float)WIDTH, (float)HEIGHT, 0xffffffff);
    EXPECT_EQ(pixel(30, 20), GREEN) << "drawn with another texture once the picture was kept";
    blue->Release();
    green->Release();
}

}  // namespace
