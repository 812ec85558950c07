// The hunt's driver of the level editor (fuzz/game/editor_session): the
// program runs in its editor on the generated data set, and each action the
// bytes name reaches what the player would reach with it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/game_main.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "fuzz/game/editor_session/actions.h"
#include "fuzz/game/editor_session/layout.h"
#include "fuzz/game/editor_session/session.h"
#include "game/boss.h"
#include "game/editor_state.h"
#include "game/editor_widgets.h"
#include "game/front_end_values.h"
#include "game/game_paths.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "platform/win32/win_files.h"
#include "tests/app/drawn_text.h"
#include "tests/game/game_test_support.h"

namespace {

constexpr int DISPLAY_MODE = 0;

std::string personal(int n, const std::string& name) { return win_resolve_path(g_personal_dirs[n].c_str()) + "/" + name; }

std::vector<uint8_t> level_bytes(const LevelBlock& level = g_level)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&level);
    return std::vector<uint8_t>(bytes, bytes + sizeof level);
}

// The level a file holds, as the editor reads it.
std::vector<uint8_t> level_read(const std::string& path)
{
    auto level = std::make_unique<LevelBlock>();
    return level_file_read(path.c_str(), *level) ? level_bytes(*level) : std::vector<uint8_t>();
}

class EditorSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { editor_session_start(DISPLAY_MODE); }

    // A session from a newly opened editor.
    static void play(const std::vector<uint8_t>& bytes) { editor_session_play(bytes.data(), bytes.size(), true, 0); }
    // A session that goes on where the last left off.
    static void play_on(const std::vector<uint8_t>& bytes)
    {
        editor_session_play(bytes.data(), bytes.size(), false, 0);
    }
};

TEST_F(EditorSession, FieldClicksPaintMarkAndEraseBricks)
{
    play({PAINT, 5, 3, 0, DOUBLE_CLICK, 9, 4, 2, PAINT, 20, 6, 0, ERASE, 20, 6});
    EXPECT_NE(cell_at(g_level, 5, 3).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level, 5, 3).hits, 1);
    EXPECT_GT(cell_at(g_level, 9, 4).hits, HITS_UNBREAKABLE) << "a double click makes it unbreakable";
    EXPECT_EQ(cell_at(g_level, 20, 6).id, BRICK_CELL_EMPTY) << "the right button removes it";

    play({SPAWN_PLACE, 10, 10, SPAWN_PLACE, 30, 20, TAP, 1});  // Delete removes the chosen one
    ASSERT_EQ(g_level.spawn_count, 1u);
    EXPECT_NEAR(g_level.spawns[0].x, 10.5f * GRID_CELL_WIDTH, GRID_CELL_WIDTH / 2);

    const float camera = g_camera_y;
    play({HOLD, 1, 224});  // Down, 49 frames with the system's repeats
    EXPECT_GT(g_camera_y, camera + 0.4f);
}

TEST_F(EditorSession, WidgetsAndDialogsSaveLoadAndShowTheBoss)
{
    play({WIDGET, uint8_t(EditorWidget::BossUp), 0});
    EXPECT_EQ(g_editor_boss, 1);
    EXPECT_FALSE(g_boss_file.empty()) << "the boss is shown";

    // Eleven backspaces empty the prefilled name; "AB", Enter: a new file
    // (the click for Yes, with no question, lands in the field).
    play({PAINT, 7, 7, 0, SAVE_AS, 11, 1, 0, 1, 0});
    const std::vector<uint8_t> saved = level_read(personal(0, "AB.niv"));
    ASSERT_EQ(saved.size(), LEVEL_FILE_SIZE);
    EXPECT_NE(reinterpret_cast<const LevelBlock*>(saved.data())->cells[grid_index(7, 7)].id, BRICK_CELL_EMPTY);

    // A name the folder holds: the replace question comes, answered No, then Yes.
    const std::vector<uint8_t> before = file_bytes(personal(0, "LEVEL1.niv"));
    std::vector<uint8_t> asked = {WIDGET, uint8_t(EditorWidget::Save), 0};
    for (int i = 0; i < 11; i++) asked.insert(asked.end(), {TAP, 4});  // Backspace
    asked.insert(asked.end(), {TYPE, 0, 0, 1});                          // the folder's first name, Enter
    play(asked);
    ASSERT_EQ(g_editor_confirm_open, 1) << "the question comes";
    play_on({CONFIRM, 1});
    EXPECT_EQ(g_editor_confirm_open, 0);
    EXPECT_EQ(file_bytes(personal(0, "LEVEL1.niv")), before);
    play({SAVE_AS, 11, 0, 0, 0});
    EXPECT_EQ(level_read(personal(0, "LEVEL1.niv")), level_bytes());

    // "personal 2", its second name: "BOSS 1.niv".
    play({LOAD_FROM, 1, 0, 0, 1});
    EXPECT_EQ(level_bytes(), level_read(personal(1, "BOSS 1.niv")));
    EXPECT_EQ(g_editor_boss, 1);
    EXPECT_FALSE(g_boss_file.empty());

    play({TAP, 5});  // F9
    EXPECT_TRUE(std::filesystem::exists(win_resolve_path(g_captures_dir.c_str()) + "/screenshot0000.tga"));
}

// The editor shows still, never having left, and the painted cells hold bricks.
void expect_editor_kept(long long openings, std::initializer_list<std::pair<int, int>> painted, const char* after)
{
    EXPECT_EQ(editor_session_counts().openings, openings) << after << ": the editor was left";
    EXPECT_EQ(g_game_screen, SCREEN_LEVEL_EDITOR) << after;
    for (const auto& [column, row] : painted)
        EXPECT_NE(cell_at(g_level, column, row).id, BRICK_CELL_EMPTY) << after << ": " << column << ", " << row;
}

// A stroke begun in the field paints wherever it goes and never presses a
// widget it crosses; a click the game reaches late acts where it was made,
// not on the widget the pointer rests on by then.
TEST_F(EditorSession, APressActsOnWhatItBeganOnWhereItWasMade)
{
    play({PAINT, 2, 2, 0});
    const long long openings = editor_session_counts().openings;
    play_on({STROKE_ACROSS, 5, 5, uint8_t(EditorWidget::Quit), STROKE_ACROSS, 6, 6, uint8_t(EditorWidget::New)});
    expect_editor_kept(openings, {{2, 2}, {5, 5}, {6, 6}}, "strokes across Back and New");

    play_on({CLICK_BEHIND, 8, 8, uint8_t(EditorWidget::Quit), CLICK_BEHIND, 9, 9, uint8_t(EditorWidget::New)});
    expect_editor_kept(openings, {{2, 2}, {8, 8}, {9, 9}}, "clicks taken with the pointer on Back and New");
}

// A press let go while another window had the focus ends with the focus:
// moving across the field afterwards with no button down paints nothing
// (left) and erases nothing (right).
TEST_F(EditorSession, APressLetGoWhileAwayEndsWithTheFocus)
{
    constexpr uint8_t LEFT = 0, RIGHT = 1, ROW = 8;
    play({PAINT, 10, ROW, 0, PAINT, 15, ROW, 0, PAINT, 20, ROW, 0});
    play_on({RELEASE_AWAY, LEFT, 2, ROW + 2, 30, ROW + 2});
    for (int column = 5; column <= 30; column++)
        EXPECT_EQ(cell_at(g_level, column, ROW + 2).id, BRICK_CELL_EMPTY) << "painted at " << column;
    EXPECT_NE(cell_at(g_level, 2, ROW + 2).id, BRICK_CELL_EMPTY) << "the press itself painted";

    play_on({RELEASE_AWAY, RIGHT, 2, ROW, 30, ROW});
    for (int column : {10, 15, 20})
        EXPECT_NE(cell_at(g_level, column, ROW).id, BRICK_CELL_EMPTY) << "erased at " << column;
}

// While the save or load dialog or the replace question is open, New, Back
// and Folder do nothing: the level stays, and so does the file it replaces.
TEST_F(EditorSession, AnOpenDialogHoldsThePressesBehindIt)
{
    constexpr uint8_t ESCAPE_TAP = 2, BACKSPACE_TAP = 4;
    const std::vector<uint8_t> side_panel = {WIDGET, uint8_t(EditorWidget::New),  0,
                                             WIDGET, uint8_t(EditorWidget::Quit), 0,
                                             WIDGET, uint8_t(EditorWidget::Folder), 0};
    const auto with_side_panel = [&side_panel](std::vector<uint8_t> bytes) {
        bytes.insert(bytes.end(), side_panel.begin(), side_panel.end());
        return bytes;
    };
    const auto backspaces = [](std::vector<uint8_t> bytes) {
        for (int i = 0; i < 11; i++) bytes.insert(bytes.end(), {TAP, BACKSPACE_TAP});
        return bytes;
    };
    play({PAINT, 7, 7, 0});
    const long long openings = editor_session_counts().openings;

    // The save dialog, then "CD" and Enter: the level saved is the painted one.
    play_on(with_side_panel({WIDGET, uint8_t(EditorWidget::Save), 0}));
    EXPECT_EQ(g_editor_save_open, 1);
    EXPECT_EQ(g_editor_folder, 0);
    expect_editor_kept(openings, {{7, 7}}, "the save dialog");
    play_on(backspaces({}));
    play_on({TYPE, 1, 2, 3, 1});
    EXPECT_EQ(level_read(personal(0, "CD.niv")), level_bytes());

    play_on(with_side_panel({WIDGET, uint8_t(EditorWidget::Load), 0}));
    EXPECT_EQ(g_editor_load_open, 1);
    EXPECT_EQ(g_editor_folder, 0);
    expect_editor_kept(openings, {{7, 7}}, "the load dialog");
    play_on({TAP, ESCAPE_TAP});

    // The folder's first name: the question comes.
    const std::vector<uint8_t> before = file_bytes(personal(0, "LEVEL1.niv"));
    play_on(backspaces({WIDGET, uint8_t(EditorWidget::Save), 0}));
    play_on({TYPE, 0, 0, 1});
    ASSERT_EQ(g_editor_confirm_open, 1);
    play_on(side_panel);
    EXPECT_EQ(g_editor_confirm_open, 1);
    expect_editor_kept(openings, {{7, 7}}, "the replace question");
    EXPECT_EQ(file_bytes(personal(0, "LEVEL1.niv")), before);
    play_on({CONFIRM, 0});
    EXPECT_EQ(level_read(personal(0, "LEVEL1.niv")), level_bytes()) << "Yes writes the painted level";
}

// The save dialog as the whole program draws it after its own start-up: the
// typed name and the folder's names stand in the glyphs of the file font's
// picture over the panel (a font whose texture another picture took would
// draw that picture's patches instead).
TEST_F(EditorSession, SaveDialogDrawsItsNamesInTheFileFontsGlyphs)
{
    constexpr uint8_t BACKSPACE_TAP = 4, F9_TAP = 5;
    const std::string name = "ZEBRA 42";
    // The bytes that type a name: its length less one, then each character's
    // place among capitals, digits and the space; an even byte, no Enter.
    const std::string typed_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    std::vector<uint8_t> bytes = {WIDGET, uint8_t(EditorWidget::Save), 0};
    for (int i = 0; i < 11; i++) bytes.insert(bytes.end(), {TAP, BACKSPACE_TAP});
    bytes.insert(bytes.end(), {TYPE, uint8_t(name.size() - 1)});
    for (char c : name) bytes.push_back(uint8_t(typed_characters.find(c)));
    bytes.insert(bytes.end(), {0, TAP, F9_TAP});
    play(bytes);
    ASSERT_EQ(std::string(g_name_entry), name);
    ASSERT_GT(g_file_count, 0);

    const Capture capture(win_resolve_path(g_captures_dir.c_str()) + "/screenshot0000.tga");
    ASSERT_EQ(capture.width, g_renderer.width);
    const FontPicture font("data/gfx/fontes/fonte_fichier.png", FONT_LIST_FILE);
    ASSERT_TRUE(font.read());
    // The panel's place and scale, as the dialogs lay it out.
    const float k = float(g_renderer.width) / 1024.0f;
    const float x = float(g_renderer.width / 2 - 128) + 17 * k, top = float(g_renderer.height / 2 - 128);
    const struct {
        std::string text;
        float y;
    } lines[] = {{name, top + 206 * k}, {g_file_names[0], top + 61 * k}};
    for (const auto& line : lines) {
        const DrawnText seen = drawn_text(capture, font, line.text, x, line.y, k);
        // A pixel or more of each kind for each character: the line is where it was looked for.
        EXPECT_GE(seen.covered, int(line.text.size())) << line.text;
        EXPECT_GE(seen.clear, int(line.text.size())) << line.text;
        EXPECT_EQ(seen.unseen, "") << line.text << ": glyphs not seen";
        EXPECT_EQ(seen.wrong, 0) << line.text << ": " << seen.first_wrong;
    }
}

}  // namespace
