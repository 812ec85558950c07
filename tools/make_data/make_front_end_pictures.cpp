// The front end's own pictures: the mouse pointer, the two file-dialog panels
// and the scroll arrow. Black is see-through in all of them.
#include <algorithm>
#include <cmath>

#include "game/editor_panel.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"

namespace {

// An arrow pointing up-left, white with a dark rim.
void make_pointer(const DataTree& out)
{
    Picture p(32, 32, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool head = x <= y && y < 22 && x < 16;
            const bool tail = x >= 8 && x <= 12 && y >= 16 && y < 30 && std::abs((x - 10) - (y - 23) / 3) < 3;
            if (!head && !tail) continue;
            const bool edge = x == 0 || x == y || y == 21 || x == 15;
            p.set(x, y, edge ? Colour{0.2f, 0.2f, 0.3f, 1} : Colour{1, 1, 1, 1});
        }
    out.write("data/gfx/divers/mouse.png", p.png());
}

// How much of the scroll zone's arrow covers the panel point (x, y): a
// triangle inset in the zone, pointing the way the zone scrolls, soft over
// a pixel across its slanted sides.
float arrow_cover(const EditorScrollZone& z, float x, float y)
{
    constexpr float INSET = 4, SOFT = 1.5f;
    const float top = z.top + INSET, bottom = z.bottom - INSET;
    if (y < top || y > bottom) return 0;
    const float t = z.step < 0 ? (y - top) / (bottom - top) : (bottom - y) / (bottom - top);
    const float half = t * ((z.right - z.left) / 2 - INSET);
    return clamp01((half - std::fabs(x - (z.left + z.right) / 2)) / SOFT + 0.5f);
}

// A rounded panel with a bevelled frame, as thick across as down once
// drawn; the two panels differ in tint, and the load panel shows arrows
// where its list scrolls.
void make_panel(const DataTree& out, const char* path, Colour tint, bool scroll_arrows)
{
    const Colour light = mix(tint, Colour{1, 1, 1, 1}, 0.6f);
    Picture p(256, 256, false);
    p.paint([&](float u, float v) {
        const float across = std::min(u, 1 - u) * EDITOR_PANEL_WIDTH / EDITOR_PANEL_HEIGHT;
        const float edge = std::min(across, std::min(v, 1 - v));
        if (edge < 0.01f) return Colour{0, 0, 0, 1};
        if (edge < 0.035f) return light;
        const Colour body = scaled(tint, 0.35f + 0.25f * (1 - v));
        if (!scroll_arrows) return body;
        float cover = 0;
        for (const EditorScrollZone& z : EDITOR_SCROLL_ZONES)
            cover = std::max(cover, arrow_cover(z, u * EDITOR_PANEL_WIDTH, v * EDITOR_PANEL_HEIGHT));
        return mix(body, light, cover);
    });
    out.write(path, p.png());
}

// A wide chevron pointing up, bright in the middle.
void make_arrow(const DataTree& out)
{
    Picture p(64, 64, false);
    p.paint([](float u, float v) {
        const float tip = 0.15f + std::fabs(u - 0.5f) * 1.2f;
        if (v < tip || v > tip + 0.3f || v > 0.85f) return Colour{0, 0, 0, 1};
        const float k = 1 - std::fabs(u - 0.5f);
        return Colour{0.5f * k + 0.3f, 0.8f * k + 0.2f, 1, 1};
    });
    out.write("data/gfx/divers/up.png", p.png());
}

} // namespace

void make_front_end_pictures(const DataTree& out)
{
    make_pointer(out);
    make_panel(out, "data/gfx/divers/dialog1.png", {0.25f, 0.4f, 0.8f, 1}, true);
    make_panel(out, "data/gfx/divers/dialog2.png", {0.6f, 0.35f, 0.2f, 1}, false);
    make_arrow(out);
}
