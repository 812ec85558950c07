#include <gtest/gtest.h>

#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "tests/platform/window/window_fixture.h"

namespace {

class SdlInput : public WindowFixture {
protected:
    void key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, Uint8 repeat = 0)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = sdl_id();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void motion(int x, int y, int dx = 0, int dy = 0)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = sdl_id();
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void button(Uint32 type, Uint8 which, int x, int y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = sdl_id();
        event.button.button = which;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void window_event(Uint8 which)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = sdl_id();
        event.window.event = which;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The window is 800x600 points; the drawable may differ on odd drivers.
    void expect_plain_window()
    {
        int w, h;
        SDL_GL_GetDrawableSize(window_sdl_handle(hwnd), &w, &h);
        ASSERT_EQ(w, 800);
        ASSERT_EQ(h, 600);
    }
};

TEST_F(SdlInput, KeysBecomeKeyMessagesWithRepeatsAndReleases)
{
    key(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p, 0, 1);
    key(SDL_KEYUP, SDL_SCANCODE_P, SDLK_p, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0);
    key(SDL_KEYUP, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_MUTE, SDLK_MUTE, 0);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 3u);
    const struct {
        UINT message;
        WPARAM vk;
        DWORD data;
    } expected[] = {
        {WM_KEYDOWN, 'P', 2},  // the repeat not yet taken counts in the pending key-down
        {WM_KEYUP, 'P', 1 | KEYDATA_WAS_DOWN | KEYDATA_RELEASED},
        {WM_KEYUP, VK_SNAPSHOT, 1 | KEYDATA_WAS_DOWN | KEYDATA_RELEASED},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].hwnd, hwnd) << i;
        EXPECT_EQ(all[i].message, expected[i].message) << i;
        EXPECT_EQ(all[i].wParam, expected[i].vk) << i;
        EXPECT_EQ(DWORD(all[i].lParam), expected[i].data) << i;
    }
}

// A key held while the program takes no message leaves one key-down whose
// repeat count holds every repeat, so what comes after it is taken at once.
// Repeats join only the last message queued: other input keeps its order.
TEST_F(SdlInput, HeldKeyRepeatsFoldIntoThePendingKeyDown)
{
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
    for (int i = 0; i < 300; ++i) key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 1);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    for (int i = 0; i < 20; ++i) key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 1);
    key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, 0, 1);  // another key's repeat stays apart
    key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL | KMOD_LALT, 1);  // as does one with AltGr
    key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT, 1);  // and one with Alt
    key(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 1);  // after the release: a message of its own
    std::vector<MSG> all = take_all();
    const struct {
        UINT message;
        WPARAM vk;
        DWORD data;
    } expected[] = {
        {WM_KEYDOWN, VK_DOWN, 301},
        {WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)},
        {WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100)},
        {WM_KEYDOWN, VK_DOWN, 20 | KEYDATA_WAS_DOWN},
        {WM_KEYDOWN, VK_UP, 1 | KEYDATA_WAS_DOWN},
        {WM_KEYDOWN, VK_UP, 1 | KEYDATA_WAS_DOWN | KEYDATA_ALT_DOWN},
        {WM_SYSKEYDOWN, VK_UP, 1 | KEYDATA_WAS_DOWN | KEYDATA_ALT_DOWN},
        {WM_KEYUP, VK_DOWN, 1 | KEYDATA_WAS_DOWN | KEYDATA_RELEASED},
        {WM_KEYDOWN, VK_DOWN, 1 | KEYDATA_WAS_DOWN},
    };
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].message, expected[i].message) << i;
        EXPECT_EQ(all[i].wParam, expected[i].vk) << i;
        EXPECT_EQ(DWORD(all[i].lParam), expected[i].data) << i;
    }

    // The count stops at its 16 bits; the flags stay those of the pending message.
    PostMessageA(hwnd, WM_KEYDOWN, VK_DOWN, 0xFFFE);
    for (int i = 0; i < 3; ++i) key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 1);
    all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(DWORD(all[0].lParam), 0xFFFFu);

    // Only repeats fold: a press that is no repeat (its release went
    // unseen) is a message of its own.
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
    EXPECT_EQ(take_all().size(), 2u);
}

TEST_F(SdlInput, AltF10AndKeysWithAltAreSystemKeys)
{
    key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, 0);
    key(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, KMOD_RALT | KMOD_LCTRL);
    std::vector<MSG> all = take_all();
    const struct {
        UINT message;
        WPARAM vk;
    } expected[] = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, 'X'}, {WM_SYSKEYUP, VK_MENU},
        {WM_SYSKEYDOWN, VK_F10},  {WM_SYSKEYUP, VK_F10}, {WM_KEYDOWN, VK_SHIFT},    {WM_KEYDOWN, 'E'},
    };
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].message, expected[i].message) << i;
        EXPECT_EQ(all[i].wParam, expected[i].vk) << i;
    }
    EXPECT_TRUE(DWORD(all[1].lParam) & KEYDATA_ALT_DOWN);
    EXPECT_FALSE(DWORD(all[4].lParam) & KEYDATA_ALT_DOWN);
}

TEST_F(SdlInput, AltF4TakesTheCloseRoad)
{
    key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    while (pump_one()) {
    }
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(g_received[1].message, UINT(WM_CLOSE));
    EXPECT_EQ(g_received[2].message, UINT(WM_DESTROY));
}

TEST_F(SdlInput, SystemCloseRequestsBecomeOneClose)
{
    window_event(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, UINT(WM_CLOSE));
    EXPECT_EQ(all[0].hwnd, hwnd);
}

TEST_F(SdlInput, MouseMovesAreCoalescedIntoTheLatestPosition)
{
    ASSERT_NO_FATAL_FAILURE(expect_plain_window());
    for (int i = 0; i < 50; ++i) motion(10 + i, 20 + i);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(LOWORD(all[0].lParam), 59);
    EXPECT_EQ(HIWORD(all[0].lParam), 69);
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 59);
    EXPECT_EQ(point.y, 69);
}

TEST_F(SdlInput, ClicksKeepTheirPlaceBetweenMoves)
{
    ASSERT_NO_FATAL_FAILURE(expect_plain_window());
    motion(100, 100);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    motion(200, 150);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 150);  // released elsewhere
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 150);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 300, 150);
    std::vector<MSG> all = take_all();
    const UINT expected[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN};
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].message, expected[i]) << i;
    EXPECT_EQ(LOWORD(all[2].lParam), 300);
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 300);
    EXPECT_EQ(point.y, 150);
}

TEST_F(SdlInput, PositionsAreBackbufferPixelsWithLetterbox)
{
    ASSERT_NO_FATAL_FAILURE(expect_plain_window());
    // A 400x400 picture in the 800x600 window: scale 1.5, bars of 100 at the sides.
    window_set_backbuffer_size(hwnd, 400, 400);
    RECT present = window_present_rect(hwnd);
    EXPECT_EQ(present.left, 100);
    EXPECT_EQ(present.top, 0);
    EXPECT_EQ(present.right, 700);
    EXPECT_EQ(present.bottom, 600);
    const struct {
        int x, y;
        LONG bx, by;
    } cases[] = {{400, 300, 200, 200}, {100, 0, 0, 0}, {50, 599, 0, 399}, {799, 10, 399, 6}};
    for (const auto& c : cases) {
        motion(c.x, c.y);
        take_all();
        POINT point;
        GetCursorPos(&point);
        EXPECT_EQ(point.x, c.bx) << c.x << "," << c.y;
        EXPECT_EQ(point.y, c.by) << c.x << "," << c.y;
    }
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 400);
}

TEST_F(SdlInput, HeldMouseGivesOffsetsFromTheCentre)
{
    SetCursorPos(320, 240);
    take_all();
    window_set_mouse_held(TRUE);
    motion(0, 0, 80, 60);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(LOWORD(all[0].lParam), 400);
    EXPECT_EQ(HIWORD(all[0].lParam), 300);
    // Putting it back makes one move to the centre...
    SetCursorPos(320, 240);
    // ...which merges with motion that follows.
    motion(0, 0, -5, 2);
    motion(0, 0, -5, 2);
    all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(LOWORD(all[0].lParam), 310);
    EXPECT_EQ(HIWORD(all[0].lParam), 244);
    // The cursor stays on the screen.
    motion(0, 0, -5000, 5000);
    take_all();
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 599);
    window_set_mouse_held(FALSE);
}

TEST_F(SdlInput, SetCursorPosMovesOnlyWhenThePositionChanges)
{
    SetCursorPos(320, 240);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(LOWORD(all[0].lParam), 320);
    EXPECT_EQ(HIWORD(all[0].lParam), 240);
    SetCursorPos(320, 240);
    EXPECT_TRUE(take_all().empty());
    SetCursorPos(5000, -3);
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 799);
    EXPECT_EQ(point.y, 0);
}

TEST_F(SdlInput, SystemCursorStaysHiddenOverAClassWithoutCursor)
{
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SdlInput, WheelStepsBecomeDeltasOfOneHundredTwenty)
{
    const struct {
        int y;
        Uint32 direction;
        int delta;  // 0: no message
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},  {-1, SDL_MOUSEWHEEL_NORMAL, -120}, {1, SDL_MOUSEWHEEL_FLIPPED, -120},
        {3, SDL_MOUSEWHEEL_NORMAL, 360},  {0, SDL_MOUSEWHEEL_NORMAL, 0},     {1000, SDL_MOUSEWHEEL_NORMAL, 32767},
    };
    for (const auto& c : cases) {
        SDL_Event event = {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = sdl_id();
        event.wheel.y = c.y;
        event.wheel.direction = c.direction;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<MSG> all = take_all();
        if (c.delta == 0) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_EQ(all.size(), 1u) << c.y;
        EXPECT_EQ(all[0].message, UINT(WM_MOUSEWHEEL));
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(all[0].wParam), c.delta) << c.y;
    }
}

TEST_F(SdlInput, FocusAndMinimisingBecomeActivation)
{
    const struct {
        Uint8 event;
        WORD state;
        WORD minimised;
        BOOL foreground;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, WA_INACTIVE, 0, FALSE},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WA_ACTIVE, 0, TRUE},
        {SDL_WINDOWEVENT_MINIMIZED, WA_INACTIVE, 1, FALSE},
        {SDL_WINDOWEVENT_RESTORED, WA_ACTIVE, 0, TRUE},
        {SDL_WINDOWEVENT_HIDDEN, WA_INACTIVE, 0, FALSE},
    };
    EXPECT_TRUE(window_is_foreground(hwnd));
    for (const auto& c : cases) {
        window_event(c.event);
        std::vector<MSG> all = take_all();
        ASSERT_EQ(all.size(), 1u) << int(c.event);
        EXPECT_EQ(all[0].message, UINT(WM_ACTIVATE));
        EXPECT_EQ(LOWORD(all[0].wParam), c.state) << int(c.event);
        EXPECT_EQ(HIWORD(all[0].wParam), c.minimised) << int(c.event);
        EXPECT_EQ(window_is_foreground(hwnd), c.foreground) << int(c.event);
    }
}

}  // namespace
