// The pictures of the logo intro, the 3D title and the end messages, and the
// outline font they are built from: DejaVu Sans Condensed Bold as qev.fnt,
// unchanged, with the DejaVu licence beside it. The title places its
// subtitle at a fixed distance after the name's start; with the wider
// DejaVu Sans Bold its end would leave the screen as the title sways.
#include <cmath>

#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/text_fonts.h"

namespace {

// A chrome-like sphere map: sky above the horizon, ground below, a bright rim.
Colour sphere_map(float u, float v, Colour sky, Colour ground)
{
    const float x = u * 2 - 1, y = v * 2 - 1;
    const float r = std::sqrt(x * x + y * y);
    if (r > 1) return scaled(ground, 0.2f);
    const float horizon = y + 0.15f * std::sin(x * 3.0f);
    const Colour base = horizon < 0 ? mix(Colour{1, 1, 1, 1}, sky, clamp01(-horizon * 1.5f))
                                    : mix(scaled(ground, 0.4f), ground, clamp01(horizon * 1.5f));
    const float rim = clamp01((r - 0.8f) * 5);
    return mix(base, Colour{1, 1, 1, 1}, rim * 0.6f);
}

void write_painted(const DataTree& out, const char* path, Colour (*paint)(float, float))
{
    Picture p(256, 256, false);
    p.paint(paint);
    out.write(path, p.png());
}

} // namespace

void make_title_pictures(const DataTree& out)
{
    write_painted(out, "data/gfx/logo/env.png",
                  [](float u, float v) { return sphere_map(u, v, {0.3f, 0.5f, 1, 1}, {0.5f, 0.35f, 0.2f, 1}); });
    write_painted(out, "data/gfx/logo/env1.png",
                  [](float u, float v) { return sphere_map(u, v, {1, 0.55f, 0.2f, 1}, {0.35f, 0.1f, 0.05f, 1}); });
    write_painted(out, "data/gfx/logo/env2.png",
                  [](float u, float v) { return sphere_map(u, v, {0.3f, 1, 0.6f, 1}, {0.05f, 0.25f, 0.2f, 1}); });
    write_painted(out, "data/gfx/logo/light.png", [](float u, float v) {
        const float across = std::exp(-std::pow((v - 0.5f) * 10, 2.0f));
        const float along = std::sin(u * 3.14159265f);
        return scaled(Colour{1, 0.95f, 0.85f, 1}, across * along);
    });
    // The upper half is the face of the game's name: brushed gold bands.
    write_painted(out, "data/gfx/logo/titlemap.png", [](float u, float v) {
        if (v >= 0.5f) return scaled(Colour{0.6f, 0.6f, 0.7f, 1}, 0.5f + 0.5f * u);
        const float band = 0.75f + 0.25f * std::sin(v * 60) * std::sin(u * 7 + v * 13);
        return scaled(mix(Colour{1, 0.85f, 0.4f, 1}, Colour{0.8f, 0.4f, 0.1f, 1}, v * 2), band);
    });
    write_painted(out, "data/gfx/fontes/chrome.png",
                  [](float u, float v) { return sphere_map(u, v, {0.55f, 0.7f, 1, 1}, {0.3f, 0.25f, 0.25f, 1}); });
    write_painted(out, "data/gfx/fontes/logo.png", [](float u, float v) {
        const float wave = 0.5f + 0.5f * std::sin((u + v) * 12);
        return mix(Colour{0.2f, 0.5f, 1, 1}, Colour{0.7f, 0.95f, 1, 1}, wave * (1 - v * 0.5f));
    });
    out.write("data/gfx/fontes/qev.fnt", read_source(dejavu_font(OUTLINE_FONT_FILE)));
    out.write("data/gfx/fontes/LICENCE-DejaVu.txt", read_source(GAME_DEJAVU_COPYRIGHT));
}
