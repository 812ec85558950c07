// The first picture shown ends the start: an X server that stops answering
// between the device's making and the server's answer after that picture
// is said, as at every step of the start before; the pictures after it are
// shown as they come. Each case in a process of its own (the first picture
// is the process's first), with a private Xvfb; the picture fills a
// 1024 x 768 window.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/window/window_test_hooks.h"
#include "tests/platform/d3d9/start_window.h"
#include "tests/platform/window/xvfb_session.h"

namespace {

constexpr const char* NOTICE = "Waiting for the display";
// How long the watcher waits for the notice before it lets the server go on
// anyway: a bound only a missing notice reaches.
constexpr int NOTICE_BOUND_MS = 30000;

// Reads what the process writes on stderr (passing it on to `passed_on`)
// until the notice comes or NOTICE_BOUND_MS have passed, then lets the
// server go on; then reads on until the stream ends.
void watch_for_the_notice(int stream, int passed_on, pid_t server, std::atomic<bool>* said,
                          std::atomic<bool>* let_go)
{
    std::string written;
    for (int waited = 0; !*let_go; waited += 100) {
        pollfd ready = {stream, POLLIN, 0};
        char chunk[512];
        ssize_t got = poll(&ready, 1, 100) == 1 ? read(stream, chunk, sizeof chunk) : 0;
        if (got > 0) {
            written.append(chunk, size_t(got));
            if (write(passed_on, chunk, size_t(got)) < 0) break;
        }
        *said = written.find(NOTICE) != std::string::npos;
        if (*said || waited >= NOTICE_BOUND_MS) {
            *let_go = true;
            kill(server, SIGCONT);
        }
    }
    char chunk[512];
    for (ssize_t got; (got = read(stream, chunk, sizeof chunk)) > 0;)
        if (write(passed_on, chunk, size_t(got)) < 0) break;
}

// The colour (0xRRGGBB) the screen of the server shows at a point; ~0u when
// it cannot be read.
uint32_t screen_colour(const std::string& display, int x, int y)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u),
        nullptr);
    uint32_t colour = ~0u;
    if (image && xcb_get_image_data_length(image) >= 4) {
        std::memcpy(&colour, xcb_get_image_data(image), 4);
        colour &= 0xFFFFFF;
    }
    std::free(image);
    xcb_disconnect(connection);
    return colour;
}

// Waits, at most 30 s, until the screen shows `colour` (0xRRGGBB) at the
// window's centre; the colour it shows then.
uint32_t screen_colour_once(const std::string& display, uint32_t colour)
{
    uint32_t shown = screen_colour(display, 512, 384);
    for (int waited = 0; waited < 1500 && shown != colour; waited++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = screen_colour(display, 512, 384);
    }
    return shown;
}

[[noreturn]] void given_up(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    _exit(3);
}

// A private Xvfb (*server, on *display) with a window of the class `name`
// filling its screen, shown, and a device on it.
IDirect3DDevice9* device_in_a_private_server(const char* name, std::string* display, pid_t* server)
{
    *server = xvfb_start(display);
    if (*server <= 0) _exit(2);  // xvfb_start said so
    setenv("DISPLAY", display->c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    window_test_set_desktop_size(1024, 768);
    HWND hwnd = start_window(name, 1024, 768);
    if (!hwnd) given_up("no window");
    ShowWindow(hwnd, SW_SHOW);
    IDirect3DDevice9* device = start_device(Direct3DCreate9(D3D_SDK_VERSION), hwnd, 1024, 768);
    if (!device) given_up("no device");
    return device;
}

// In the test's process of its own: the device made, the server stopped,
// the first picture shown; says whether the picture waited for the server,
// whether the notice was said meanwhile, and what the screen shows once the
// server went on.
[[noreturn]] void first_picture_with_the_server_stopped()
{
    std::string display;
    pid_t server = 0;
    IDirect3DDevice9* device = device_in_a_private_server("FIRSTPICTURE", &display, &server);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff3060a0, 1.0f, 0);

    const int passed_on = dup(2);
    int stream[2];
    if (passed_on < 0 || pipe(stream) != 0 || dup2(stream[1], 2) < 0) given_up("no pipe for stderr");
    close(stream[1]);
    std::atomic<bool> said = false, let_go = false;
    std::thread watcher(watch_for_the_notice, stream[0], passed_on, server, &said, &let_go);
    kill(server, SIGSTOP);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Shown only once the server went on: the picture waited for it.
    const bool waited = let_go;
    dup2(passed_on, 2);
    watcher.join();
    std::fprintf(stderr, "the first picture %s for the stopped server, the notice %s, the screen shows %06x\n",
                 waited ? "waited" : "did not wait", said ? "said" : "not said within 30 s",
                 screen_colour(display, 512, 384));
    xvfb_stop(&server);
    _exit(0);
}

// In the test's process of its own: three pictures of three colours shown
// one after another; says what the screen shows after each.
[[noreturn]] void three_pictures()
{
    std::string display;
    pid_t server = 0;
    IDirect3DDevice9* device = device_in_a_private_server("NEXTPICTURES", &display, &server);
    std::string shown;
    for (const uint32_t colour : {0x3060a0u, 0xa04020u, 0x20a060u}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000 | colour, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        char said[16];
        std::snprintf(said, sizeof said, " %06x", screen_colour_once(display, colour));
        shown += said;
    }
    std::fprintf(stderr, "the screen shows%s\n", shown.c_str());
    xvfb_stop(&server);
    _exit(0);
}

TEST(FirstPictureInX, AServerStoppedBeforeTheFirstPictureAnswersIsSaid)
{
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(first_picture_with_the_server_stopped(), ::testing::ExitedWithCode(0),
                "the first picture waited for the stopped server, the notice said, the screen shows 3060a0\n");
}

TEST(FirstPictureInX, EachPictureAfterTheFirstIsShown)
{
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(three_pictures(), ::testing::ExitedWithCode(0), "the screen shows 3060a0 a04020 20a060\n");
}

}  // namespace
