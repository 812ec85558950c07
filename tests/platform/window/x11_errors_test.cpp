// X protocol errors met by a program whose windows are X11's, in a private
// Xvfb server: requests made on the connection SDL uses, as the GL driver or
// SDL itself makes them. The game's window destroyed by another client ends
// the process as a lost display does; any other error is said, once for its
// kind, and the process goes on. Skips where Xvfb is missing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/window/window_test_hooks.h"
#include "tests/platform/window/window_fixture.h"
#include "tests/platform/window/x_display_held.h"
#include "tests/platform/window/xvfb_session.h"

namespace {

constexpr const char* WINDOW_GONE = "The game's window was destroyed by another program: the game ends\n";

// GLX requests, from the GL library SDL loaded (the program links none).
using QueryDrawable = void (*)(Display*, XID drawable, int attribute, unsigned* value);
using SelectEvent = void (*)(Display*, XID drawable, unsigned long mask);
using DestroyGlxWindow = void (*)(Display*, XID window);
constexpr int GLX_WIDTH_ATTRIBUTE = 0x801D;
constexpr int GLX_BAD_DRAWABLE = 2;  // from GLX's first error code

// An id no resource of the server carries.
constexpr XID BOGUS = 0x123456;

// XGetGeometry, whose answers are not looked at.
void get_geometry(Display* display, Drawable drawable)
{
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth);
}

class X11Errors : public WindowFixture {
protected:
    // One server for the process: SDL keeps its display connection.
    static inline pid_t server = -1;
    Display* display = nullptr;  // SDL's connection
    Window x_window = 0;         // the game's window

    static void SetUpTestSuite()
    {
        std::string name;
        if (on_path("Xvfb")) server = xvfb_start(&name);
        if (server > 0) setenv("DISPLAY", name.c_str(), 1);
    }

    static void TearDownTestSuite() { xvfb_stop(&server); }

    void SetUp() override
    {
        if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (server <= 0) GTEST_SKIP() << "Xvfb is installed but did not start here";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        WindowFixture::SetUp();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_sdl_handle(hwnd), &info)) << SDL_GetError();
        display = info.info.x11.display;
        x_window = info.info.x11.window;
    }

    template <typename Function> static Function glx(const char* name)
    {
        return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
    }

    // Another client destroys the game's window.
    void destroyed_by_another_client() const
    {
        const XDisplayHeld other(XOpenDisplay(nullptr));
        ASSERT_NE(other, nullptr);
        XDestroyWindow(other.get(), x_window);
    }

    // What is said while the request is made and its answer has come.
    std::string said_for(const std::function<void()>& request) const
    {
        testing::internal::CaptureStderr();
        request();
        XSync(display, False);
        return testing::internal::GetCapturedStderr();
    }

    // The line said for an error of this code on this request.
    std::string line(const std::string& error, int code, int major, int minor, XID resource) const
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "X error %s (code %d), request %d.%d, resource 0x%lx: the game plays on (each kind of error is "
                      "said once)\n",
                      error.c_str(), code, major, minor, resource);
        return text;
    }
};

// After SDL made a GL context on the window (SDL sets a handler of its own
// for that while), errors of core and GLX requests: each kind said once, and
// the process goes on. The kinds differ in their code alone, their request
// alone or their minor request alone.
TEST_F(X11Errors, AnyOtherErrorIsSaidOnceForItsKindAndTheProcessGoesOn)
{
    SDL_GLContext context = SDL_GL_CreateContext(window_sdl_handle(hwnd));
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int glx_major, first_event, first_error;
    ASSERT_TRUE(XQueryExtension(display, "GLX", &glx_major, &first_event, &first_error));
    const auto query_drawable = glx<QueryDrawable>("glXQueryDrawable");
    const auto select_event = glx<SelectEvent>("glXSelectEvent");
    ASSERT_TRUE(query_drawable && select_event);
    const std::string bad_window = "BadWindow (invalid Window parameter)";
    unsigned width;
    long value = 0;
    struct Case {
        std::function<void()> request;
        std::string said;
    } cases[] = {
        // The window None: a free place among the game's windows is no window.
        {[&] { XMapWindow(display, None); }, line(bad_window, BadWindow, 8, 0, 0)},
        {[&] { XMapWindow(display, BOGUS); }, ""},
        {[&] { XUnmapWindow(display, BOGUS); }, line(bad_window, BadWindow, 10, 0, BOGUS)},
        {[&] {
             XChangeProperty(display, x_window, 0x7fffff, XA_INTEGER, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*>(&value), 1);
         },
         line("BadAtom (invalid Atom parameter)", BadAtom, 18, 0, 0x7fffff)},
        {[&] {
             XChangeProperty(display, BOGUS, XA_INTEGER, XA_INTEGER, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*>(&value), 1);
         },
         line(bad_window, BadWindow, 18, 0, BOGUS)},
        {[&] { get_geometry(display, BOGUS); },
         line("BadDrawable (invalid Pixmap or Window parameter)", BadDrawable, 14, 0, BOGUS)},
        {[&] { query_drawable(display, BOGUS, GLX_WIDTH_ATTRIBUTE, &width); },
         line("GLXBadDrawable", first_error + GLX_BAD_DRAWABLE, glx_major, 29, BOGUS)},
        {[&] { select_event(display, BOGUS, 0); }, line("GLXBadDrawable", first_error + GLX_BAD_DRAWABLE, glx_major, 30, BOGUS)},
    };
    for (const Case& c : cases) EXPECT_EQ(said_for(c.request), c.said);
    SDL_GL_DeleteContext(context);
}

// A window the program destroyed itself: a request on it that fails is an
// error like any other, while no window is open and once the next one is (as
// the game closes its window and opens another at a change of resolution or
// of full screen).
TEST_F(X11Errors, AWindowTheProgramDestroyedIsNoLongerTheGames)
{
    const Window destroyed = x_window;
    window_close_all();
    EXPECT_EQ(said_for([&] { XRaiseWindow(display, destroyed); }),
              line("BadWindow (invalid Window parameter)", BadWindow, 12, 0, destroyed));
    SetUp();
    ASSERT_NE(x_window, destroyed);
    EXPECT_EQ(said_for([&] { XClearWindow(display, destroyed); }),
              line("BadWindow (invalid Window parameter)", BadWindow, 61, 0, destroyed));
}

// Errors of seventeen kinds, in a process of its own (whose kinds said so far
// are this test's): the first sixteen are said and the last one not, so that
// many kinds of error cannot flood stderr either.
TEST_F(X11Errors, OnlyTheFirstSixteenKindsAreSaid)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    XWindowAttributes attributes;
    Window root, parent, *children;
    unsigned count;
    int properties;
    const std::function<void()> requests[] = {
        [&] { XSelectInput(display, BOGUS, 0); },
        [&] { XGetWindowAttributes(display, BOGUS, &attributes); },
        [&] { XDestroyWindow(display, BOGUS); },
        [&] { XDestroySubwindows(display, BOGUS); },
        [&] { XAddToSaveSet(display, BOGUS); },
        [&] { XReparentWindow(display, BOGUS, DefaultRootWindow(display), 0, 0); },
        [&] { XMapWindow(display, BOGUS); },
        [&] { XMapSubwindows(display, BOGUS); },
        [&] { XUnmapWindow(display, BOGUS); },
        [&] { XUnmapSubwindows(display, BOGUS); },
        [&] { XRaiseWindow(display, BOGUS); },
        [&] { XCirculateSubwindowsUp(display, BOGUS); },
        [&] { get_geometry(display, BOGUS); },
        [&] { XQueryTree(display, BOGUS, &root, &parent, &children, &count); },
        [&] { XDeleteProperty(display, BOGUS, XA_STRING); },
        [&] { XListProperties(display, BOGUS, &properties); },
        [&] { XSetInputFocus(display, BOGUS, RevertToNone, CurrentTime); },
    };
    EXPECT_EXIT(
        {
            const std::string said = said_for([&] {
                for (const std::function<void()>& request : requests) request();
            });
            std::fprintf(stderr, "%d lines said\n", int(std::count(said.begin(), said.end(), '\n')));
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "(^|\n)16 lines said\n");
}

// The game's window destroyed by another client, then any request of the
// kinds that name it, core or GLX: the process says so and ends with status
// 1, from within the request. In a process of its own, which the end leaves
// without the leak check, as SDL's video stays up.
TEST_F(X11Errors, TheGamesWindowDestroyedByAnotherClientEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<void()> requests[] = {
        [&] { XMapWindow(display, x_window); },
        [&] { get_geometry(display, x_window); },
        [&] {
            unsigned width;
            glx<QueryDrawable>("glXQueryDrawable")(display, x_window, GLX_WIDTH_ATTRIBUTE, &width);
        },
        [&] { glx<DestroyGlxWindow>("glXDestroyWindow")(display, x_window); },
    };
    for (const std::function<void()>& request : requests) {
        EXPECT_EXIT(
            {
                destroyed_by_another_client();
                request();
                XSync(display, False);
            },
            ::testing::ExitedWithCode(1), WINDOW_GONE);
    }
}

// An error of the very kind the game's window gone then meets, on another
// window first: the game's window destroyed ends the process all the same.
TEST_F(X11Errors, AnErrorOfTheSameKindSaidBeforeLeavesTheGamesWindowGoneAnEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            XMapWindow(display, BOGUS);
            XSync(display, False);
            destroyed_by_another_client();
            XMapWindow(display, x_window);
            XSync(display, False);
        },
        ::testing::ExitedWithCode(1), "request 8\\.0, resource 0x123456(.|\n)*" + std::string(WINDOW_GONE));
}

// The game's windows made and closed more times than it has windows at
// once: the one made last is the game's all the same.
TEST_F(X11Errors, AWindowMadeAfterOthersWereClosedIsTheGamesToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int made = 0; made < 9; made++) {
                window_close_all();
                SetUp();
            }
            destroyed_by_another_client();
            XMapWindow(display, x_window);
            XSync(display, False);
        },
        ::testing::ExitedWithCode(1), WINDOW_GONE);
}

}  // namespace
