/*
 * Draws the level editor's text buttons and spinners and tests them against either the live mouse
 * or a recorded press. Both tests go through the same area functions, so what lights up under the
 * mouse is also what a press hits. No widget keeps state between frames: the caller passes the
 * same position and text to the drawing call and to the matching press test. The name entry is the
 * exception; its text and length live in two globals that the reset, set and key functions change
 * together.
 */
#include "game/editor_widgets.h"

#include <cstdio>
#include <cstring>

#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"

char g_name_entry[NAME_ENTRY_LIMIT + 1] = {};
int g_name_length = 0;

namespace {

// Width and hover band are fixed in design units, whatever the text; a text wider than 350 sticks
// out of its own hit area.
constexpr float BUTTON_WIDTH = 350.0f;
constexpr float TEXT_CENTRE = 185.0f;
constexpr float HOVER_TOP = 2.0f;
constexpr float HOVER_BOTTOM = 20.0f;
constexpr float SPINNER_DOWN_RIGHT = 100.0f;
constexpr float SPINNER_UP_LEFT = 200.0f;
// The gap shrinks under the mouse, so a hovered arrow moves 5 units towards the text.
constexpr float ARROW_GAP = 15.0f;
constexpr float ARROW_GAP_HOVERED = 10.0f;
constexpr float LABEL_SCALE = 0.8f;

// A widget's area in screen pixels; a point is on it strictly inside.
struct Area {
    float x0, y0, x1, y1;
    bool holds(float x, float y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};

// At a screen width of 1920, f is 1.5, so a button at (100, 50) covers 150 .. 675 by 78 .. 105
// pixels.
Area button_area(float x, float y)
{
    const float f = widget_scale();
    return {x * f, (y + HOVER_TOP) * f, (x + BUTTON_WIDTH) * f, (y + HOVER_BOTTOM) * f};
}

// Here x and y are already pixels and only the text width and the hover band are scaled; scaling x
// again would shift the area away from the drawn text.
Area centred_button_area(float x, float y, const char* text)
{
    const float f = widget_scale();
    const float half = float(g_font_main.text_width(text)) * f / 2;
    return {x - half, y + HOVER_TOP * f, x + half, y + HOVER_BOTTOM * f};
}

// Left edges of the spinner's "<" and ">", drawn the gap outside its text.
float down_arrow_left(float x, const char* text, float gap)
{
    const float f = widget_scale();
    const float half = float(g_font_main.text_width(text)) * f / 2;
    return (x + TEXT_CENTRE) * f - half - gap * f - float(g_font_main.text_width("<")) * f;
}

float up_arrow_left(float x, const char* text, float gap)
{
    const float f = widget_scale();
    return (x + TEXT_CENTRE) * f + float(g_font_main.text_width(text)) * f / 2 + gap * f;
}

// 2 on the spinner's "<", 1 on its ">", else 0: on either's area or on the
// place it is drawn, hovered or not.
int spinner_part(float x, float y, const char* text, float px, float py)
{
    const float f = widget_scale();
    const float top = (y + HOVER_TOP) * f;
    const float bottom = (y + HOVER_BOTTOM) * f;
    // Each arrow's area spans both its resting and its hovered place. With f = 1, x = 0, a text 60
    // wide and "<" 10 wide, the resting arrow covers 130 .. 140 and the hovered one 135 .. 145, so
    // 130 .. 145 counts. Testing one place alone would let the arrow slip from under the mouse and
    // flicker.
    const float down_right = down_arrow_left(x, text, ARROW_GAP_HOVERED) + float(g_font_main.text_width("<")) * f;
    const float up_right = up_arrow_left(x, text, ARROW_GAP) + float(g_font_main.text_width(">")) * f;
    // The "<" areas are tested first, so where a long or short text makes the areas overlap, 2
    // wins.
    if (Area{x * f, top, (x + SPINNER_DOWN_RIGHT) * f, bottom}.holds(px, py)) return 2;
    if (Area{down_arrow_left(x, text, ARROW_GAP), top, down_right, bottom}.holds(px, py)) return 2;
    if (Area{(x + SPINNER_UP_LEFT) * f, top, (x + BUTTON_WIDTH) * f, bottom}.holds(px, py)) return 1;
    if (Area{up_arrow_left(x, text, ARROW_GAP_HOVERED), top, up_right, bottom}.holds(px, py)) return 1;
    return 0;
}

bool mouse_on(const Area& area) { return area.holds(float(g_mouse_x), float(g_mouse_y)); }

// Uses the point where the press went down, not the present mouse position, so a mouse that has
// moved on since still hits the right widget. The press is only read here; marking it taken is up
// to the caller.
bool press_on(const MousePress& press, const Area& area)
{
    return press_untaken(press) && area.holds(float(press.x), float(press.y));
}

void draw_centred(float x, float y, const char* text, float scale, bool hovered)
{
    if (hovered)
        g_font_main.draw_text_centred(x, y, text, scale, 1.0f, 0.8f, 0.0f);
    else
        g_font_main.draw_text_centred(x, y, text, scale, 1.0f, 1.0f, 1.0f);
}

}  // namespace

// Heights are scaled by the width ratio too, so widgets keep their proportions on any screen
// shape.
float widget_scale() { return float(g_renderer.width) / 1280.0f; }

int widget_mouse_in_rect(float x0, float y0, float x1, float y1) { return mouse_on(Area{x0, y0, x1, y1}) ? 1 : 0; }

bool widget_press_in_rect(const MousePress& press, float x0, float y0, float x1, float y1)
{
    return press_on(press, Area{x0, y0, x1, y1});
}

bool widget_button_pressed(const MousePress& press, float x, float y) { return press_on(press, button_area(x, y)); }

bool widget_button_centred_pressed(const MousePress& press, float x, float y, const char* text)
{
    return press_on(press, centred_button_area(x, y, text));
}

int widget_spinner_pressed(const MousePress& press, float x, float y, const char* text)
{
    return press_untaken(press) ? spinner_part(x, y, text, float(press.x), float(press.y)) : 0;
}

int widget_button(float x, float y, const char* text)
{
    const float f = widget_scale();
    const int hovered = mouse_on(button_area(x, y)) ? 1 : 0;
    draw_centred((x + TEXT_CENTRE) * f, y * f, text, f, hovered != 0);
    return hovered;
}

int widget_button_centred(float x, float y, const char* text)
{
    const float f = widget_scale();
    const int hovered = mouse_on(centred_button_area(x, y, text)) ? 1 : 0;
    draw_centred(x, y, text, f, hovered != 0);
    return hovered;
}

void widget_label(float x, float y, const char* text)
{
    const float f = widget_scale();
    draw_centred((x + TEXT_CENTRE) * f, y * f, text, LABEL_SCALE * f, false);
}

int widget_spinner(float x, float y, const char* text)
{
    const float f = widget_scale();
    const int result = spinner_part(x, y, text, float(g_mouse_x), float(g_mouse_y));
    // The text lights up by the whole button area, apart from the arrows: between x + 100 and x +
    // 200 it can be orange while the result is 0.
    widget_button(x, y, text);

    const float down_gap = result == 2 ? ARROW_GAP_HOVERED : ARROW_GAP;
    const float up_gap = result == 1 ? ARROW_GAP_HOVERED : ARROW_GAP;
    const float down_green = result == 2 ? 0.0f : 1.0f;
    const float up_green = result == 1 ? 0.0f : 1.0f;
    g_font_main.draw_text(down_arrow_left(x, text, down_gap), y * f, "<", f, 1.0f, down_green, down_green);
    g_font_main.draw_text(up_arrow_left(x, text, up_gap), y * f, ">", f, 1.0f, up_green, up_green);
    return result;
}

void widget_name_reset()
{
    g_name_entry[0] = 0;
    g_name_length = 0;
}

void widget_name_set(const char* text)
{
    // Null counts as empty text. The length is measured on the stored copy, because the source may
    // have been cut; it also reopens an entry that Enter had ended.
    std::snprintf(g_name_entry, sizeof g_name_entry, "%s", text ? text : "");
    g_name_length = int(std::strlen(g_name_entry));
}

void widget_name_key()
{
    if (g_key_typed == 0) return;
    // The key is consumed before the ended check, so keys typed after Enter are dropped instead of
    // waiting for the next entry.
    g_key_typed = 0;
    if (g_name_length < 0) return;
    int key = g_last_key;
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if (key == VK_RETURN) {
        // Only the length becomes -1; the typed text stays in g_name_entry for the caller to read.
        // Enter on an empty name does nothing.
        if (g_name_length > 0) g_name_length = -1;
        return;
    }
    if (key == VK_BACK) {
        if (g_name_length > 0) g_name_entry[--g_name_length] = 0;
        return;
    }
    const bool accepted = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE;
    if (!accepted || g_name_length >= NAME_ENTRY_LIMIT) return;
    // The tenth character goes to index 9 and its terminator to index 10, the last byte of the
    // buffer.
    g_name_entry[g_name_length++] = char(key);
    g_name_entry[g_name_length] = 0;
}
