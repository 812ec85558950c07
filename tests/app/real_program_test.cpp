// The program itself (game_d3d9, or game_d3d8 in its twin test program),
// started as a user starts it: from another working directory, ended by a
// signal, and in a private X server driven by real key events.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/high_scores.h"
#include "platform/window/display_wait_notice.h"
#include "tests/app/real_program_fixture.h"
#include "tests/platform/window/x_display_held.h"

namespace {

// The top-level window named `name`, or 0 when none is shown.
Window x11_top_level(Display* display, const char* name)
{
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) {
        char* window_name = nullptr;
        if (!XFetchName(display, children[i], &window_name) || !window_name) continue;
        if (std::string(window_name) == name) found = children[i];
        XFree(window_name);
    }
    if (children) XFree(children);
    return found;
}

// Asks the top-level window named `name` to close, as a window manager does
// when the user closes it; false when no such window is shown.
bool x11_close_window(const std::string& display_name, const char* name)
{
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    bool sent = false;
    if (const Window window = x11_top_level(display, name)) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    }
    XCloseDisplay(display);
    return sent;
}

// Destroys the top-level window named `name` from another client, as
// `xdotool windowclose` does; false when no such window is shown.
bool x11_destroy_window(const std::string& display_name, const char* name)
{
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const Window window = x11_top_level(display, name);
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
    return window != 0;
}

// Settings by position with odd key words; the saves at exit write them
// again with the right ones.
constexpr const char* ODD_CONFIG = "a 1 b 1 c 1 d 1 e 4 f 0 g 1 h 0 i 1";
constexpr const char* ODD_CONFIG_REWRITTEN =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 4\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

constexpr const char* FIRST_RUN_CONFIG =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

// The screen row of a menu line's middle, in a picture of a 4:3 mode shown
// `height` pixels high from row `top`: the lines stand 20 x w / 1024 pixels
// of the picture apart from h / 2.
int menu_line_y(int top, int height, int line) { return top + int(height * (0.5 + (line + 0.5) * 20 / 768)); }



TEST_F(RealProgram, MissingDataExitsTwoNamingTheFolders)
{
    // A copy of the program, away from the data the build puts beside it.
    program_ = scratch_.path() + "/" + std::filesystem::path(GAME_PROGRAM_PATH).filename().string();
    std::filesystem::copy_file(GAME_PROGRAM_PATH, program_);
    start({"--data-dir", scratch_.path() + "/nothing"}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(wait_exit(), 2);
    const std::string message = file_bytes(stderr_path_);
    EXPECT_NE(message.find(scratch_.path() + "/nothing"), std::string::npos) << message;
    const std::string program_folder = scratch_.path();
    EXPECT_NE(message.find("  " + program_folder + "\n"), std::string::npos) << message;
    EXPECT_NE(message.find("--data-dir"), std::string::npos);
}

// A display server that takes the connection and never answers (a local
// port that listens and stays silent): the game says which display it waits
// for and that Ctrl-C ends it, and Ctrl-C does.
TEST_F(RealProgram, ADisplayThatNeverAnswersIsSaidAndCtrlCEndsTheGame)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int display = -1;
    for (int n = 90; n < 400 && display < 0; n++) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) display = n;
    }
    ASSERT_GE(display, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const std::string name = "127.0.0.1:" + std::to_string(display);
    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + name});
    EXPECT_TRUE(said("Waiting for the display \"" + name + "\", which does not answer; Ctrl-C ends the game\n"))
        << file_bytes(stderr_path_);
    kill(child_, SIGINT);
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);
    close(listener);
}

TEST_F(RealProgram, SigtermEndsLikeClosingTheWindowAndSaves)
{
    // Settings by position with odd key words, and score names with bytes
    // after their end: both come back rewritten only by the saves at exit.
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    highscores_reset();
    std::vector<uint8_t> scores(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, scores.data());
    scores[4 + 100] = 'x';
    game_data::write_text(saves() + "highscores.dat", std::string(scores.begin(), scores.end()));

    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    kill(child_, SIGTERM);
    EXPECT_EQ(wait_exit(), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    const std::string saved = file_bytes(saves() + "highscores.dat");
    ASSERT_EQ(saved.size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_EQ(saved[4 + 100], '\0');
}

// Started as `game <&- >&- 2>&1 | head -0` once head has ended: its messages
// (the fixture's missing sounds among them) are failed writes, not SIGPIPE,
// and a SIGTERM ends it as usual, with its saves.
TEST_F(RealProgram, ClosedStreamsAndAPipeNobodyReadsEndWithTheUsualStatus)
{
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    close(pipe_ends[0]);
    error_stream_ = pipe_ends[1];
    start({"--data-dir", game_}, {"SDL_VIDEODRIVER=offscreen"});
    close(pipe_ends[1]);
    ASSERT_TRUE(device_made());
    kill(child_, SIGTERM);
    EXPECT_EQ(wait_exit(), 0);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
}

TEST_F(RealProgramInX, XdotoolDrivesTheMenuAndOptionsThenQuits)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    // A capture once the screen loop runs: it shows the menu. Without a
    // window manager the keyboard follows the pointer.
    ASSERT_EQ(run_xdotool({"mousemove", "512", "100"}), 0) << "xdotool mousemove";
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    // The 800 x 600 picture shown scaled to the 1024 x 768 screen: options
    // (line 3), then on that screen music (line 2) and back (line 10), the
    // quit line (6) and Escape on the confirmation. A capture after the
    // pointer's move and one after the click: each lands once what came
    // before it has been taken.
    const auto click_line = [&](int line) {
        ASSERT_EQ(run_xdotool({"mousemove", "512", std::to_string(menu_line_y(0, 768, line))}), 0)
            << "xdotool mousemove, line " << line;
        ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
        ASSERT_EQ(run_xdotool({"click", "1"}), 0) << "xdotool click, line " << line;
        ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
    };
    click_line(3);
    click_line(2);
    click_line(10);
    click_line(6);
    ASSERT_EQ(run_xdotool({"key", "Escape"}), 0) << "xdotool key";
    EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
    // The quit line: the settings are written, with the music switched off.
    std::string expected = FIRST_RUN_CONFIG;
    expected.replace(expected.find("MUSIC 1"), 7, "MUSIC 0");
    EXPECT_EQ(file_bytes(saves() + "config.txt"), expected);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    // The first menu line (red glyphs) at h / 2, left of the centre.
    const size_t at = 18 + (size_t(300 + 7) * 800 + 397) * 3;
    EXPECT_GT(uint8_t(tga[at + 2]), 200);
    EXPECT_LT(uint8_t(tga[at + 1]), 50);
}

// The 3D title's fixtures: DejaVu Sans Bold as the title font and a red
// title map. False when the font is not installed.
bool title_fixture(const std::string& game)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(font)) return false;
    std::filesystem::copy_file(font, game + "/data/gfx/fontes/qev.fnt");
    game_data::write_picture(game + "/data/gfx/logo/titlemap.png", 64, 64, 255, 0, 0);
    game_data::write_picture(game + "/data/gfx/fontes/chrome.png", 64, 64, 255, 0, 0);
    game_data::write_picture(game + "/data/gfx/fontes/logo.png", 64, 64, 255, 0, 0);
    return true;
}

TEST_F(RealProgramInX, EscapeEndsTheLogoIntroAndTheMenuShowsItsBackdropAndTitle)
{
    if (!title_fixture(game_)) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    ASSERT_EQ(run_xdotool({"mousemove", "512", "100"}), 0) << "xdotool mousemove";
    ASSERT_EQ(run_xdotool({"key", "Escape"}), 0) << "xdotool key";
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    // Escape on the menu, a capture once it is taken (the confirmation
    // shows), then Escape on the confirmation: the program ends.
    ASSERT_EQ(run_xdotool({"key", "Escape"}), 0) << "xdotool key";
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    ASSERT_EQ(run_xdotool({"key", "Escape"}), 0) << "xdotool key";
    EXPECT_EQ(exit_code_then_stop_x(), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG);  // leave code 2 writes no settings
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);

    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
    const auto pixel = [&](int x, int y) {
        const size_t at = 18 + (size_t(y) * 800 + x) * 3;
        return std::array<int, 3>{uint8_t(tga[at + 2]), uint8_t(tga[at + 1]), uint8_t(tga[at])};
    };
    // The backdrop lights the whole screen, corners included.
    for (const auto& corner : {pixel(2, 2), pixel(797, 2), pixel(2, 597), pixel(797, 597)})
        EXPECT_GT(corner[0] + corner[1] + corner[2], 60);
    // The menu's first line: red glyphs at h / 2, left of the centre.
    EXPECT_GT(pixel(397, 307)[0], 200);
    EXPECT_LT(pixel(397, 307)[1], 60);
    // The title's red letter faces, away from the menu lines.
    int title = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            if (x > 370 && x < 430 && y > 290 && y < 430) continue;
            const auto p = pixel(x, y);
            title += p[0] > 150 && p[1] < 90 && p[2] < 90;
        }
    EXPECT_GT(title, 200);
}

TEST_F(RealProgramInX, ClosingTheWindowDuringTheLogoIntroEndsAndSaves)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    // Closed once the video device exists: the loading and the intro that
    // follow take the close.
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    ASSERT_TRUE(x11_close_window(display_, "3D Orvinax"));
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
    // Leave code 1: the settings and the scores are written; no screen of
    // the menu ran, so nothing was captured.
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_FALSE(std::filesystem::exists(game_ + "/Games/Captures/screenshot0000.tga"));
    EXPECT_EQ(file_bytes(stderr_path_).find("ERROR"), std::string::npos) << file_bytes(stderr_path_);
}

// The X server going away under the game (here killed once its video device
// exists, during the loading or the logo intro): the game says so, saves the
// settings and the scores, and ends with status 1, without a crash in its
// exit.
TEST_P(RealProgramInXStarted, LosingTheDisplaySavesAndEnds)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x(GetParam().environment, GetParam().driver_named);
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(device_made()) << file_bytes(stderr_path_);
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
    EXPECT_EQ(wait_exit(60), 1) << file_bytes(stderr_path_);
    const std::string said = file_bytes(stderr_path_);
    EXPECT_NE(said.find("The connection to the display was lost: the game ends\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
}

// Where the system keeps the GLX vendor library that libglvnd loads for
// Mesa; empty when it has none.
std::string gl_vendor_library_path()
{
    void* library = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return "";
    link_map* map = nullptr;
    const std::string path = dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map ? map->l_name : "";
    dlclose(library);
    return path;
}

// A copy of the GLX vendor library in `folder`, which only the program
// opens (given LD_LIBRARY_PATH): its open is seen there, as the GL library
// starts. False when the system has none.
bool gl_vendor_library_copied(const std::string& folder)
{
    const std::string vendor = gl_vendor_library_path();
    if (vendor.empty()) return false;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(vendor, folder + "/libGLX_mesa.so.0");
    return true;
}

// A connection of the test's own to the X server, by xcb: unlike Xlib's, it
// can be closed once its server has gone. Closed however the test ends.
using XcbHeld = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
XcbHeld xcb_held(const std::string& display) { return XcbHeld(xcb_connect(display.c_str(), nullptr), &xcb_disconnect); }

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_window_t xcb_root(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Whether the window is named `name`.
bool xcb_named(xcb_connection_t* connection, xcb_window_t window, const std::string& name)
{
    const XcbReply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                                0, 64),
                               nullptr),
        &std::free);
    return property && std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                                   size_t(xcb_get_property_value_length(property.get()))) == name;
}

// Whether a top-level window of the server is named `name`.
bool xcb_top_level_named(xcb_connection_t* connection, const std::string& name)
{
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_root(connection)), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); i++)
        if (xcb_named(connection, children[i], name)) return true;
    return false;
}

// The X server killed while the video starts, its connection made: as SDL's
// x11 driver reads Xlib's locale table (a copy, in a folder of this test)
// and the compose table, as the GL library SDL loads reads its settings and
// opens its shader cache, and inside the GL library's own start, at several
// moments after its vendor library is opened. The driver is chosen by SDL,
// and named; and the display reached over TCP, as ssh -X forwards it. The
// game says the display is lost and ends with status 1 by its own path:
// never Xlib's report and exit, never a crash.
TEST_F(RealProgramInX, LosingTheDisplayWhileTheVideoStartsIsSaidAndEnds)
{
    const std::string home = scratch_.path() + "/home";
    game_data::write_text(home + "/.XCompose", "");
    game_data::write_text(home + "/.drirc", "<driconf/>\n");
    std::filesystem::create_directories(home + "/.cache/mesa_shader_cache");
    const std::string libraries = scratch_.path() + "/gl";
    if (!gl_vendor_library_copied(libraries)) GTEST_SKIP() << "no GLX vendor library libGLX_mesa.so.0 here";
    const std::string locales = scratch_.path() + "/locale";
    std::filesystem::copy("/usr/share/X11/locale", locales, std::filesystem::copy_options::recursive);
    struct Moment {
        std::string folder, file;
        std::vector<int> after_ms;
    };
    const std::vector<Moment> local_moments = {{locales, "locale.alias", {0, 2}},
                         {home, ".XCompose", {0}},
                         {home, ".drirc", {0}},
                         {home + "/.cache/mesa_shader_cache", "index", {0}},
                         {libraries, "libGLX_mesa.so.0", {20, 25, 30, 40, 55, 75, 100, 150}}};
    const std::vector<Moment> tcp_moments = {
        {libraries, "libGLX_mesa.so.0", {0, 5, 10, 15, 20, 25, 30, 40, 55, 75, 100}}};
    const struct {
        const char* name;
        bool over_tcp, driver_named;
        const std::vector<Moment>& moments;
    } starts[] = {{"driver chosen by SDL", false, false, local_moments},
                  {"x11 named", false, true, local_moments},
                  {"over TCP, driver chosen by SDL", true, false, tcp_moments}};
    // The kills that came after the vendor library was opened and before the
    // game's window was made: inside the GL library's start, or between it
    // and the window.
    std::vector<std::string> inside_the_library_start;
    const auto running = [this] {
        siginfo_t ended = {};
        return waitid(P_PID, id_t(child_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
    };
    // The program's open of the file, waited for while it runs (60 s at most).
    const auto opened_while_running = [&running](FileEvents& opened, const std::string& file) {
        for (int second = 0; second < 60; second++)
            if (opened.next(file, std::chrono::seconds(1))) return true;
            else if (!running()) return false;
        return false;
    };
    for (const auto& start : starts) {
        for (const auto& moment : start.moments) {
            for (const int after_ms : moment.after_ms) {
                const std::string name =
                    moment.file + " +" + std::to_string(after_ms) + " ms, " + start.name;
                if (!x_server_start(start.over_tcp)) GTEST_SKIP() << "no private X server here";
                const XcbHeld test_connection = xcb_held(display_);
                ASSERT_EQ(xcb_connection_has_error(test_connection.get()), 0) << name;
                FileEvents opened(moment.folder, IN_OPEN);
                saves_opened_->clear();
                start_in_x({"HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache", "LD_LIBRARY_PATH=" + libraries,
                            "XLOCALEDIR=" + locales},
                           start.driver_named);
                ASSERT_TRUE(opened_while_running(opened, moment.file))
                    << name << ": the program ended, or did not open it within 60 s: " << file_bytes(stderr_path_);
                std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
                // Where the kill lands: the video device not made yet, the
                // program still running, and whether its window was made. The
                // server grabbed by the test takes no request of the game's
                // from the look to the kill.
                xcb_grab_server(test_connection.get());
                const bool window_made_before = xcb_top_level_named(test_connection.get(), "3D Orvinax");
                const bool device_made_before = !saves_opened_->queued().empty();
                const bool running_then = running();
                kill(server_, SIGKILL);
                waitpid(server_, nullptr, 0);
                server_ = -1;
                EXPECT_FALSE(device_made_before) << name << ": the kill came after the start";
                EXPECT_TRUE(running_then) << name << ": the program ended before the kill";
                if (moment.folder == libraries && !window_made_before) inside_the_library_start.push_back(name);
                const int code = wait_exit(60);
                const std::string said = file_bytes(stderr_path_);
                EXPECT_EQ(code, 1) << name << " (-1: killed by a signal or still running after 60 s): " << said;
                EXPECT_NE(said.find("The connection to the display was lost: the game ends\n"), std::string::npos)
                    << name << ": " << said;
                for (const char* xlib_said : {"XIO:", "X connection to"})
                    EXPECT_EQ(said.find(xlib_said), std::string::npos) << name << ": " << said;
                if (child_ > 0) {
                    kill(child_, SIGKILL);
                    waitpid(child_, nullptr, 0);
                    child_ = -1;
                }
            }
        }
        const auto proven = [&](const std::string& kill) { return kill.ends_with(std::string(", ") + start.name); };
        EXPECT_TRUE(std::any_of(inside_the_library_start.begin(), inside_the_library_start.end(), proven))
            << start.name << ": no kill came between the vendor library's open and the game's window";
    }
    for (const std::string& name : inside_the_library_start)
        std::cout << "killed inside the GL library's start: " << name << "\n";
}

// The X server stopped (as SIGSTOP does, or a host that hangs) once the game
// has connected, at two moments of the start before its first picture: after
// the GL vendor library's open, and once its window is mapped, the video
// device not made yet. The waiting notice comes within the README's three
// seconds of the stop (bounded here with a margin for a loaded machine);
// then the server killed ends the game as a lost display, or let go on lets
// it start, and a SIGTERM ends it as usual.
TEST_F(RealProgramInX, AServerThatStopsAnsweringAsTheGameStartsIsSaid)
{
    const std::string libraries = scratch_.path() + "/gl";
    if (!gl_vendor_library_copied(libraries)) GTEST_SKIP() << "no GLX vendor library libGLX_mesa.so.0 here";
    const auto notice_margin = std::chrono::seconds(2);
    const struct {
        const char* name;
        bool window_mapped;  // the moment: its window mapped, else the vendor library opened
        bool server_killed;  // then: the server killed, else let go on
    } moments[] = {{"the vendor library opened", false, true}, {"the window mapped", true, false}};
    for (const auto& moment : moments) {
        if (!x_server_start()) GTEST_SKIP() << "no private X server here";
        const XcbHeld test_connection = xcb_held(display_);
        ASSERT_EQ(xcb_connection_has_error(test_connection.get()), 0) << moment.name;
        // Told of every window mapped on the screen.
        const uint32_t told = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(test_connection.get(), xcb_root(test_connection.get()), XCB_CW_EVENT_MASK,
                                     &told);
        xcb_flush(test_connection.get());
        FileEvents vendor_opened(libraries, IN_OPEN);
        saves_opened_->clear();
        start_in_x({"LD_LIBRARY_PATH=" + libraries}, false);
        if (moment.window_mapped) {
            // Waits for the map of the game's window (60 s at most).
            bool mapped = false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!mapped && std::chrono::steady_clock::now() < end) {
                pollfd wait = {xcb_get_file_descriptor(test_connection.get()), POLLIN, 0};
                poll(&wait, 1, 100);
                while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(test_connection.get()),
                                                                 &std::free}) {
                    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
                    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                    mapped = mapped || xcb_named(test_connection.get(), map->window, "3D Orvinax");
                }
            }
            ASSERT_TRUE(mapped) << moment.name << ": no window of the game mapped within 60 s"
                                << file_bytes(stderr_path_);
        } else {
            ASSERT_TRUE(vendor_opened.next("libGLX_mesa.so.0", std::chrono::seconds(60)))
                << moment.name << ": not within 60 s: " << file_bytes(stderr_path_);
        }
        kill(server_, SIGSTOP);
        const auto stopped = std::chrono::steady_clock::now();
        // Before the first picture: the video device, which draws it, not made yet.
        EXPECT_TRUE(saves_opened_->queued().empty()) << moment.name << ": the stop came after the device was made";
        const std::string notice = "Waiting for the display \"" + program_display_ +
                                   "\", which does not answer; Ctrl-C ends the game\n";
        const bool noticed = said(notice, 10);
        const auto noticed_after = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - stopped);
        EXPECT_TRUE(noticed) << moment.name << ": no notice within 10 s: " << file_bytes(stderr_path_);
        EXPECT_LE(noticed_after, std::chrono::milliseconds(DISPLAY_WAIT_NOTICE_MS) + notice_margin)
            << moment.name << ": the notice came " << noticed_after.count() << " ms after the stop";
        std::cout << moment.name << ": the notice came " << noticed_after.count() << " ms after the stop\n";
        if (moment.server_killed) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
            server_ = -1;
            EXPECT_EQ(wait_exit(60), 1) << moment.name << ": " << file_bytes(stderr_path_);
            EXPECT_NE(file_bytes(stderr_path_).find("The connection to the display was lost: the game ends\n"),
                      std::string::npos)
                << moment.name << ": " << file_bytes(stderr_path_);
        } else {
            kill(server_, SIGCONT);
            EXPECT_TRUE(device_made()) << moment.name << ": " << file_bytes(stderr_path_);
            EXPECT_TRUE(screen_loop_runs()) << moment.name << ": " << file_bytes(stderr_path_);
            kill(child_, SIGTERM);
            EXPECT_EQ(exit_code_then_stop_x(60), 0) << moment.name << ": " << file_bytes(stderr_path_);
        }
        EXPECT_EQ(file_bytes(stderr_path_).find("ERROR"), std::string::npos) << file_bytes(stderr_path_);
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            child_ = -1;
        }
        xvfb_stop(&server_);
    }
}

// Another program destroying the game's window (at the menu) is the display
// gone for the game: said, the settings and the scores saved, status 1;
// Xlib's own report of the failed request and its exit never come.
TEST_P(RealProgramInXStarted, AWindowDestroyedByAnotherProgramSavesAndEnds)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    start_in_x(GetParam().environment, GetParam().driver_named);
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(screen_loop_runs()) << file_bytes(stderr_path_);
    ASSERT_TRUE(x11_destroy_window(display_, "3D Orvinax"));
    EXPECT_EQ(exit_code_then_stop_x(60), 1) << file_bytes(stderr_path_);
    const std::string said = file_bytes(stderr_path_);
    EXPECT_NE(said.find("The game's window was destroyed by another program: the game ends\n"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
    EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
    EXPECT_EQ(file_bytes(saves() + "highscores.dat").size(), HIGH_SCORE_FILE_BYTES);
}

INSTANTIATE_TEST_SUITE_P(, RealProgramInXStarted,
                         ::testing::Values(XStart{"DriverChosenBySdlWindowed", false, {"GAME_WINDOWED=1"}},
                                           XStart{"DriverChosenBySdlFullScreen", false, {}},
                                           XStart{"X11NamedWindowed", true, {"GAME_WINDOWED=1"}},
                                           XStart{"X11NamedFullScreen", true, {}}),
                         [](const ::testing::TestParamInfo<XStart>& start) { return std::string(start.param.name); });


// A window manager for the private server: openbox, started and managing
// windows within 30 s; -1 when it cannot be had.
pid_t window_manager_start(const std::string& display_name)
{
    if (!on_path("openbox")) return -1;
    std::vector<std::string> settings = {"DISPLAY=" + display_name};
    for (const char* name : {"PATH", "HOME"})
        if (const char* value = std::getenv(name)) settings.push_back(std::string(name) + "=" + value);
    std::string name = "openbox";
    std::vector<char*> argv = {name.data(), nullptr}, envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    pid_t manager = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&manager, "openbox", &actions, nullptr, argv.data(), envp.data()) != 0) manager = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Managing once it has taken a window of the test's (and given it its
    // WM_STATE): while it starts it drops requests to show a window, even
    // after it has named itself on the root, so the request is made again.
    Display* display = manager > 0 ? XOpenDisplay(display_name.c_str()) : nullptr;
    const Window probe = display ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0) : 0;
    bool managing = false;
    for (int waited = 0; display && waited < 3000 && !managing; waited++) {
        if (waited % 10 == 0) XMapWindow(display, probe);
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = nullptr;
        managing = XGetWindowProperty(display, probe, XInternAtom(display, "WM_STATE", False), 0, 1, False,
                                      AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
                   count == 1;
        if (data) XFree(data);
        if (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (display) XCloseDisplay(display);
    if (!managing && manager > 0) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
        return -1;
    }
    return manager;
}

// The cases that may start a window manager (manager_) and keep a client of
// their own (other_, which also keeps the server up): both end with the case.
class RealProgramInXManaged : public RealProgramInX {
protected:
    void TearDown() override
    {
        other_.reset();
        if (manager_ > 0) {
            kill(manager_, SIGTERM);
            waitpid(manager_, nullptr, 0);
        }
        RealProgramInX::TearDown();
    }
    XDisplayHeld other_;
    pid_t manager_ = -1;
};

// The window named `name` anywhere in the tree (a window manager puts it
// in a frame of its own), or 0.
Window x11_named(Display* display, Window parent, const char* name)
{
    char* window_name = nullptr;
    if (XFetchName(display, parent, &window_name) && window_name) {
        const bool named = std::string(window_name) == name;
        XFree(window_name);
        if (named) return parent;
    }
    Window root = 0, up = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; i++) found = x11_named(display, children[i], name);
    if (children) XFree(children);
    return found;
}

// The frame a window manager puts round a window, from _NET_FRAME_EXTENTS:
// left, right, top, bottom (0s without one).
std::array<long, 4> frame_extents(Display* display, Window window)
{
    std::array<long, 4> extents = {0, 0, 0, 0};
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        count == 4)
        for (int i = 0; i < 4; i++) extents[i] = reinterpret_cast<long*>(data)[i];
    if (data) XFree(data);
    return extents;
}

// A long property of the root window, the first `count` values; empty when
// it has fewer.
std::vector<long> root_longs(Display* display, const char* name, Atom type, long count)
{
    std::vector<long> values;
    Atom got;
    int format;
    unsigned long got_count, left;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, count, False,
                           type, &got, &format, &got_count, &left, &data) == Success &&
        long(got_count) >= count)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
}

// Panels along the left and top edges of the screen, `left` and `top`
// pixels deep, as a desktop's panel is: a dock window holding that much of
// the screen for itself. Shown once the window manager has made the rest
// the desktop's work area; false when it has not within 30 s.
bool panels_shown(Display* display, int left, int top)
{
    const Window dock = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, top, 0, 0,
                                            BlackPixel(display, DefaultScreen(display)));
    const Atom kind = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&kind), 1);
    // left, right, top, bottom, then each edge's extent along it.
    const long struts[12] = {left, 0, top, 0, 0, 767, 0, 0, 0, 1023, 0, 0};
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(struts), 12);
    // Where it asks to be, not where the window manager would place it.
    XSizeHints place = {};
    place.flags = USPosition | USSize;
    place.width = 1024;
    place.height = top;
    XSetWMNormalHints(display, dock, &place);
    XMapWindow(display, dock);
    XSync(display, False);
    const std::vector<long> expected = {left, top, 1024 - left, 768 - top};
    for (int waited = 0; waited < 3000; waited++) {
        if (root_longs(display, "_NET_WORKAREA", XA_CARDINAL, 4) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The place of the game's window on the screen, inside its frame: x, y,
// width, height.
std::array<int, 4> window_place(Display* display, Window window)
{
    XWindowAttributes shown = {};
    int x = 0, y = 0;
    Window child;
    if (!XGetWindowAttributes(display, window, &shown) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return {-1, -1, -1, -1};
    return {x, y, shown.width, shown.height};
}

// The share of the pixels of the window that show the capture `tga` (a
// `width` x `height` picture) as it is scaled into the window, its aspect
// kept, and black round it. A pixel of the picture shows the capture when
// each of its colours lies between those of the capture's pixels round the
// point it samples (the scaling blends them).
double share_showing(Display* display, Window window, const std::string& tga, int width, int height)
{
    XWindowAttributes shown = {};
    if (!XGetWindowAttributes(display, window, &shown)) return 0;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(shown.width), unsigned(shown.height), AllPlanes, ZPixmap);
    if (!image) return 0;
    const double scale = std::min(double(shown.width) / width, double(shown.height) / height);
    const int picture_width = int(std::lround(width * scale)), picture_height = int(std::lround(height * scale));
    const int picture_left = (shown.width - picture_width) / 2, picture_top = (shown.height - picture_height) / 2;
    const auto capture = [&](int x, int y, int colour) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return int(uint8_t(tga[18 + (size_t(y) * width + x) * 3 + 2 - colour]));
    };
    long alike = 0;
    for (int row = 0; row < shown.height; row++)
        for (int column = 0; column < shown.width; column++) {
            const unsigned long pixel = XGetPixel(image, column, row);
            const int x = column - picture_left, y = row - picture_top;
            bool like = true;
            for (int colour = 0; colour < 3; colour++) {
                const int value = int(pixel >> (16 - 8 * colour) & 0xFF);
                int low = 0, high = 0;
                if (x >= 0 && x < picture_width && y >= 0 && y < picture_height) {
                    const int sample_x = int(std::floor((x + 0.5) * width / picture_width - 0.5));
                    const int sample_y = int(std::floor((y + 0.5) * height / picture_height - 0.5));
                    low = 255;
                    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                        low = std::min(low, capture(sample_x + dx, sample_y + dy, colour));
                        high = std::max(high, capture(sample_x + dx, sample_y + dy, colour));
                    }
                }
                like = like && value > low - 8 && value < high + 8;
            }
            alike += like;
        }
    XDestroyImage(image);
    return double(alike) / (double(shown.width) * shown.height);
}


// GAME_WINDOWED=1 opens a window of the display option's size (the
// settings' resolution, 800 x 600 at first), centred on the desktop's work
// area (the 1024 x 768 screen, less any panels), and the game's picture fills
// it: the window shows what the capture holds. Under a window manager a mode
// as large as the desktop is held to what the work area holds with the
// window's frame, the frame whole on the screen, and the picture is scaled
// into the window, its aspect kept.
struct WindowedCase {
    const char* name;
    const char* resolution;  // the settings' line
    bool window_manager;
    int width, height;
    int panel_left, panel_top;  // the panels' depths (under the window manager)
};
inline void PrintTo(const WindowedCase& windowed, std::ostream* out) { *out << windowed.name; }
class RealProgramWindowed : public RealProgramInXManaged, public ::testing::WithParamInterface<WindowedCase> {};

TEST_P(RealProgramWindowed, OpensAtTheDisplayOptionsSizeOnTheDesktopFilledByThePicture)
{
    const WindowedCase& c = GetParam();
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    other_.reset(XOpenDisplay(display_.c_str()));
    ASSERT_NE(other_, nullptr);
    Display* display = other_.get();
    if (c.window_manager) {
        manager_ = window_manager_start(display_);
        if (manager_ <= 0) GTEST_SKIP() << "openbox cannot be had here";
    }
    if (c.panel_left || c.panel_top) {
        ASSERT_TRUE(panels_shown(display, c.panel_left, c.panel_top))
            << "the window manager did not make the panels' room the work area within 30 s";
    }
    // The first run's settings, the light show off: a still backdrop, which
    // the window shows as the capture holds it, whatever frame it shows.
    std::string config = FIRST_RUN_CONFIG;
    config.replace(config.find("RESOLUTION 1"), 12, c.resolution);
    config.replace(config.find("ZAVRO_MANIAC 1"), 14, "ZAVRO_MANIAC 0");
    game_data::write_text(saves() + "config.txt", config);
    start_in_x({"GAME_WINDOWED=1"});
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    // Without a window manager the keyboard follows the pointer.
    ASSERT_EQ(run_xdotool({"mousemove", "512", "384"}), 0) << "xdotool mousemove";
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    const Window game = x11_named(display, DefaultRootWindow(display), "3D Orvinax");
    ASSERT_NE(game, 0u);
    const auto [x, y, shown_width, shown_height] = window_place(display, game);
    const auto [left, right, top, bottom] = frame_extents(display, game);
    EXPECT_EQ(c.window_manager, top > 0) << "the frame's title bar";
    const int room_width = 1024 - c.panel_left - int(left + right), room_height = 768 - c.panel_top - int(top + bottom);
    const int width = std::min(c.width, room_width), height = std::min(c.height, room_height);
    const std::string held = "the mode, as far as the work area holds it with the frame";
    EXPECT_EQ(shown_width, width) << held;
    EXPECT_EQ(shown_height, height) << held;
    const std::string centred = "centred on the work area";
    EXPECT_EQ(x, c.panel_left + left + (room_width - width) / 2) << centred;
    EXPECT_EQ(y, c.panel_top + top + (room_height - height) / 2) << centred;

    // The window's frame on the screen, as a picture of it can only be read there.
    ASSERT_TRUE(x >= left && y >= top && x + shown_width + right <= 1024 && y + shown_height + bottom <= 768)
        << "the window's frame leaves the screen: the window at " << x << ", " << y << ", " << shown_width << " x "
        << shown_height;
    const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot0000.tga");
    ASSERT_EQ(tga.size(), 18u + size_t(c.width) * c.height * 3);
    EXPECT_GT(share_showing(display, game, tga, c.width, c.height), 0.99)
        << "of the window's " << shown_width << " x " << shown_height << " pixels show the capture";
    other_.reset();
    kill(child_, SIGTERM);
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
}

INSTANTIATE_TEST_SUITE_P(
    , RealProgramWindowed,
    ::testing::Values(WindowedCase{"FirstRun", "RESOLUTION 1", false, 800, 600, 0, 0},
                      WindowedCase{"Resolution640x480", "RESOLUTION 0", false, 640, 480, 0, 0},
                      WindowedCase{"DesktopSizedModeUnderOpenbox", "RESOLUTION 2", true, 1024, 768, 0, 0},
                      WindowedCase{"DesktopSizedModeUnderOpenboxBesidePanels", "RESOLUTION 2", true, 1024, 768, 64,
                                   100}),
    [](const ::testing::TestParamInfo<WindowedCase>& c) { return std::string(c.param.name); });

// The processor time a process has used so far, all its threads, in seconds;
// -1 when it cannot be read.
double processor_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the name, which ends at the last ')': the state is
    // field 3, the user and system times fields 14 and 15.
    const size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(line.substr(name_end + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; number++) {
        if (number == 14) user = std::stoull(field);
        if (number == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The share of one core a process uses over `span`: a measurement window,
// not a wait for anything.
double core_share(pid_t pid, std::chrono::milliseconds span)
{
    const double used_before = processor_seconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const double used = processor_seconds(pid) - used_before;
    return used / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Less than this share of a core: the game rests.
constexpr double REST_SHARE = 0.10;

// Whether the program comes to rest within 30 s: less than a tenth of a
// core over a fifth of a second, as once it has seen its window lose the
// focus (its device lost, it waits for messages instead of drawing).
bool comes_to_rest(pid_t program)
{
    for (int slice = 0; slice < 150; slice++)
        if (core_share(program, std::chrono::milliseconds(200)) < REST_SHARE) return true;
    return false;
}

// The share of a core the process uses over 1.5 s once it has come to rest
// (SDL tells the game the focus went a moment after X does); if it has not
// within 30 s, over a fifth of a second.
double process_share_at_rest(pid_t pid)
{
    return core_share(pid, std::chrono::milliseconds(comes_to_rest(pid) ? 1500 : 200));
}

// How the player leaves the game and comes back: another client's window
// takes the focus and gives it back, or the game's window is minimised (a
// window manager unmaps it) and restored.
enum class Away { AnotherWindowFocused, Minimised };
struct AwayCase {
    const char* name;
    Away away;
};
inline void PrintTo(const AwayCase& away, std::ostream* out) { *out << away.name; }

class RealProgramAtRest : public RealProgramInX, public ::testing::WithParamInterface<AwayCase> {
protected:
    void leave(Display* other, Window game)
    {
        if (GetParam().away == Away::Minimised) {
            XUnmapWindow(other, game);
        } else {
            notice_ = XCreateSimpleWindow(other, DefaultRootWindow(other), 100, 100, 200, 200, 0, 0,
                                          WhitePixel(other, DefaultScreen(other)));
            XMapRaised(other, notice_);
            XSync(other, False);
            XSetInputFocus(other, notice_, RevertToPointerRoot, CurrentTime);
        }
        XSync(other, False);
    }
    void come_back(Display* other, Window game)
    {
        if (notice_) XDestroyWindow(other, notice_);
        notice_ = 0;
        XMapRaised(other, game);
        XSync(other, False);
        XSetInputFocus(other, game, RevertToPointerRoot, CurrentTime);
        XSync(other, False);
    }
    double share_at_rest() { return process_share_at_rest(child_); }

    Window notice_ = 0;
};

// Away from the game, twice, it draws nothing and rests instead of going
// round its loop: almost no processor time; back, it draws the menu again;
// and the window's close still ends it, with its saves, while it rests.
TEST_P(RealProgramAtRest, UsesAlmostNoProcessorAwayAndDrawsAgainOnceBack)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    game_data::write_text(saves() + "config.txt", ODD_CONFIG);
    // The test's own client, which also keeps the server up.
    Display* other = XOpenDisplay(display_.c_str());
    ASSERT_NE(other, nullptr);
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_EQ(run_xdotool({"mousemove", "512", "100"}), 0) << "xdotool mousemove";
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    const Window game = x11_top_level(other, "3D Orvinax");
    ASSERT_NE(game, 0u);
    for (int round = 1; round <= 2; round++) {
        leave(other, game);
        const double share = share_at_rest();
        EXPECT_LT(share, REST_SHARE) << "round " << round << ": " << int(share * 100) << "% of a core away";
        std::cout << "round " << round << ": " << share * 100 << "% of a core away\n";
        come_back(other, game);
        ASSERT_TRUE(screenshot_taken()) << "round " << round << "\n" << file_bytes(stderr_path_);
        // The capture is the frame drawn after F9: the menu's first line, red.
        const std::string tga = file_bytes(game_ + "/Games/Captures/screenshot000" + std::to_string(round) + ".tga");
        ASSERT_EQ(tga.size(), 18u + 800 * 600 * 3);
        const size_t at = 18 + (size_t(300 + 7) * 800 + 397) * 3;
        EXPECT_GT(uint8_t(tga[at + 2]), 200) << "round " << round;
        EXPECT_LT(uint8_t(tga[at + 1]), 50) << "round " << round;
    }
    leave(other, game);
    ASSERT_LT(share_at_rest(), REST_SHARE);
    ASSERT_TRUE(x11_close_window(display_, "3D Orvinax"));
    XCloseDisplay(other);
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
    EXPECT_EQ(file_bytes(saves() + "config.txt"), ODD_CONFIG_REWRITTEN);
}

INSTANTIATE_TEST_SUITE_P(, RealProgramAtRest,
                         ::testing::Values(AwayCase{"AnotherWindowFocused", Away::AnotherWindowFocused},
                                           AwayCase{"Minimised", Away::Minimised}),
                         [](const ::testing::TestParamInfo<AwayCase>& away) { return std::string(away.param.name); });

// Waits, at most 30 s, until the window is viewable (a window manager maps
// it once it has framed it).
bool viewable(Display* display, Window window)
{
    for (int waited = 0; waited < 1500; waited++) {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A window of the test's own client, raised; 0 when the window manager has
// not shown it within 30 s.
Window notice_shown(Display* display)
{
    const Window notice = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 200, 200, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XMapRaised(display, notice);
    return viewable(display, notice) ? notice : 0;
}

// Whether the window has the focus within 30 s.
bool focused(Display* display, Window window)
{
    for (int waited = 0; waited < 3000; waited++) {
        Window holder = 0;
        int revert = 0;
        XGetInputFocus(display, &holder, &revert);
        if (holder == window) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The desktop the game rests on: no window manager, or openbox.
struct DesktopCase {
    const char* name;
    bool window_manager;
};
inline void PrintTo(const DesktopCase& desktop, std::ostream* out) { *out << desktop.name; }
class RealProgramUncovered : public RealProgramInXManaged, public ::testing::WithParamInterface<DesktopCase> {};

// An area of the screen, in root coordinates.
struct ScreenArea {
    int x, y, width, height;
};

// The colours (0xRRGGBB) the screen shows in the area, row by row; none
// when it cannot be read.
std::vector<unsigned long> screen_pixels(Display* display, const ScreenArea& area)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    for (int row = 0; row < area.height; row++)
        for (int column = 0; column < area.width; column++) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// How many pixels of `shown` are close to those of `expected` in each channel.
int pixels_alike(const std::vector<unsigned long>& shown, const std::vector<unsigned long>& expected)
{
    int alike = 0;
    for (size_t i = 0; i < std::min(shown.size(), expected.size()); i++) {
        int difference = 0;
        for (int shift : {16, 8, 0}) difference += std::abs(int(shown[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF));
        alike += difference < 24;
    }
    return alike;
}

// Waits, at most 30 s, until nine in ten pixels of the area are close to
// `expected`; false then, with *alike the last count.
bool screen_shows(Display* display, const ScreenArea& area, const std::vector<unsigned long>& expected, int* alike)
{
    const int enough = area.width * area.height * 9 / 10;
    for (int waited = 0; waited < 1500; waited++) {
        *alike = pixels_alike(screen_pixels(display, area), expected);
        if (*alike >= enough) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The window's place once it is `expected`, else what it is after 30 s.
std::array<int, 4> place_once(Display* display, Window window, const std::array<int, 4>& expected)
{
    std::array<int, 4> place = window_place(display, window);
    for (int waited = 0; waited < 3000 && place != expected; waited++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        place = window_place(display, window);
    }
    return place;
}

std::string place_text(const std::array<int, 4>& place)
{
    return std::to_string(place[0]) + ", " + std::to_string(place[1]) + ", " + std::to_string(place[2]) + " x " +
           std::to_string(place[3]);
}

using RealProgramWindowPlace = RealProgramInXManaged;

// GAME_WINDOWED=1 under openbox, at 640 x 480, centred: the player moves
// the window and makes it larger. Another client takes the focus and gives
// it back five times, 15 ms apart, and keeps it until the game rests (its
// device lost); the focus back, the next frame (drawn after the device's
// reset) finds the window as the player left it, and so after a minimise
// and a restore. Then a new mode chosen in Options sizes the window where it
// stands, moved only as far as the screen needs to show it whole, frame
// included: 800 x 600 past the right and the bottom edges, then, the window
// moved past the left and the top ones, 640 x 480.
TEST_F(RealProgramWindowPlace, StaysWhereThePlayerPutsItAndTakesANewModeThere)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    other_.reset(XOpenDisplay(display_.c_str()));
    ASSERT_NE(other_, nullptr);
    Display* display = other_.get();
    manager_ = window_manager_start(display_);
    if (manager_ <= 0) GTEST_SKIP() << "openbox cannot be had here";
    std::string config = FIRST_RUN_CONFIG;
    config.replace(config.find("RESOLUTION 1"), 12, "RESOLUTION 0");
    game_data::write_text(saves() + "config.txt", config);
    start_in_x({"GAME_WINDOWED=1"});
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    const Window game = x11_named(display, DefaultRootWindow(display), "3D Orvinax");
    ASSERT_NE(game, 0u);
    const std::array<long, 4> frame = frame_extents(display, game);
    const int left = int(frame[0]), right = int(frame[1]), top = int(frame[2]), bottom = int(frame[3]);
    ASSERT_GT(top, 0) << "openbox's frame";
    const std::array<int, 4> centred = {left + (1024 - left - right - 640) / 2, top + (768 - top - bottom - 480) / 2,
                                        640, 480};
    EXPECT_EQ(place_text(window_place(display, game)), place_text(centred)) << "opened";

    // The player's move and resize, the frame's corner to (x, y), then the
    // window's place once openbox has made it so; the capture after it is
    // taken once the game has had every event before it.
    const auto moved_by_the_player = [&](int x, int y, int width, int height) {
        const std::array<int, 4> before = window_place(display, game);
        const std::array<int, 4> after = {x + left, y + top, width, height};
        XMoveResizeWindow(display, game, x, y, unsigned(width), unsigned(height));
        XSync(display, False);
        EXPECT_EQ(place_text(place_once(display, game, after)), place_text(after))
            << "openbox did not move the window from " << place_text(before);
        EXPECT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
        return after;
    };
    const std::array<int, 4> moved = moved_by_the_player(300, 200, 700, 500);
    ASSERT_FALSE(HasFailure());

    const Window notice = notice_shown(display);
    ASSERT_NE(notice, 0u) << "openbox did not show the other client's window within 30 s";
    for (int change = 1; change <= 5; change++) {
        if (change > 1) std::this_thread::sleep_for(std::chrono::milliseconds(15));
        XSetInputFocus(display, change % 2 == 1 ? notice : game, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    ASSERT_TRUE(comes_to_rest(child_)) << "the game did not rest within 30 s of the focus going";
    XDestroyWindow(display, notice);
    XSetInputFocus(display, game, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(screenshot_taken()) << "the focus back\n" << file_bytes(stderr_path_);
    EXPECT_EQ(place_text(place_once(display, game, moved)), place_text(moved)) << "the focus back";

    XIconifyWindow(display, game, DefaultScreen(display));
    XSync(display, False);
    ASSERT_TRUE(comes_to_rest(child_)) << "the game did not rest within 30 s of its minimise";
    XWindowAttributes minimised = {};
    ASSERT_TRUE(XGetWindowAttributes(display, game, &minimised));
    EXPECT_NE(minimised.map_state, IsViewable) << "the window was not minimised";
    // Restored as a taskbar restores it: the window manager asked to make it
    // the active window.
    XEvent restore = {};
    restore.xclient.type = ClientMessage;
    restore.xclient.window = game;
    restore.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    restore.xclient.format = 32;
    restore.xclient.data.l[0] = 2;
    restore.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &restore);
    XSync(display, False);
    ASSERT_TRUE(focused(display, game)) << "openbox did not restore the window within 30 s";
    ASSERT_TRUE(screenshot_taken()) << "restored\n" << file_bytes(stderr_path_);
    // (openbox shows the restore by moving the window's frame for a moment)
    EXPECT_EQ(place_text(place_once(display, game, moved)), place_text(moved)) << "restored";

    // Options (menu line 3), the display mode (its line 0) one further with
    // the left button, one back with the right, and back (line 10), clicked
    // in the window where it stands (the picture as high as the window, its
    // aspect kept); then the new mode's picture.
    const auto mode_chosen = [&](const char* button, int width, int height) {
        const auto [shown_x, shown_y, shown_width, shown_height] = window_place(display, game);
        for (const int line : {3, 0, 10}) {
            const int x = shown_x + shown_width / 2, y = menu_line_y(shown_y, shown_height, line);
            ASSERT_EQ(run_xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0) << "xdotool mousemove";
            ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
            ASSERT_EQ(run_xdotool({"click", line == 0 ? button : "1"}), 0) << "xdotool click";
            ASSERT_TRUE(screenshot_taken()) << "line " << line << "\n" << file_bytes(stderr_path_);
        }
        char last[32];
        std::snprintf(last, sizeof last, "screenshot%04d.tga", shots_ - 1);
        ASSERT_EQ(file_bytes(game_ + "/Games/Captures/" + last).size(), 18u + size_t(width) * height * 3)
            << "the new mode's picture";
    };
    mode_chosen("1", 800, 600);
    const std::array<int, 4> larger = {1024 - right - 800, 768 - bottom - 600, 800, 600};
    EXPECT_EQ(place_text(place_once(display, game, larger)), place_text(larger)) << "800 x 600";

    moved_by_the_player(-60, -40, 800, 600);
    mode_chosen("3", 640, 480);
    const std::array<int, 4> smaller = {left, top, 640, 480};
    EXPECT_EQ(place_text(place_once(display, game, smaller)), place_text(smaller)) << "640 x 480";

    other_.reset();
    kill(child_, SIGTERM);
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
}

// Another program's window takes the focus: the game rests. That window
// dragged over the game's and off again (as a user drags it) leaves the
// game's last picture where it passed, shown again by the resting game
// without drawing a new one: it still rests after.
TEST_P(RealProgramUncovered, AWindowDraggedOverTheRestingGameLeavesItsLastPicture)
{
    if (!x_server_start()) GTEST_SKIP() << "no private X server here";
    // The test's own client, which also keeps the server up.
    XDisplayHeld held(XOpenDisplay(display_.c_str()));
    ASSERT_NE(held, nullptr);
    Display* display = held.get();
    if (GetParam().window_manager) {
        manager_ = window_manager_start(display_);
        if (manager_ <= 0) GTEST_SKIP() << "openbox cannot be had here";
    }
    start_in_x();
    ASSERT_TRUE(window_shown()) << file_bytes(stderr_path_);
    run_xdotool({"mousemove", "512", "100"});
    ASSERT_TRUE(screenshot_taken()) << file_bytes(stderr_path_);
    const Window game = x11_named(display, DefaultRootWindow(display), "3D Orvinax");
    ASSERT_NE(game, 0u);
    // An area of the game's window, where the other one passes.
    int game_x = 0, game_y = 0;
    Window child;
    XTranslateCoordinates(display, game, DefaultRootWindow(display), 0, 0, &game_x, &game_y, &child);
    const ScreenArea area = {game_x + 600, game_y + 450, 100, 80};

    constexpr unsigned long GREEN = 0x00FF00;
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 250, 0, 0, GREEN);
    XMapRaised(display, other);
    ASSERT_TRUE(viewable(display, other)) << "the other window was not shown within 30 s";
    XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
    XMoveWindow(display, other, 0, 0);
    XSync(display, False);
    const double away_share = process_share_at_rest(child_);
    ASSERT_LT(away_share, REST_SHARE) << "the game did not rest with the focus away: " << int(away_share * 100)
                                      << "% of a core";
    const std::vector<unsigned long> last_picture = screen_pixels(display, area);
    const std::vector<unsigned long> green(last_picture.size(), GREEN);
    ASSERT_LT(pixels_alike(last_picture, green), area.width * area.height / 10) << "the game's picture is green there";

    // Over the area (its frame, if any, within the margins), then off it.
    XMoveWindow(display, other, area.x - 100, area.y - 70);
    XSync(display, False);
    int alike = 0;
    ASSERT_TRUE(screen_shows(display, area, green, &alike))
        << "the other window never covered the area: " << alike << " green pixels of " << green.size();
    XMoveWindow(display, other, 0, 0);
    XSync(display, False);
    EXPECT_TRUE(screen_shows(display, area, last_picture, &alike))
        << "the uncovered part of the resting game's window shows " << alike << " pixels of " << green.size()
        << " of its last picture, and " << pixels_alike(screen_pixels(display, area), green)
        << " of the other window's green";
    const double uncovered_share = process_share_at_rest(child_);
    EXPECT_LT(uncovered_share, REST_SHARE) << "the game no longer rested once uncovered: "
                                           << int(uncovered_share * 100) << "% of a core";
    held.reset();
    kill(child_, SIGTERM);
    EXPECT_EQ(exit_code_then_stop_x(60), 0) << file_bytes(stderr_path_);
}

INSTANTIATE_TEST_SUITE_P(, RealProgramUncovered,
                         ::testing::Values(DesktopCase{"NoWindowManager", false}, DesktopCase{"Openbox", true}),
                         [](const ::testing::TestParamInfo<DesktopCase>& desktop) {
                             return std::string(desktop.param.name);
                         });

}  // namespace
