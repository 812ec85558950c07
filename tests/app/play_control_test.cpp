// The play screen on a real device with a small level set: which level file
// each counter loads, what each level result does to the counter and the
// score, the score offer of the game-over screen, and the all-levels-done
// lines read over their scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/end_message.h"
#include "app/game_main.h"
#include "app/play_control.h"
#include "app/score_record.h"
#include "app/screen_new_game.h"
#include "engine/renderer.h"
#include "game/background_set.h"
#include "game/bricks.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_loader.h"
#include "game/level_progression.h"
#include "game/main_description.h"
#include "game/play_frame.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_timer.h"
#include "sound/game_sounds.h"
#include "tests/app/app_fixture.h"
#include "tests/app/drawn_text.h"
#include "tests/app/game_data_fixture.h"
#include "tests/app/loopback_score_server.h"
#include "tests/app/players_eye_front_contrast.h"
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/game/level_asset_fixture.h"

namespace {

// Runs the play screen against the game's own globals, which outlive a test: SetUp gives them
// known values and TearDown clears what the next test could trip over.
class PlayControl : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        game_state_reset_all();
        main_description_reset();
        game_data::write(folder_.path());
        write_level_assets(folder_);
        // Removes the level that came with the assets, so that the level set is exactly what a
        // test passes to write_levels; a leftover file could be loaded in place of a skipped
        // counter.
        std::filesystem::remove(level_path(LEVEL_FILE_NAME));
        g_level_dir = LEVEL_FOLDER;
        texts_load("data/Textes0.txt");
        g_renderer.set_window(g_hwnd);
        // The score offer tests compute their positions from this size: 512 is the middle, and 768
        // - 40 the top of the offer line.
        ASSERT_NE(g_renderer.create_device(1024, 768, 1), 0);
        // The fonts get their renderer before build, which loads their pictures.
        for (BitmapFont* font : {&g_font_menu0, &g_font_menu1}) font->set_renderer(&g_renderer);
        g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
        g_font_menu1.build("data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212);
        end_message_build();
        // Takes its line from the text tables, so texts_load has to come first.
        end_message_setup(ui_text(END_GAME_OVER_TEXT), 0);
        highscores_reset();
        g_setting_sound_system = 0;
        g_game_mode = 0;
        g_level_code_used = 0;
        g_quit_dialog = 0;
        std::strcpy(g_player_name, "ABC9");
        g_game_screen = SCREEN_PLAY;
    }
    void TearDown() override
    {
        level_assets_free();
        end_message_free();
        brick_meshes_free();
        // A countdown left running would make the next test's first frame an end-of-game screen
        // instead of play.
        g_all_done_countdown = 0;
        g_game_over_countdown = 0;
        // The font textures are released before free_video gives up the device they belong to.
        g_font_menu0.release_textures();
        g_font_menu1.release_textures();
        g_renderer.free_video();
        texts_free();
        main_description_reset();
        background_set_clear();
        game_state_reset_all();
        AppWindowFixture::TearDown();
    }

    std::string level_path(const std::string& name) const { return folder_.path() + "/" + LEVEL_FOLDER + name; }

    // Level files with the fixture level's bytes.
    void write_levels(const std::vector<std::string>& names) const
    {
        // The files have the same content and differ in name alone, so the tests tell them apart
        // by g_level_name.
        const std::vector<uint8_t> level = fixture_level().bytes();
        for (const std::string& name : names)
            folder_.write(std::string(LEVEL_FOLDER) + name, std::string(level.begin(), level.end()));
    }

    struct Loaded {
        std::string name;
        int number, bonus;
    };
    // Starts a new game and finishes `count` levels in a row, one level load
    // per frame, as long as a level loads.
    std::vector<Loaded> play_levels(int count)
    {
        std::vector<Loaded> loaded;
        g_new_game = 1;
        play_new_game();
        for (int frame = 0; frame < count && g_level_load_pending == 1; frame++) {
            play_level_load();
            // Still pending means this counter had nothing to load and was stepped over. The frame
            // is spent all the same, so count limits frames, and fewer levels may come back.
            if (g_level_load_pending == 1) continue;
            loaded.push_back({g_level_name, g_level_number, g_bonus_level});
            // Ending the level asks for the next load, which keeps the loop going.
            play_level_end(PLAY_NEXT_LEVEL);
        }
        return loaded;
    }

    // One frame of the play screen with the mouse at (x, y).
    void frame(int x, int y, int click) { screen_frame(play_control_frame, x, y, click); }

    LevelFixtureFolder folder_;
};

TEST_F(PlayControl, CountersLoadLevelsAndBonusLevelsBetweenTwoLevels)
{
    write_levels({"niveau1.niv", "niveau2.niv", "niveau3.niv", "niveau4.niv", "bonus0.niv", "niveau5.niv"});
    const std::vector<Loaded> loaded = play_levels(6);
    const std::vector<std::string> names = {"niveau1.niv", "niveau2.niv", "niveau3.niv",
                                            "niveau4.niv", "bonus0.niv",  "niveau5.niv"};
    ASSERT_EQ(loaded.size(), names.size());
    for (size_t k = 0; k < names.size(); k++) {
        EXPECT_EQ(loaded[k].name, names[k]) << k;
        // The number follows the counter, not the digit in the file name: bonus0.niv is number 5
        // and niveau5.niv is number 6.
        EXPECT_EQ(loaded[k].number, int(k) + 1) << k;
        EXPECT_EQ(loaded[k].bonus, k == 4 ? 1 : 0) << k;
    }
    // Loading a level raises the counter and PLAY_NEXT_LEVEL leaves it there, so after six levels
    // it stands at 7.
    EXPECT_EQ(g_level_counter, 7);
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(g_cursor_captured, 1);
    // T27 is a placeholder text from the test tables. The 6 is the number of the level loaded
    // last, not the counter, which has already moved on.
    EXPECT_STREQ(g_level_banner, "T27 6!");
}

TEST_F(PlayControl, MissingFilesSkipOneCounterPerFrameUntilAllLevelsAreDone)
{
    // These names begin with level, those of the test above with niveau; the loader accepts both.
    // There is no level5.niv, so bonus0.niv stays unused although it exists.
    write_levels({"level1.niv", "level2.niv", "level3.niv", "level4.niv", "bonus0.niv"});
    EXPECT_EQ(play_levels(4).size(), 4u);
    ASSERT_EQ(g_level_counter, 5);
    g_score = 6000000;
    // The bonus slot 5 lacks the level after it; 6 onwards lack their files.
    for (int counter = 5; counter < LAST_LEVEL_COUNTER - 1; counter++) {
        // A call that finds nothing raises the counter by one and leaves the load pending, so a
        // long gap is crossed over many frames rather than in one.
        play_level_load();
        ASSERT_EQ(g_level_counter, counter + 1);
        ASSERT_EQ(g_level_load_pending, 1);
        ASSERT_EQ(g_all_done_countdown, 0);
    }
    // The step onto LAST_LEVEL_COUNTER ends the search: the pending load is dropped, the closing
    // screen starts and the score is entered.
    play_level_load();
    EXPECT_EQ(g_level_counter, LAST_LEVEL_COUNTER);
    EXPECT_EQ(g_level_load_pending, 0);
    EXPECT_EQ(g_all_done_countdown, ALL_DONE_FRAMES);
    EXPECT_EQ(g_score_qualified, 1);
    EXPECT_EQ(g_score_sent, 0);
    EXPECT_EQ(g_high_scores[0].score, 6000000);  // one entry, at the top of table 0
    EXPECT_NE(g_high_scores[1].score, 6000000);
}

TEST_F(PlayControl, CountersBeforeTheOnlyLevelAreSkipped)
{
    write_levels({"level3.niv"});
    // Three frames are just enough: counters 1 and 2 use one each to be skipped, and the third
    // loads level3.niv.
    const std::vector<Loaded> loaded = play_levels(3);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "level3.niv");
    EXPECT_EQ(loaded[0].number, 3);
}

TEST_F(PlayControl, LevelCodeStartsAtItsLevelWithItsLives)
{
    write_levels({"level3.niv"});
    g_level_code_used = 1;
    g_level_code_level = 3;
    g_level_code_lives = 7;
    g_new_game = 1;
    // One frame both starts the game and loads its level, so the results can be read straight
    // after it.
    frame(0, 0, 0);
    EXPECT_EQ(g_level_name, "level3.niv");
    EXPECT_EQ(g_lives, 7);
    // The code is used up by the game it starts; otherwise the next new game would begin at level
    // 3 as well.
    EXPECT_EQ(g_level_code_used, 0);
    EXPECT_EQ(g_new_game, 0);
}

TEST_F(PlayControl, PauseKeyFreezesPlayAndRecentresTheCursor)
{
    write_levels({"level1.niv"});
    g_new_game = 1;
    frame(0, 0, 0);
    // The first frame loads the level and the second plays it, so the fade is under way when it is
    // read. The fade falls as play advances, which makes an unchanged value the sign of a frozen
    // game.
    frame(0, 0, 0);
    const int fade = g_level_fade;
    ASSERT_GT(fade, 0);
    g_key_typed = 1;
    g_last_key = 'P';
    frame(10, 10, 0);
    EXPECT_EQ(g_pause, 1);
    // The key press is consumed, or the next frame would take it for another press and end the
    // pause.
    EXPECT_EQ(g_key_typed, 0);
    // The frame was given (10, 10); pausing overwrites that with (320, 240), which is not the
    // middle of the 1024 by 768 device.
    EXPECT_EQ(g_mouse_x, 320);
    EXPECT_EQ(g_mouse_y, 240);
    frame(0, 0, 0);
    EXPECT_EQ(g_level_fade, fade);  // frozen
    g_key_typed = 1;
    g_last_key = 'P';
    frame(0, 0, 0);
    EXPECT_EQ(g_pause, 0);
    // The fade is compared after one more frame, since the frame before it is the one that handled
    // the key.
    frame(0, 0, 0);
    EXPECT_LT(g_level_fade, fade);
}

TEST_F(PlayControl, PauseKeyHeldThroughItsRepeatsTogglesOnce)
{
    write_levels({"level1.niv"});
    g_new_game = 1;
    frame(0, 0, 0);
    frame(0, 0, 0);
    // Sent as a window message, not by setting g_key_typed, so that the window procedure's own
    // handling of repeats is tested.
    send(WM_KEYDOWN, 'P', 1);
    frame(0, 0, 0);
    EXPECT_EQ(g_pause, 1);
    for (int repeat = 0; repeat < 3; repeat++) {
        // Windows marks an auto-repeated key-down by the bit that says the key was down already.
        // Taken as a new press, the first repeat would end the pause.
        send(WM_KEYDOWN, 'P', KEYDATA_WAS_DOWN | 1);
        frame(0, 0, 0);
        EXPECT_EQ(g_pause, 1) << "repeat " << repeat;
    }
    // The release makes the following key-down, which lacks that bit, a press of its own.
    send(WM_KEYUP, 'P', KEYDATA_RELEASED | KEYDATA_WAS_DOWN | 1);
    send(WM_KEYDOWN, 'P', 1);
    frame(0, 0, 0);
    EXPECT_EQ(g_pause, 0);
}

TEST_F(PlayControl, LevelResultsMoveTheCounterAndBankThePoints)
{
    struct Case {
        int started, result, counter;
    };
    // Level 4 leaves the counter at 5. Next keeps it, previous takes off 2 for 3, five gems add 4
    // for 9, and a warp sets 42 whatever it was. From level 1, previous would give 2 - 2 = 0 and
    // is held at 1.
    const Case cases[] = {
        {4, PLAY_NEXT_LEVEL, 5}, {4, PLAY_PREVIOUS_LEVEL, 3}, {1, PLAY_PREVIOUS_LEVEL, 1},
        {4, PLAY_FIVE_GEMS, 9},  {4, PLAY_LEVEL_WARP, 42},
    };
    for (const Case& c : cases) {
        g_level_counter = c.started + 1;  // raised when the level started
        // Set for each case, so the others also show that they ignore a warp target.
        g_level_warp = 42;
        g_score = 1000;
        g_pending_points = 70;
        g_level_load_pending = 0;
        play_level_end(c.result);
        EXPECT_EQ(g_level_counter, c.counter) << c.result << " at " << c.started;
        EXPECT_EQ(g_score, 1070);
        EXPECT_EQ(g_pending_points, 0);
        EXPECT_EQ(g_level_load_pending, 1);
        EXPECT_EQ(g_game_over_countdown, 0);
    }
}

TEST_F(PlayControl, GameOverLosesThePendingPointsAndEntersTheScore)
{
    struct Case {
        int score, qualified;
    };
    // On a fresh table: below its lowest row (25,000), a tie with it, just above it.
    for (const Case& c : {Case{1000, 0}, Case{25000, 0}, Case{25001, 1}}) {
        highscores_reset();
        g_score_qualified = 0;
        // Starts at 1 so that a 0 afterwards can only come from play_level_end, which reopens the
        // offer for a qualifying score and leaves the flag alone otherwise.
        g_score_sent = 1;
        g_level_counter = 5;
        g_score = c.score;
        // With these points banked, the tie would become 25,070 and qualify, so the second case
        // also shows that they are dropped before the score is compared.
        g_pending_points = 70;
        g_level_load_pending = 0;
        play_level_end(PLAY_GAME_OVER);
        EXPECT_EQ(g_game_over_countdown, GAME_OVER_FRAMES);
        EXPECT_EQ(g_score, c.score);
        EXPECT_EQ(g_level_counter, 5);
        EXPECT_EQ(g_level_load_pending, 0);
        EXPECT_EQ(g_score_qualified, c.qualified);
        EXPECT_EQ(g_score_sent, c.qualified ? 0 : 1);
    }
}

TEST_F(PlayControl, EndOfGameScreensReturnToTheMenu)
{
    g_game_over_countdown = 1;
    frame(0, 0, 0);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(g_game_over_countdown, 0);

    g_game_screen = SCREEN_PLAY;
    // Two frames are left: the click must not use up both, and the second frame brings the menu.
    g_all_done_countdown = 2;
    frame(0, 0, 1);  // a click does not shorten the all-levels-done screen
    EXPECT_EQ(g_game_screen, SCREEN_PLAY);
    frame(0, 0, 0);
    EXPECT_EQ(g_game_screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(g_all_done_countdown, 0);
    EXPECT_EQ(g_cursor_captured, 0);
    EXPECT_TRUE(g_renderer.texture_exists(103));
}

TEST_F(PlayControl, ScoreOfferSendsOnlyForTheFirstModeWhenAllowed)
{
    LoopbackScoreServer server;
    g_score_settings = ScoreServerSettings();
    g_score_settings.host = "127.0.0.1";
    g_score_settings.password = "ab123456";
    g_score_settings.key = "k3Y!z9Q";
    g_score_settings.port = server.port();
    g_score_settings.connect_timeout_ms = 300;

    enum Click { NONE, OFFER, ELSEWHERE };
    const int line = g_font_menu0.glyph_height;
    // The middle of the offer line, whose top is 40 pixels above the bottom edge.
    const int offer_y = 768 - 40 + line / 2;
    // A running total, as the server keeps what it received in earlier cases. Of the 27 cases 4
    // send: three with online 0 and one with online 1, all in mode 0.
    size_t records = 0;
    for (int online = 0; online <= 2; online++)
        for (int mode = 0; mode <= 2; mode++)
            for (Click click : {NONE, OFFER, ELSEWHERE}) {
                const std::string what = "online " + std::to_string(online) + ", mode " + std::to_string(mode) +
                                         ", click " + std::to_string(click);
                g_setting_online_scores = online;
                g_game_mode = mode;
                g_game_screen = SCREEN_PLAY;
                g_game_over_countdown = GAME_OVER_FRAMES;
                g_score_qualified = 1;
                g_score_sent = 0;
                g_score = 250001;
                frame(512, click == ELSEWHERE ? 100 : offer_y, click == NONE ? 0 : 1);
                score_sender_stop(2000);

                // Setting 0 sends without asking, 1 waits for a press on the offer, and 2 does not
                // send. In modes 1 and 2 the score is marked as sent all the same, though no
                // record reaches the server.
                const bool used = online == 0 || (online == 1 && click == OFFER);
                records += used && mode == 0 ? 1 : 0;
                EXPECT_EQ(server.records(records).size(), records) << what;
                EXPECT_EQ(g_score_sent, used ? 1 : 0) << what;
                // A click leaves the screen unless it answers the offer. With settings 0 and 2
                // there is no offer to answer, so a press on that spot leaves like one elsewhere.
                const bool leaves = click == ELSEWHERE || (click == OFFER && online != 1);
                EXPECT_EQ(g_game_screen, leaves ? SCREEN_MAIN_MENU : SCREEN_PLAY) << what;
                EXPECT_EQ(g_left_click, 0) << what;
                end_message_free();
            }
    // As many connections as records: the cases that do not send must not even connect.
    EXPECT_EQ(server.connections(), int(records));
    g_score_settings = ScoreServerSettings();
    g_setting_online_scores = 2;
}

// The offer, read back from the game-over screen where its press lands.
TEST_F(PlayControl, ScoreOfferIsDrawnWhereItsPressLands)
{
    game_data::menu_fonts_banded(folder_.path());
    g_setting_online_scores = 1;  // ask
    g_game_over_countdown = GAME_OVER_FRAMES;
    g_score_qualified = 1;
    g_score_sent = 0;
    g_score = 250001;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    play_control_frame();
    const Capture capture = renderer_capture(folder_.path() + "/shot");
    g_renderer.end_frame();
    ASSERT_EQ(capture.width, 1024);
    // Centred on x = 512 with its top at 768 - 40, the line
    // ScoreOfferSendsOnlyForTheFirstModeWhenAllowed presses, so drawing and press area cannot
    // drift apart unnoticed.
    expect_drawn(capture, "data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU,
                 {{"T64", 512 - float(g_font_menu0.text_width("T64")) / 2, 768 - 40}}, 1.0f, "the score offer");
}

// The all-levels-done lines, white over the scene, against the scene right
// behind them: the scene drawn alone, then again from the same state with
// the screen's lines over it. The orbits may cross a line: most of what is
// behind it (its median) is the sky.
TEST_F(PlayControl, AllLevelsDoneLinesStandOutFromTheScene)
{
    const char* lines[4] = {"Congratulations! Every level is done.", "The last one was the hardest of them all,",
                            "and you came through it: well played.", "Your score stands among the best."};
    std::string texts = game_data::texts_file(100);
    // Texts 78 to 81 are the closing lines. Full sentences replace their placeholders so that the
    // measurement covers many letters and a realistic width of scene.
    for (int k = 0; k < 4; k++) {
        const std::string placeholder = "\"T" + std::to_string(78 + k) + "\"";
        texts.replace(texts.find(placeholder), placeholder.size(), "\"" + std::string(lines[k]) + "\"");
    }
    game_data::write_text(folder_.path() + "/data/Textes0.txt", texts);
    // SetUp has already loaded the placeholders, so the tables are dropped and read again from the
    // changed file.
    texts_free();
    texts_load("data/Textes0.txt");
    // A clock that does not run by itself lets the scene be drawn twice at the same moment.
    win_timer_set_manual(true);
    g_font_main.set_renderer(&g_renderer);
    g_font_main.build("data/gfx/fontes/FONTE.PNG", FONT_LIST_MAIN, 500);
    // Static so that the hook, which captures nothing, can use them; hence also the resets below,
    // for when the test is repeated in one process.
    static FrontContrastMeter meter;
    static std::vector<FrontTextLine> drawn;
    meter = FrontContrastMeter();
    drawn.clear();
    meter.add_font(&g_font_main, "data/gfx/fontes/FONTE.PNG");
    end_message_free();
    end_message_setup(ui_text(END_ALL_DONE_TEXT), 1);
    g_all_done_countdown = ALL_DONE_FRAMES;
    g_score_qualified = 0;
    // Drawing the scene moves both values on. They are put back before the second frame, or the
    // measured backdrop would not be what lies behind the lines.
    const float roll = g_end_roll, time = g_end_time;

    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    end_message_draw(1);
    // Read before end_frame, as a back buffer need not keep its picture once it has been shown.
    const std::vector<uint8_t> scene = read_back_buffer(g_renderer);
    meter.backdrop_drawn(scene, int(g_renderer.width), int(g_renderer.height));
    g_renderer.end_frame();

    g_end_roll = roll;
    g_end_time = time;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    // Installed after the backdrop is handed over, because backdrop_drawn discards the lines
    // reported so far.
    g_bitmap_text_hook = [](const BitmapFont& font, float x, float y, const char* text, float scale, float, float,
                            float) {
        meter.line_drawn({&font, x, y, scale, font.alpha, text});
        drawn.push_back({&font, x, y, scale, font.alpha, text});
    };
    play_control_frame();
    meter.screen_drawn("all levels done", read_back_buffer(g_renderer));
    g_renderer.end_frame();
    g_bitmap_text_hook = nullptr;
    // TearDown does not release this font, and the ASSERT below may return early, so the clean-up
    // is done first.
    g_font_main.release_textures();
    win_timer_set_manual(false);

    ASSERT_EQ(drawn.size(), 4u);
    for (const FrontTextLine& line : drawn) {
        // A line has a figure only if it was opaque, wholly on the screen and readable. The loops
        // below rely on that when they index the scene without clipping.
        ASSERT_EQ(meter.figures().count(line.text), 1u) << line.text;
        std::vector<double> behind;
        const int x1 = int(line.x + float(line.font->text_width(line.text.c_str())) * line.scale);
        const int y1 = int(line.y + float(line.font->glyph_height) * line.scale);
        for (int y = int(line.y); y < y1; y++)
            for (int x = int(line.x); x < x1; x++) {
                const uint8_t* p = &scene[(size_t(y) * g_renderer.width + size_t(x)) * 3];
                behind.push_back(front_relative_luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0));
            }
        // The median is worked out here because the meter's own backdrop figure is the 95th
        // percentile, which a bright orbit crossing a small part of the line would raise.
        std::nth_element(behind.begin(), behind.begin() + long(behind.size() / 2), behind.end());
        const double letters = meter.figures().at(line.text).letters, median = behind[behind.size() / 2];
        // 4.5 is the WCAG minimum for normal text. White letters, luminance 1, pass up to about
        // 0.18 behind them: 1.05 / 0.23 = 4.57.
        EXPECT_GE(front_contrast_ratio(letters, median), 4.5)
            << line.text << ": letters " << letters << ", behind " << median;
    }
}

}  // namespace
