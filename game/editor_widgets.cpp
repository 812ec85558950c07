#include "game/editor_widgets.h"

#include <cstdio>
#include <cstring>

#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"

char g_name_entry[NAME_ENTRY_LIMIT + 1] = {};
int g_name_length = 0;

namespace {

constexpr float BUTTON_WIDTH = 350.0f;
constexpr float TEXT_CENTRE = 185.0f;
constexpr float HOVER_TOP = 2.0f;
constexpr float HOVER_BOTTOM = 20.0f;
constexpr float SPINNER_DOWN_RIGHT = 100.0f;
constexpr float SPINNER_UP_LEFT = 200.0f;
constexpr float ARROW_GAP = 15.0f;
constexpr float ARROW_GAP_HOVERED = 10.0f;
constexpr float LABEL_SCALE = 0.8f;

void draw_centred(float x, float y, const char* text, float scale, bool hovered)
{
    if (hovered)
        g_font_main.draw_text_centred(x, y, text, scale, 1.0f, 0.8f, 0.0f);
    else
        g_font_main.draw_text_centred(x, y, text, scale, 1.0f, 1.0f, 1.0f);
}

}  // namespace

float widget_scale() { return float(g_renderer.width) / 1280.0f; }

int widget_mouse_in_rect(float x0, float y0, float x1, float y1)
{
    const float x = float(g_mouse_x);
    const float y = float(g_mouse_y);
    return x0 < x && x < x1 && y0 < y && y < y1 ? 1 : 0;
}

int widget_button(float x, float y, const char* text)
{
    const float f = widget_scale();
    const int hovered = widget_mouse_in_rect(x * f, (y + HOVER_TOP) * f, (x + BUTTON_WIDTH) * f, (y + HOVER_BOTTOM) * f);
    draw_centred((x + TEXT_CENTRE) * f, y * f, text, f, hovered != 0);
    return hovered;
}

int widget_button_centred(float x, float y, const char* text)
{
    const float f = widget_scale();
    const float half = float(g_font_main.text_width(text)) * f / 2;
    const int hovered = widget_mouse_in_rect(x - half, y + HOVER_TOP * f, x + half, y + HOVER_BOTTOM * f);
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
    const float top = (y + HOVER_TOP) * f;
    const float bottom = (y + HOVER_BOTTOM) * f;
    int result = 0;
    if (widget_mouse_in_rect(x * f, top, (x + SPINNER_DOWN_RIGHT) * f, bottom))
        result = 2;
    else if (widget_mouse_in_rect((x + SPINNER_UP_LEFT) * f, top, (x + BUTTON_WIDTH) * f, bottom))
        result = 1;
    widget_button(x, y, text);

    const float centre = (x + TEXT_CENTRE) * f;
    const float half = float(g_font_main.text_width(text)) * f / 2;
    const float down_gap = (result == 2 ? ARROW_GAP_HOVERED : ARROW_GAP) * f;
    const float up_gap = (result == 1 ? ARROW_GAP_HOVERED : ARROW_GAP) * f;
    const float down_width = float(g_font_main.text_width("<")) * f;
    const float down_green = result == 2 ? 0.0f : 1.0f;
    const float up_green = result == 1 ? 0.0f : 1.0f;
    g_font_main.draw_text(centre - half - down_gap - down_width, y * f, "<", f, 1.0f, down_green, down_green);
    g_font_main.draw_text(centre + half + up_gap, y * f, ">", f, 1.0f, up_green, up_green);
    return result;
}

void widget_name_reset()
{
    g_name_entry[0] = 0;
    g_name_length = 0;
}

void widget_name_set(const char* text)
{
    std::snprintf(g_name_entry, sizeof g_name_entry, "%s", text ? text : "");
    g_name_length = int(std::strlen(g_name_entry));
}

void widget_name_key()
{
    if (g_key_typed == 0) return;
    g_key_typed = 0;
    if (g_name_length < 0) return;
    int key = g_last_key;
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if (key == VK_RETURN) {
        if (g_name_length > 0) g_name_length = -1;
        return;
    }
    if (key == VK_BACK) {
        if (g_name_length > 0) g_name_entry[--g_name_length] = 0;
        return;
    }
    const bool accepted = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE;
    if (!accepted || g_name_length >= NAME_ENTRY_LIMIT) return;
    g_name_entry[g_name_length++] = char(key);
    g_name_entry[g_name_length] = 0;
}
