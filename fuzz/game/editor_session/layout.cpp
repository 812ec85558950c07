/*
 * Turns editor controls, grid cells and dialog parts into back-buffer pixels. Widgets scale with
 * the screen width over 1280 and dialog points over 1024, while field points go through g_view2d.
 * Nothing is cached: each call reads the renderer, and where needed the camera, so a point holds
 * only until the size or scroll changes.
 */
#include "fuzz/game/editor_session/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/editor_panel.h"
#include "game/game_state.h"
#include "game/level_file.h"

namespace {

// The widget column: design units of a 1280-wide screen, x from 10.
constexpr float WIDGET_X = 10.0f;
constexpr float BUTTON_CENTRE = 185.0f;
constexpr float SPINNER_DOWN = 50.0f;
constexpr float SPINNER_UP = 280.0f;
// Added below a widget's y, in design units, to land inside its hover area.
constexpr float HOVER_MIDDLE = 11.0f;
// The palette picture, in field units left of the field.
constexpr float PALETTE_X = -0.475f;
constexpr float PALETTE_WIDTH = 0.4f;
constexpr float PALETTE_HEIGHT = 0.53333336f;

// y comes before x, so the table's rows read {y, x}.
struct WidgetPlace {
    float y, x;
};

// Indexed by EditorWidget, so the entries must keep the enum's order.
constexpr WidgetPlace WIDGETS[int(EditorWidget::Count)] = {
    {10, BUTTON_CENTRE}, {30, BUTTON_CENTRE},  {50, BUTTON_CENTRE},  {80, SPINNER_DOWN},  {80, SPINNER_UP},
    {110, BUTTON_CENTRE}, {140, SPINNER_DOWN}, {140, SPINNER_UP},    {160, SPINNER_DOWN}, {160, SPINNER_UP},
    {190, SPINNER_DOWN}, {190, SPINNER_UP},    {220, SPINNER_DOWN},  {220, SPINNER_UP},   {340, BUTTON_CENTRE},
};

ScreenPoint rounded(float x, float y) { return {int(std::lround(x)), int(std::lround(y))}; }

float widget_scale() { return float(g_renderer.width) / 1280.0f; }

// The dialogs' panel: k = screen width / 1024 from its top-left corner.
ScreenPoint panel_point(float x, float y)
{
    // Only the offsets scale with k; the corner stays 128 pixels left of and above the screen's
    // centre. At 1024 x 768 the corner is (384, 256), so list row 0 lies at (540, 328).
    const float k = float(g_renderer.width) / 1024.0f;
    return rounded(float(g_renderer.width / 2 - 128) + x * k, float(g_renderer.height / 2 - 128) + y * k);
}

}  // namespace

ScreenPoint layout_widget(EditorWidget widget)
{
    // The clamp keeps Count or a stray value inside the table. At 640 wide, Quit gives (195 * 0.5,
    // 351 * 0.5), rounded to (98, 176).
    const WidgetPlace place = WIDGETS[std::clamp(int(widget), 0, int(EditorWidget::Count) - 1)];
    const float f = widget_scale();
    return rounded((WIDGET_X + place.x) * f, (place.y + HOVER_MIDDLE) * f);
}

ScreenPoint layout_screen(float u, float v)
{
    // At 640 wide, u = 0 gives -64 and u = 1 gives 704, so points off the screen are reachable.
    return rounded((u * 1.2f - 0.1f) * float(g_renderer.width), (v * 1.2f - 0.1f) * float(g_renderer.height));
}

ScreenPoint layout_field(float x, float y)
{
    // to_screen converts both coordinates in place.
    g_view2d.to_screen(x, y);
    return rounded(x, y);
}

ScreenPoint layout_cell(int column, int row)
{
    return layout_field((float(column) + 0.5f) * GRID_CELL_WIDTH, (float(row) + 0.5f) * GRID_CELL_HEIGHT);
}

int layout_first_shown_row() { return std::clamp(int(std::floor(g_camera_y * GRID_ROWS_PER_UNIT)), 0, GRID_ROWS - 1); }

int layout_shown_rows()
{
    // Taking one from the ceiling leaves out a row that only begins at the view's bottom edge.
    const int last = int(std::ceil((g_camera_y + g_view_height) * GRID_ROWS_PER_UNIT)) - 1;
    return std::clamp(last, 0, GRID_ROWS - 1) - layout_first_shown_row() + 1;
}

ScreenPoint layout_palette(float u, float v)
{
    // Measured from the camera, so the palette keeps its place on the screen as the field scrolls.
    const float top = g_camera_y + 0.6f * g_view_height;
    return layout_field(PALETTE_X + u * PALETTE_WIDTH, top + v * PALETTE_HEIGHT);
}

ScreenPoint layout_list_row(int j) { return panel_point(156.0f, 72.0f + 15.0f * float(j)); }

ScreenPoint layout_list_arrow(int step)
{
    // A step of 0 counts as down.
    const EditorScrollZone& zone = EDITOR_SCROLL_ZONES[step < 0 ? 0 : 1];
    return panel_point((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
}

ScreenPoint layout_confirm(bool yes)
{
    const ScreenPoint centre = panel_point(yes ? 64.0f : 320.0f, 128.0f);
    // The hover offset uses the widgets' scale, not the panel's: at 1024 wide it is 11 * 0.8,
    // rounded to 9 pixels.
    return {centre.x, centre.y + int(std::lround(HOVER_MIDDLE * widget_scale()))};
}
