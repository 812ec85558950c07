// The presentation list, the exit screen and the script screens on the
// offscreen renderer at 800 x 600, with compositions written as fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_window.h"
#include "app/front_end_screens.h"
#include "app/game_main.h"
#include "app/presentation_screens.h"
#include "engine/core/input_state.h"
#include "media/png_crc.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "tests/app/game_data_fixture.h"
#include "tests/app/presentation_fixture.h"
#include "tests/media/text/composition_fixture.h"

namespace {

// A composition of one red box over the whole design.
const char16_t* const RED_SCREEN = u"COMPOSITION\n{\nCARREDEGRADE=COULEUR(200,0,0) (0,0) (1280,1024)\n}\nEND\n";

// Both are plain globals because the frame hook is a bare function pointer: it has no test object
// to reach, and the actions given to it must be lambdas without captures.
int g_hook_frames = 0;
void (*g_hook_action)(int frame) = nullptr;

void counting_hook()
{
    // The count goes up before the action runs, so actions see frame numbers from 1, and an action
    // that ends a screen at frame 3 leaves the count at 3.
    g_hook_frames++;
    if (g_hook_action) g_hook_action(g_hook_frames);
}

// Adds to the base fixture a live device, the picture player bound to it and a hook called by the
// screen loops. Tests steer a blocking screen through g_hook_action and judge its length by
// g_hook_frames.
class Presentation : public PresentationFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since it makes the scratch folder and the manual clock; make_device
        // then fills hwnd, which g_hwnd copies.
        PresentationFixture::SetUp();
        make_device();
        g_hwnd = hwnd;
        g_picture_player.set_renderer(&g_renderer);
        g_picture_player.set_texture_base(220);
        // Hook state and input flags are globals that outlive a test, so a click or key left by an
        // earlier one would otherwise end a screen early.
        g_hook_frames = 0;
        g_hook_action = nullptr;
        g_screen_loop_frame_hook = counting_hook;
        g_left_click = 0;
        g_keys[VK_RETURN] = 0;
    }
    void TearDown() override
    {
        // The base TearDown comes last because it frees the device and deletes the scratch folder;
        // the hook and the loaded pictures are let go while both still exist.
        g_screen_loop_frame_hook = nullptr;
        presentation_free();
        // Loading a list changes the composer's folder, which is global, so the design is set back
        // to fixed values for the next test.
        composition_set_design(1280, 1024, ".");
        g_hwnd = nullptr;
        PresentationFixture::TearDown();
    }
    void composition(const std::string& path, const char16_t* text = RED_SCREEN)
    {
        const std::vector<uint8_t> bytes = utf16_file(text);
        // The string is built from the byte range, not from a C string: UTF-16 text in Latin
        // letters has a zero in every other byte and would be cut at the first.
        game_data::write_text(fixture_path(path), std::string(bytes.begin(), bytes.end()));
    }
    void list(const std::string& text) { game_data::write_text(fixture_path("data/scripts/presentation.txt"), text); }
    static int compositions_made()
    {
        // A composition that could not be made keeps its slot with null pixels, so slots are
        // tested one by one rather than taken from a count.
        int made = 0;
        for (const ScreenPicture& c : g_presentation_compositions) made += c.pixels != nullptr;
        return made;
    }
};

std::string picture_names(int count)
{
    std::string names;
    // Each name brings its own leading space, so the result can follow the count directly: '2' +
    // picture_names(2) gives "2 data/p0.png data/p1.png". Two files on disk serve any count.
    for (int i = 0; i < count; i++) names += " data/p" + std::to_string(i % 2) + ".png";
    return names;
}

TEST_F(Presentation, ListReadsPicturesThenTheFolderAndThreeCompositions)
{
    write_colour_picture(fixture_path("data/p0.png"), 0, 255, 0);
    write_colour_picture(fixture_path("data/p1.png"), 0, 0, 255);
    for (const char* name : {"data/c/one.txt", "data/c/two.txt", "data/c/three.txt"}) composition(name);
    // Line ends and spaces are mixed on purpose: both must separate names, and where a line breaks
    // must not matter.
    const std::string compositions = "\r\ndata/c\r\ndata/c/one.txt data/c/two.txt\r\ndata/c/three.txt\r\n";
    struct Case {
        std::string text;
        int pictures;
        int compositions;
    };
    // With 20 names only 16 pictures are kept, yet the last four must still be read past, or one
    // of them would be taken for the folder and the three compositions would not be found. In the
    // last case the missing middle file costs only its own slot.
    const Case cases[] = {
        {"0" + compositions, 0, 3},
        {'2' + picture_names(2) + compositions, 2, 3},
        {"20" + picture_names(20) + compositions, 16, 3},
        {"2 data/p0.png", 1, 0},  // cut after the first of two names
        {"1 data/p0.png data/c data/c/one.txt data/c/missing.txt data/c/three.txt", 1, 2},
    };
    for (const Case& c : cases) {
        list(c.text);
        // Each case loads over the one before with no free between, so the cut list, which expects
        // 0 compositions, also shows that the three of the previous case are dropped.
        presentation_load("data/scripts/presentation.txt");
        EXPECT_EQ(g_presentation_picture_count, c.pictures) << c.text;
        EXPECT_EQ(compositions_made(), c.compositions) << c.text;
        for (int i = 0; i < g_presentation_picture_count; i++) {
            EXPECT_EQ(g_presentation_pictures[i].type, 3);
            EXPECT_FLOAT_EQ(g_presentation_pictures[i].speed, 0.01f);
            ASSERT_NE(g_presentation_pictures[i].pixels, nullptr);
        }
        if (c.compositions == 3) {
            EXPECT_EQ(g_presentation_compositions[2].type, 4);
            // Three bytes a pixel, rows of 800: column 400 of row 300 starts at byte (240000 +
            // 400) * 3 = 721200.
            const uint8_t* centre = g_presentation_compositions[2].pixels + (300 * 800 + 400) * 3;
            EXPECT_EQ(centre[0], 200);  // red, rendered at the screen's size
            EXPECT_EQ(centre[1], 0);
            EXPECT_STREQ(g_composer.base_folder, "data/c");
        }
    }
    // The last case left one picture and two compositions loaded; a list that is not there must
    // clear them too.
    std::filesystem::remove(fixture_path("data/scripts/presentation.txt"));
    presentation_load("data/scripts/presentation.txt");
    EXPECT_EQ(g_presentation_picture_count, 0);
    EXPECT_EQ(compositions_made(), 0);
}

// A picture that cannot be shown is left out at once, and said, rather than
// shown as a black screen for the whole of its fade.
TEST_F(Presentation, PicturesThatCannotBeShownAreLeftOutAndSaid)
{
    write_colour_picture(fixture_path("data/p0.png"), 0, 255, 0);
    const uint8_t pixel[4] = {1, 2, 3, 255};
    std::vector<uint8_t> huge = png_write_memory(1, 1, pixel, PngWriteOptions());
    // PNG stores width at byte 16 and height at byte 20, high byte first. 60000 is 0xEA60, so i %
    // 4 writes 00 EA 60 preceded by another 00, once for each.
    for (int i = 0; i < 8; i++) huge[16 + i] = uint8_t(60000 >> (8 * (3 - i % 4)));  // width and height
    png_crc_build_table();
    // The checksum covers the four type bytes at 12 and the 13 header bytes at 16. It is made
    // again so that the size is the only reason to refuse the file; the table must be built before
    // it.
    const uint32_t crc = png_chunk_crc(&huge[12], &huge[16], 13);
    for (int i = 0; i < 4; i++) huge[29 + i] = uint8_t(crc >> (8 * (3 - i)));
    game_data::write_text(fixture_path("data/huge.png"), std::string(huge.begin(), huge.end()));
    // Names stand without an extension, which the loader has to find. The good picture comes last,
    // so its landing in slot 0 shows that refused ones leave no gap.
    list("3 data/huge data/gone data/p0 data/c data/c/missing.txt");
    testing::internal::CaptureStderr();
    presentation_load("data/scripts/presentation.txt");
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_presentation_picture_count, 1);
    EXPECT_EQ(g_presentation_pictures[0].pixels[(300 * 800 + 400) * 3 + 1], 255);
    EXPECT_NE(errors.find(folder + "/data/huge.png: a header that gives 60000 x 60000 pixels (the game reads at "
                                   "most 16384 on a side and 16777216 in all): left out of the presentation\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(folder + "/data/c/missing.txt: missing: that presentation screen is left out\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(folder + "/data/gone: no .png, .jp2 or .j2k file of that name"), std::string::npos)
        << errors;
}

TEST_F(Presentation, ReloadRendersTheCompositionsAtTheNewSizeAndKeepsThePictures)
{
    write_colour_picture(fixture_path("data/p0.png"), 0, 255, 0);
    for (const char* name : {"data/c/a.txt", "data/c/b.txt", "data/c/c.txt"}) composition(name);
    list("1 data/p0.png data/c data/c/a.txt data/c/b.txt data/c/c.txt");
    presentation_load("data/scripts/presentation.txt");
    // The address is kept to tell a picture left alone from one read again with the same contents.
    const uint8_t* picture = g_presentation_pictures[0].pixels;
    ASSERT_NE(g_renderer.create_device(640, 480, 0), 0);
    presentation_reload("data/scripts/presentation.txt");
    EXPECT_EQ(g_presentation_pictures[0].pixels, picture);
    // Still the width of the 800 x 600 device it was loaded under, while the compositions below
    // follow the new 640 x 480.
    EXPECT_EQ(g_presentation_pictures[0].width, 800);
    for (const ScreenPicture& c : g_presentation_compositions) {
        ASSERT_NE(c.pixels, nullptr);
        EXPECT_EQ(c.width, 640);
        EXPECT_EQ(c.height, 480);
    }
}

// Compositions named in the list are found from the working directory, and
// what a composition names inside it in the folder named before them.
TEST_F(Presentation, CompositionsNameTheirPicturesInTheListedFolder)
{
    write_colour_picture(fixture_path("data/compos/logo.png"), 0, 255, 0, 128);
    // The logo is named without a folder, so it is found only if the composer looks in data/compos
    // rather than in the working directory. One file fills all three slots.
    composition("data/compos/a.txt", u"BITMAPS\n{\nlogo\n{\nFICHIER=\"logo.png\"\n}\n}\n"
                                     u"COMPOSITION\n{\nBITMAP=logo (0,0)\n}\nEND\n");
    list("0 data/compos data/compos/a.txt data/compos/a.txt data/compos/a.txt");
    presentation_load("data/scripts/presentation.txt");
    const ScreenPicture& first = g_presentation_compositions[0];
    ASSERT_NE(first.pixels, nullptr);
    EXPECT_EQ(first.pixels[(10 * 800 + 10) * 3 + 1], 255);  // green, top left
    // Even unscaled, the 128-pixel logo ends far short of column 700, row 500, so the background
    // must show here.
    EXPECT_EQ(first.pixels[(500 * 800 + 700) * 3 + 1], 0);
}

TEST_F(Presentation, IntroPicturesEndOnEscapeOrAQuitAndAreFreed)
{
    write_colour_picture(fixture_path("data/p0.png"), 0, 255, 0);
    write_colour_picture(fixture_path("data/p1.png"), 0, 0, 255);
    list('2' + picture_names(2));
    // The Escape action sets the key at frame 3 and is not called again, so the zero expected
    // afterwards has to come from the intro itself.
    const struct {
        const char* way;
        void (*action)(int frame);
        int frames;
        int quit_left;  // the quit is there again for the screen loop
    } ways[] = {
        {"Escape", [](int frame) { g_keys[VK_ESCAPE] = frame == 3 ? 1 : 0; }, 3, 0},
        {"quit", [](int frame) {
             if (frame == 2) PostQuitMessage(0);
         }, 2, 1},
    };
    for (const auto& w : ways) {
        // The intro frees its pictures, so every round needs a fresh load.
        presentation_load("data/scripts/presentation.txt");
        g_hook_frames = 0;
        g_hook_action = w.action;
        presentation_play_intro();
        EXPECT_EQ(g_hook_frames, w.frames) << w.way;
        EXPECT_EQ(g_keys[VK_ESCAPE], 0) << w.way;
        // A result of 0 from the pump means a quit. Reading it here also takes it off the queue,
        // so it cannot end what the test plays next.
        EXPECT_EQ(app_pump_message() == 0 ? 1 : 0, w.quit_left) << w.way;
        for (const ScreenPicture& picture : g_presentation_pictures) EXPECT_EQ(picture.pixels, nullptr) << w.way;
    }
    presentation_load("data/scripts/presentation.txt");
    g_hook_frames = 0;
    g_quit_received = 1;  // a quit met before the intro: no pictures
    presentation_play_intro();
    g_quit_received = 0;
    EXPECT_EQ(g_hook_frames, 0);
    for (const ScreenPicture& picture : g_presentation_pictures) EXPECT_EQ(picture.pixels, nullptr);
}

// Starts from a list with no pictures and all three compositions made: the exit screen plays slot
// 2, the script screen slot 1.
class ExitScreen : public Presentation {
protected:
    void SetUp() override
    {
        Presentation::SetUp();
        for (const char* name : {"data/c/a.txt", "data/c/b.txt", "data/c/c.txt"}) composition(name);
        list("0 data/c data/c/a.txt data/c/b.txt data/c/c.txt");
        presentation_load("data/scripts/presentation.txt");
        ASSERT_EQ(compositions_made(), 3);
    }
};

TEST_F(ExitScreen, HoldsUntilAClickOrEnterThenFadesOut)
{
    // Frame 400 lies well past the 150 frames of the fade in, so reaching it proves the hold has
    // no end of its own. About 150 frames of fade out then finish near 550, under the limit of
    // 600.
    const struct {
        const char* way;
        void (*action)(int frame);
    } ways[] = {
        {"click", [](int frame) {
             if (frame == 400) g_left_click = 1;
         }},
        {"Enter", [](int frame) {
             if (frame == 400) g_keys[VK_RETURN] = 1;
         }},
    };
    for (const auto& w : ways) {
        g_hook_frames = 0;
        g_hook_action = w.action;
        // A finished play leaves the phase at 3, the end of the fade, so the same composition must
        // be wound back before the second round.
        g_presentation_compositions[2].phase = 0.0f;
        g_presentation_compositions[2].skip = 0;
        presentation_play_exit();
        // 1.5 / 0.01 frames to the hold, the wait, then the fade to 3.
        EXPECT_GT(g_hook_frames, 400) << w.way;
        EXPECT_LT(g_hook_frames, 400 + 200) << w.way;
        EXPECT_FLOAT_EQ(g_presentation_compositions[2].phase, 3.0f) << w.way;
    }
}

TEST_F(ExitScreen, EndsWhenTheWindowGoesOrAQuitComes)
{
    g_hook_action = [](int frame) {
        if (frame == 10) PostQuitMessage(0);
    };
    presentation_play_exit();
    EXPECT_EQ(g_hook_frames, 10);

    g_hook_frames = 0;
    // The lambda can capture nothing, so it reaches the window through g_hwnd, not the fixture's
    // hwnd.
    g_hook_action = [](int frame) {
        if (frame == 5) DestroyWindow(g_hwnd);
    };
    presentation_play_exit();
    EXPECT_EQ(g_hook_frames, 5);
    hwnd = nullptr;  // gone; the device is freed by the fixture's renderer below
    // With hwnd null the base TearDown skips its own device block, so the same steps are done here
    // in the same order.
    g_renderer.free_video();
    g_first_renderer = nullptr;
    g_first_device = nullptr;
    window_close_all();
}

// On the manual clock, which only the screen's own waits move: the two
// seconds are counted in its time, whatever the machine's load.
TEST_F(ExitScreen, EndsAfterFramesFailToBeginForTwoSeconds)
{
    d3d9_force_device_lost(g_renderer.device, 1000000);
    win_timer_set_manual(true);
    LARGE_INTEGER start, end, frequency;
    // Both readings are taken while the clock is manual, so their difference is the time the
    // screen itself waited, and the narrow upper limit of 2.1 can hold.
    QueryPerformanceCounter(&start);
    presentation_play_exit();
    QueryPerformanceCounter(&end);
    win_timer_set_manual(false);
    QueryPerformanceFrequency(&frequency);
    const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 2.1);
    // A frame waits a millisecond before it tries again.
    EXPECT_GE(g_hook_frames, 2000);
}

TEST_F(ExitScreen, SkippedWithoutTheThirdComposition)
{
    // Loading again replaces the three compositions from SetUp. With no hook action set, nothing
    // here would end a hold, so the screen has to return before its first frame.
    list("0 data/c data/c/a.txt data/c/b.txt data/c/none.txt");
    presentation_load("data/scripts/presentation.txt");
    presentation_play_exit();
    EXPECT_EQ(g_hook_frames, 0);
}

TEST_F(ExitScreen, ScriptScreenPlaysTheSecondCompositionAgainAndAgain)
{
    for (int round = 0; round < 2; round++) {
        g_game_screen = SCREEN_SCRIPT;
        int frames = 0;
        // Unlike the exit screen, screen_script draws one frame per call and the caller begins and
        // ends it. The limit of 1000 turns a screen that never leaves into a failed check instead
        // of a hang.
        while (g_game_screen == SCREEN_SCRIPT && frames < 1000) {
            ASSERT_TRUE(g_renderer.begin_frame());
            // The click lasts one frame, after the fade in; the fade out that follows carries the
            // count past 300.
            g_left_click = frames == 200 ? 1 : 0;
            screen_script();
            g_renderer.end_frame();
            frames++;
        }
        EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU) << round;
        EXPECT_GT(frames, 300) << round;
        // The second round can only play in full if the first left the phase and the uploaded
        // tiles at zero.
        EXPECT_EQ(g_presentation_compositions[1].phase, 0.0f);
        EXPECT_EQ(g_presentation_compositions[1].tiles_uploaded, 0);
    }
    // Without its picture the screen must hand over to the menu on the first call, so no frame is
    // begun.
    g_picture_player.free_picture(g_presentation_compositions[1]);
    g_game_screen = SCREEN_SCRIPT;
    screen_script();
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
}

TEST_F(ExitScreen, ScriptListReturnsToTheMenuAfterItsLastPicture)
{
    // An empty list is already past its last picture, so a single call is enough to return.
    g_script_list_count = 0;
    g_game_screen = SCREEN_SCRIPT_LIST;
    screen_script_list();
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
}

}  // namespace
