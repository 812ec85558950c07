#include "game/editor_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/file_report.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "game/bricks.h"
#include "game/brick_grid.h"
#include "game/editor_panel.h"
#include "game/editor_screen.h"
#include "game/editor_state.h"
#include "game/editor_widgets.h"
#include "game/front_end_values.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/level_validation.h"
#include "game/play_draw.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"

namespace {

constexpr int LOAD_PANEL_TEXTURE = 2;
constexpr int SAVE_PANEL_TEXTURE = 3;
constexpr int LOAD_ROWS = 10;
// The load list's rows and arrows, in panel units: the wheel scrolls the list
// while the pointer is over them.
constexpr float LIST_LEFT = 12, LIST_TOP = 65, LIST_RIGHT = 370, LIST_BOTTOM = 238;
constexpr int SAVE_ROWS = 7;
constexpr int BLINK_SHOWN_ABOVE = 50;
constexpr const char* SAVE_FAILED = "The level could not be saved.";
constexpr const char* LOAD_FAILED = "The level could not be read.";

// The message of a failed load or save, shown until its dialog closes.
const char* s_failure = nullptr;
// The file the confirmation would overwrite.
std::string s_confirm_path;

// The dialogs' measures: k = screen width / 1024, origin at the panel's
// top-left corner in pixels.
struct Panel {
    float k, x, y;
    float px(float units) const { return x + units * k; }
    float py(float units) const { return y + units * k; }
};

Panel panel_draw(int texture)
{
    Renderer& r = g_renderer;
    const Panel p{float(r.width) / 1024.0f, float(r.width / 2 - 128), float(r.height / 2 - 128)};
    r.bind_texture(texture);
    r.draw_quad_2d(p.x, p.y, EDITOR_PANEL_WIDTH * p.k, EDITOR_PANEL_HEIGHT * p.k, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                   1.0f);
    r.flush_2d();
    return p;
}

void failure_draw(const Panel& p)
{
    if (s_failure) g_font_main.draw_text(p.px(12), p.py(230), s_failure, p.k * 0.6f, 1.0f, 0.2f, 0.2f);
}

void dialogs_close()
{
    g_editor_load_open = g_editor_save_open = g_editor_confirm_open = 0;
    s_failure = nullptr;
}

// Empty, or what is said of a level read with cells the editor cannot
// draw: those of unused types up to 63 stay, those past 63 (`dropped` by the
// reader) are gone, and a save leaves them out.
std::string undrawn_bricks_line(const BrickTypeCells& dropped)
{
    std::string line;
    if (const BrickTypeCells kept = level_unused_bricks(g_level); kept.cells > 0)
        line = level_unused_bricks_words(kept) + ": kept, drawn without their picture";
    if (dropped.cells > 0)
        line += (line.empty() ? "" : "; ") + level_unused_bricks_words(dropped) + ": left empty, and so not saved";
    return line;
}

void level_adopt(const char* name)
{
    int level = 0;
    if (editor_level_from_name(name, level)) g_editor_level = level;
    editor_background_load(g_editor_level);
    g_brick_theme = g_editor_level % 4;
    grid_overlay_from_cells(g_level.cells);
    grid_next_serial(g_level.cells);
    g_editor_boss = int(std::min<uint32_t>(g_level.boss, uint32_t(INT32_MAX)));
    editor_boss_show(g_editor_boss);
    g_editor_spawn = int(g_level.spawn_count);
}

void load_dialog()
{
    const Panel p = panel_draw(LOAD_PANEL_TEXTURE);
    g_font_main.draw_text(p.px(12), p.py(30), ui_text(56), p.k, 1.0f, 1.0f, 1.0f);
    const int last_scroll = std::max(0, g_file_count - LOAD_ROWS);
    // A notch of the wheel moves the list a row, as a press on an arrow does.
    const int wheel = widget_mouse_in_rect(p.px(LIST_LEFT), p.py(LIST_TOP), p.px(LIST_RIGHT), p.py(LIST_BOTTOM))
                          ? g_mouse_wheel
                          : 0;
    g_editor_list_scroll = std::clamp(g_editor_list_scroll + wheel, 0, last_scroll);
    int clicked = -1;
    for (int j = 0; j < LOAD_ROWS; j++) {
        const int index = g_editor_list_scroll + j;
        if (index >= g_file_count) break;
        const float top = 15.0f * float(j);
        const float x0 = p.px(12), y0 = p.py(65 + top), x1 = p.px(300), y1 = p.py(79 + top);
        const int hovered = widget_mouse_in_rect(x0, y0, x1, y1);
        g_font_file.draw_text(p.px(17), p.py(61 + top), g_file_names[index], p.k, 1.0f, hovered ? 0.0f : 1.0f,
                              hovered ? 0.0f : 1.0f);
        if (widget_press_in_rect(g_left_press, x0, y0, x1, y1)) clicked = index;
    }
    failure_draw(p);
    if (g_keys[VK_ESCAPE] == 1) {
        g_keys[VK_ESCAPE] = 0;
        dialogs_close();
        return;
    }
    int step = 0;
    for (const EditorScrollZone& z : EDITOR_SCROLL_ZONES)
        if (widget_press_in_rect(g_left_press, p.px(z.left), p.py(z.top), p.px(z.right), p.py(z.bottom)))
            step = z.step;
    if (!(step != 0 || clicked >= 0) || !press_take(g_left_press)) return;
    g_editor_list_scroll = std::clamp(g_editor_list_scroll + step, 0, last_scroll);
    if (clicked < 0) return;
    const char* name = g_file_names[clicked];
    const std::string path = editor_folder_path(name);
    std::string fault;
    BrickTypeCells dropped;
    const bool read = level_file_read(path.c_str(), g_level, &fault, &dropped);
    const std::string real = load_report_path(path.c_str());
    if (const std::string line = level_file_fault_line(read, fault, "the level is not loaded"); !line.empty())
        file_report_line(real, line);
    if (!read) {
        s_failure = LOAD_FAILED;
        return;
    }
    if (const std::string line = undrawn_bricks_line(dropped); !line.empty()) file_report_line(real, line);
    level_adopt(name);
    dialogs_close();
}

// Writes the level (a new file only, or replacing what is there); a name
// taken meanwhile opens the confirmation, any other failure the save dialog
// again with a message.
void level_save(const std::string& path, AtomicPut how)
{
    const int error = level_file_write(path.c_str(), g_level, how);
    if (error == 0) return;
    if (error == EEXIST && how == AtomicPut::KeepExisting) {
        s_confirm_path = path;
        g_editor_confirm_open = 1;
        return;
    }
    g_editor_save_open = 1;
    g_name_length = int(std::strlen(g_name_entry));
    s_failure = SAVE_FAILED;
}

void save_dialog()
{
    const Panel p = panel_draw(SAVE_PANEL_TEXTURE);
    g_font_main.draw_text(p.px(12), p.py(30), ui_text(57), p.k, 1.0f, 1.0f, 1.0f);
    for (int j = 0; j < SAVE_ROWS && j < g_file_count; j++)
        g_font_file.draw_text(p.px(17), p.py(61 + 15.0f * float(j)), g_file_names[j], p.k, 1.0f, 1.0f, 1.0f);
    g_font_file.draw_text(p.px(17), p.py(206), g_name_entry, p.k, 1.0f, 1.0f, 1.0f);
    if (g_blink_counter > BLINK_SHOWN_ABOVE) {
        const float caret_x = p.px(17) + float(g_font_file.text_width(g_name_entry)) * p.k;
        g_font_file.draw_text(caret_x, p.py(206), "_", p.k, 1.0f, 1.0f, 1.0f);
    }
    failure_draw(p);
    if (g_keys[VK_ESCAPE] == 1) {
        g_keys[VK_ESCAPE] = 0;
        dialogs_close();
        return;
    }
    widget_name_key();
    if (g_name_length != -1) return;
    g_level.boss = uint32_t(std::max(g_editor_boss, 0));
    dialogs_close();
    // The confirmation comes for a name taken in any form, as the save finds it.
    level_save(editor_folder_path((std::string(g_name_entry) + LEVEL_FILE_EXTENSION).c_str()),
               AtomicPut::KeepExisting);
}

void confirm_dialog()
{
    const Panel p = panel_draw(SAVE_PANEL_TEXTURE);
    g_font_main.draw_text_centred(p.px(192), p.py(30), ui_text(59), p.k, 1.0f, 1.0f, 1.0f);
    g_font_main.draw_text_centred(p.px(192), p.py(64), g_name_entry, p.k, 1.0f, 1.0f, 1.0f);
    widget_button_centred(p.px(64), p.py(128), ui_text(22));
    widget_button_centred(p.px(320), p.py(128), ui_text(23));
    if (g_keys[VK_ESCAPE] == 1) {
        g_keys[VK_ESCAPE] = 0;
        dialogs_close();
        return;
    }
    const bool yes = widget_button_centred_pressed(g_left_press, p.px(64), p.py(128), ui_text(22));
    const bool no = widget_button_centred_pressed(g_left_press, p.px(320), p.py(128), ui_text(23));
    if (!(yes || no) || !press_take(g_left_press)) return;
    if (yes) {
        dialogs_close();
        level_save(s_confirm_path, AtomicPut::Replace);
    } else if (no) {
        dialogs_close();
    }
}

}  // namespace

void editor_load_dialog_open()
{
    dialogs_close();
    g_editor_load_open = 1;
    editor_dialog_list_folder();
}

void editor_save_dialog_open()
{
    dialogs_close();
    char prefill[EDITOR_PREFIX_SIZE + 16];
    std::snprintf(prefill, sizeof prefill, "%s%d", g_level_name_prefix, g_editor_level);
    widget_name_set(prefill);
    g_key_typed = 0;
    g_editor_save_open = 1;
    editor_dialog_list_folder();
}

void editor_dialog_list_folder()
{
    g_editor_list_scroll = 0;
    level_list_folder(g_editor_folder);
}

void editor_dialogs_frame()
{
    if (!editor_dialog_open()) return;
    if (g_editor_load_open)
        load_dialog();
    else if (g_editor_save_open)
        save_dialog();
    else
        confirm_dialog();
    // What the dialog left of a press made while it was open is its own:
    // nothing behind it acts on that press, now or once it has closed; nor
    // on the wheel.
    press_take(g_left_press);
    press_take(g_right_press);
    g_mouse_wheel = 0;
}

bool editor_level_from_name(const char* name, int& level)
{
    if (name == nullptr) return false;
    const size_t prefix = std::strlen(g_level_name_prefix);
    if (std::strncmp(name, g_level_name_prefix, prefix) != 0) return false;
    const char* digits = name + prefix;
    int value = 0;
    int count = 0;
    while (std::isdigit(static_cast<unsigned char>(digits[count])) && count < 4) {
        value = value * 10 + (digits[count] - '0');
        count++;
    }
    if (count == 0 || std::strcmp(digits + count, LEVEL_FILE_EXTENSION) != 0) return false;
    if (value < EDITOR_LEVEL_FIRST || value > EDITOR_LEVEL_LAST) return false;
    level = value;
    return true;
}

std::string editor_folder_path(const char* name)
{
    const std::string& folder = g_personal_dirs[std::clamp(g_editor_folder, 0, PERSONAL_DIR_COUNT - 1)];
    if (folder.empty()) return std::string();
    return folder + (name ? name : "");
}

bool editor_dialog_failed() { return s_failure != nullptr; }
