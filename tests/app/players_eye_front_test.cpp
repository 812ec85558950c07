// The front end as a player sees it: the real program on the generated data
// set, driven through the main menu, the options, the help in both languages
// (from the top to the end of the page), the credits, the high scores and
// the new-game screen, first in the 3D look and then, after a language switch
// in the options, in the flat look. Every line of text the screens draw is
// read in the back buffer and measured against the backdrop right behind it
// over a whole turn of the backdrop's light show; each screen must show the
// lines it has, and the end-of-game message and the default player name
// must follow the language switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "app/screen_help.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/high_scores.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/text_generator.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "tests/app/players_eye_front_contrast.h"
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/game_sim/scripted_program.h"
#include "tools/game_sim/scripted_run.h"

namespace {

constexpr double READING_CONTRAST = 4.5;
// A whole turn of the light show's pulses: 34 runs of 5 steps, two runs a frame.
constexpr int SAMPLE_FRAMES = 18;
constexpr int LAST_FRAME = 2000;
// The help page: some frames at the top, then the down key held to its end.
constexpr int HELP_TOP_FRAMES = 8;
constexpr int HELP_FRAMES = 75;

// Main-menu lines, and option lines (with two languages listed).
constexpr int MENU_NEW_GAME = 0, MENU_HIGH_SCORES = 1, MENU_HELP = 2, MENU_OPTIONS = 3, MENU_CREDITS = 4;
constexpr int OPTION_3D = 5, OPTION_LANGUAGE = 10, OPTION_BACK = 11;
constexpr int DEFAULT_NAME_TEXT = 58;

FrontContrastMeter g_meter;
ScriptedRun g_run{LAST_FRAME};
std::string g_screen_label;  // what the frame being drawn shows, empty when nothing is measured

// Help lines as drawn (markup taken off), by language.
std::set<std::string> g_help_lines[2];
// The end message and default name at start-up and after the switch.
int g_game_over_vertices[2] = {-1, -1};
std::string g_name_after_switch;
std::string g_default_name_after_switch;

void cursor_away()
{
    g_mouse_x = -100;
    g_mouse_y = -100;
}

std::string look() { return g_setting_3d_off ? "flat" : "3D"; }

int game_over_vertices()
{
    const Object3D* mesh = g_message_generators[0].string_mesh;
    return mesh ? mesh->vertex_count : 0;
}

void help_lines_note()
{
    for (int i = 0; i < g_help_text_count; ++i) {
        const char* line = g_help_texts[i];
        if (!line || line[0] == '&' || line[0] == '#' || line[0] == '|') continue;
        const unsigned char mark = 0xB2;
        if (uint8_t(line[0]) == mark) line += uint8_t(line[1]) == mark ? 2 : 1;
        if (std::strspn(line, " ") < std::strlen(line)) g_help_lines[g_setting_language].insert(line);
    }
}

// Lines of text each screen shows whole, every frame.
constexpr int MAIN_MENU_LINES = 7;
constexpr int OPTION_LINES = 12;  // with two languages or more
constexpr int NEW_GAME_LINES = 5;
constexpr int HIGH_SCORE_LINES = 1 + 2 * HIGH_SCORE_ROWS + 4;  // title, rows of name and score, four items
constexpr int FIRST_CREDITS_TEXT = 97;

// The credits' lines that are not blank, and the item that leads back.
int credits_lines()
{
    int lines = 1;
    for (int i = FIRST_CREDITS_TEXT; i < g_text_count && std::strcmp(ui_text(i), "END") != 0; ++i)
        if (std::strspn(ui_text(i), " \xB2") < std::strlen(ui_text(i))) ++lines;
    return lines;
}

// One stretch of the run: what it shows, how long, what it does on its first
// frame and on every frame.
struct Stretch {
    const char* screen;
    int frames;
    void (*start)();
    void (*each)(int frame);
};

// The lines each screen shows whole in every frame; the help is not here:
// its lines scroll by, and each of them must be seen whole instead.
const std::map<std::string, int (*)()> SCREEN_LINES = {
    {"main menu", [] { return MAIN_MENU_LINES; }},
    {"options", [] { return OPTION_LINES; }},
    {"new game", [] { return NEW_GAME_LINES; }},
    {"high scores", [] { return HIGH_SCORE_LINES; }},
    {"credits", credits_lines},
};

// By screen label: the lines it should show in every frame.
std::map<std::string, int> g_expected_lines;

void hover_cycle(int frame) { scripted_point_at_menu_line(frame % 8 < 4 ? -10 : frame % 7); }

const Stretch STRETCHES[] = {
    {"main menu", SAMPLE_FRAMES, [] { g_game_over_vertices[0] = game_over_vertices(); }, hover_cycle},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_OPTIONS); }, nullptr},
    {"options", SAMPLE_FRAMES, cursor_away, hover_cycle},
    {nullptr, 2, [] { scripted_click_menu_line(OPTION_BACK); }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_HELP); }, nullptr},
    {"help", HELP_FRAMES, cursor_away, [](int frame) { g_keys[VK_DOWN] = frame > HELP_TOP_FRAMES ? 1 : 0; }},
    {nullptr, 2, [] { g_keys[VK_DOWN] = 0; help_lines_note(); g_right_click = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_CREDITS); }, nullptr},
    {"credits", SAMPLE_FRAMES, cursor_away, nullptr},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_HIGH_SCORES); }, nullptr},
    {"high scores", SAMPLE_FRAMES, cursor_away, nullptr},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_NEW_GAME); }, nullptr},
    {"new game", SAMPLE_FRAMES, cursor_away, hover_cycle},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
    // The other language and the flat look.
    {nullptr, 2, [] { scripted_click_menu_line(MENU_OPTIONS); }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(OPTION_LANGUAGE); }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(OPTION_3D); }, nullptr},
    {"options", SAMPLE_FRAMES, cursor_away,
     [](int) {
         g_game_over_vertices[1] = game_over_vertices();
         g_name_after_switch = g_player_name;
         g_default_name_after_switch = ui_text(DEFAULT_NAME_TEXT);
     }},
    {nullptr, 2, [] { scripted_click_menu_line(OPTION_BACK); }, nullptr},
    {"main menu", SAMPLE_FRAMES, cursor_away, hover_cycle},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_HELP); }, nullptr},
    {"help", HELP_FRAMES, cursor_away, [](int frame) { g_keys[VK_DOWN] = frame > HELP_TOP_FRAMES ? 1 : 0; }},
    {nullptr, 2, [] { g_keys[VK_DOWN] = 0; help_lines_note(); g_right_click = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_CREDITS); }, nullptr},
    {"credits", SAMPLE_FRAMES, cursor_away, nullptr},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_HIGH_SCORES); }, nullptr},
    {"high scores", SAMPLE_FRAMES, cursor_away, nullptr},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
    {nullptr, 2, [] { scripted_click_menu_line(MENU_NEW_GAME); }, nullptr},
    {"new game", SAMPLE_FRAMES, cursor_away, hover_cycle},
    {nullptr, 2, [] { g_keys[VK_ESCAPE] = 1; }, nullptr},
};

size_t g_stretch = 0;
int g_stretch_frame = 0;

// Before each frame: the clock, the intros passed with Escape, then the
// stretches one after the other.
void scripted_frame()
{
    g_screen_label.clear();
    if (g_run.step() || g_run.menu_frame == 0) return;
    if (g_stretch == std::size(STRETCHES)) {
        g_run.quit();
        return;
    }
    const Stretch& stretch = STRETCHES[g_stretch];
    if (g_stretch_frame == 0 && stretch.start) stretch.start();
    if (stretch.each) stretch.each(g_stretch_frame);
    // The click of a start acts in its first frame: measure from the second.
    if (stretch.screen && g_stretch_frame > 0) {
        g_screen_label = std::string(stretch.screen) + " (" + g_languages[g_setting_language] + ", " + look() + ")";
        if (const auto lines = SCREEN_LINES.find(stretch.screen); lines != SCREEN_LINES.end())
            g_expected_lines[g_screen_label] = lines->second();
    }
    if (++g_stretch_frame == stretch.frames) {
        ++g_stretch;
        g_stretch_frame = 0;
    }
}

// Where each line goes; how it looks is read from the back buffer.
void text_drawn(const BitmapFont& font, float x, float y, const char* text, float scale, float, float, float)
{
    if (g_screen_label.empty()) return;
    g_meter.line_drawn({&font, x, y, scale, font.alpha, text});
}

void backdrop_drawn()
{
    if (g_screen_label.empty()) return;
    g_meter.backdrop_drawn(read_back_buffer(g_renderer), g_renderer.width, g_renderer.height);
}

void screen_drawn()
{
    if (g_screen_label.empty()) return;
    if (g_meter.frames_measured() == 0) {
        g_meter.add_font(&g_font_main, "data/gfx/fontes/FONTE.PNG");
        g_meter.add_font(&g_font_menu0, "data/gfx/fontes/fontemenu0.png");
        g_meter.add_font(&g_font_menu1, "data/gfx/fontes/fontemenu1.png");
    }
    g_renderer.flush_2d();
    g_meter.screen_drawn(g_screen_label, read_back_buffer(g_renderer));
}

TEST(front, EveryLineReadableAndTheLanguageFollowed)
{
    ScratchFolder scratch;
    setenv("GAME_DRIVE_ROOT", scratch.path().c_str(), 1);
    g_bitmap_text_hook = text_drawn;
    g_backdrop_drawn_hook = backdrop_drawn;
    g_screen_drawn_hook = screen_drawn;
    const int code = run_scripted_program("game", GAME_DATA_SET_DIR, scratch.path(), scripted_frame);
    g_bitmap_text_hook = nullptr;
    g_backdrop_drawn_hook = nullptr;
    g_screen_drawn_hook = nullptr;
    ASSERT_EQ(code, 0);
    ASSERT_EQ(g_stretch, std::size(STRETCHES)) << "the run ended before the script";

    // Every line drawn whole was measured, and each screen showed all its lines in every frame.
    for (const FrontUnmeasured& line : g_meter.unmeasured())
        ADD_FAILURE() << "not measured on " << line.screen << ": \"" << line.text << "\": " << line.why;
    for (const auto& [screen, lines] : g_expected_lines) {
        const auto counted = g_meter.lines_per_frame().find(screen);
        ASSERT_TRUE(counted != g_meter.lines_per_frame().end()) << screen << " was never measured";
        for (const auto& [measured, frames] : counted->second)
            EXPECT_EQ(measured, lines) << screen << ": " << frames << " frames";
    }

    // Contrast of every line that was drawn whole.
    int below = 0;
    double worst = 1e9;
    for (const auto& [text, figure] : g_meter.figures()) {
        worst = std::min(worst, figure.contrast);
        if (figure.contrast < READING_CONTRAST) {
            ++below;
            ADD_FAILURE() << "contrast " << figure.contrast << ":1 (letters " << figure.letters << ", backdrop "
                          << figure.backdrop << ") on " << figure.screen << ": \"" << text << "\"";
        }
    }
    std::printf("%zu lines over %d frames, lowest contrast %.2f:1, %d below %.1f:1\n", g_meter.figures().size(),
                g_meter.frames_measured(), worst, below, READING_CONTRAST);

    // Every help line, the first and the last too, shown whole in both languages.
    for (const std::set<std::string>& lines : g_help_lines) {
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            const auto found = g_meter.figures().find(line);
            EXPECT_TRUE(found != g_meter.figures().end()) << "help line never shown whole: \"" << line << "\"";
        }
    }

    // The end message and the default name follow the language.
    EXPECT_GT(g_game_over_vertices[0], 0);
    EXPECT_NE(g_game_over_vertices[1], g_game_over_vertices[0])
        << "the game-over message was not built again in the new language";
    EXPECT_EQ(g_name_after_switch, g_default_name_after_switch);
}

}  // namespace
