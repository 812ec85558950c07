// The picture in the window of a full-screen device: where the window is
// uncovered (SDL's expose) while the device is lost, the picture Present
// showed last is shown again, never a frame drawn after it; a device that
// draws is left to show its next picture itself.
#include <epoxy/gl.h>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

constexpr DWORD RED = 0xff0000, BLUE = 0x0000ff, WHITE = 0xffffff, YELLOW = 0xffff00;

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
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }

    // The middle of the top and of the bottom row of the picture's place.
    DWORD shown_top() { return window_pixel(middle_x(), window_present_rect(hwnd).top + 2); }
    DWORD shown_bottom() { return window_pixel(middle_x(), window_present_rect(hwnd).bottom - 3); }
    int middle_x()
    {
        const RECT shown = window_present_rect(hwnd);
        return int(shown.left + shown.right) / 2;
    }
};

TEST_F(ShownPicture, TheLastPictureIsShownAgainWhereTheWindowOfALostDeviceIsUncovered)
{
    // Lost before its first picture, square (black beside it when shown):
    // nothing to show again.
    params.BackBufferWidth = params.BackBufferHeight = 48;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(window_pixel(window_present_rect(hwnd).left - 2, 120), WHITE) << "shown before the first picture";
    window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
    params.BackBufferWidth = WIDTH;
    ASSERT_EQ(device->Reset(&params), D3D_OK);

    // Shown: red over blue.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    D3DRECT top = {0, 0, (LONG)WIDTH, (LONG)HEIGHT / 2};
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    if (shown_top() == 0 && shown_bottom() == 0) GTEST_SKIP() << "this video driver keeps no picture after a swap";
    ASSERT_EQ(shown_top(), RED);
    ASSERT_EQ(shown_bottom(), BLUE);

    // A device that draws is left alone: its next Present shows the window.
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(shown_top(), WHITE) << "a picture was shown for a device that draws";

    // The next frame is drawn; before its Present the window goes away and
    // is uncovered, both before the device is asked whether it is lost.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    passed_over();
    window_events({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(shown_top(), RED) << "uncovered as the focus went";
    EXPECT_EQ(shown_bottom(), BLUE) << "uncovered as the focus went";
    ASSERT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Again, lost a while.
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    EXPECT_EQ(shown_top(), RED) << "uncovered while lost";
    EXPECT_EQ(shown_bottom(), BLUE) << "uncovered while lost";

    // Back, reset to another size, a yellow picture shown; away and uncovered
    // again: that one, in the whole of its place.
    window_events({SDL_WINDOWEVENT_FOCUS_GAINED});
    params.BackBufferWidth = params.BackBufferHeight = 32;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffff00, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    window_events({SDL_WINDOWEVENT_FOCUS_LOST});
    passed_over();
    window_events({SDL_WINDOWEVENT_EXPOSED});
    const RECT shown = window_present_rect(hwnd);
    EXPECT_EQ(shown_top(), YELLOW) << "uncovered after the reset";
    EXPECT_EQ(shown_bottom(), YELLOW) << "uncovered after the reset";
    EXPECT_EQ(window_pixel(shown.left + 2, 120), YELLOW) << "uncovered after the reset";
    EXPECT_EQ(window_pixel(shown.right - 3, 120), YELLOW) << "uncovered after the reset";
    // Black beside the square picture in the 320 x 240 window.
    EXPECT_EQ(window_pixel(shown.left - 2, 120), 0u) << "uncovered after the reset";
}

}  // namespace
