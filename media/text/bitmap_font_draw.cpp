#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "media/text/bitmap_font.h"

namespace {

constexpr float PAGE = float(BITMAP_FONT_PAGE_SIZE);

}  // namespace

void (*g_bitmap_text_hook)(const BitmapFont&, float, float, const char*, float, float, float, float) = nullptr;

int BitmapFont::glyph_index(int character) const
{
    return glyph_lookup[character & 0xFF];
}

float BitmapFont::draw_glyph(float x, float y, int character, float scale, float red, float green, float blue)
{
    int g = glyph_index(character);
    if (g < 0 || !renderer) return 0.0f;
    const BitmapGlyph& glyph = glyphs[g];
    renderer->bind_texture(glyph.texture_id);
    renderer->set_state(StateCategory::Blend, BlendCode::Alpha);
    renderer->draw_quad_2d_alpha(x, y, float(glyph.width) * scale, float(glyph_height) * scale,
                                 float(glyph.texture_x) / PAGE, float(glyph.texture_y) / PAGE,
                                 float(glyph.texture_x + glyph.width) / PAGE,
                                 float(glyph.texture_y + glyph_height) / PAGE, red, green, blue, alpha);
    renderer->set_state(StateCategory::Blend, BlendCode::Off);
    return float(glyph.width) * scale;
}

int BitmapFont::text_width(const char* text) const
{
    int width = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == ' ') {
            width += space_width;
        } else if (int g = glyph_index(uint8_t(*p)); g >= 0) {
            width += glyphs[g].width + spacing;
        }
    }
    return width;
}

void BitmapFont::draw_text(float x, float y, const char* text, float scale, float red, float green, float blue)
{
    if (g_bitmap_text_hook) g_bitmap_text_hook(*this, x, y, text, scale, red, green, blue);
    float pen = x;
    for (const char* p = text; p && *p; ++p) {
        if (*p == ' ') {
            pen += float(space_width) * scale;
        } else {
            pen += draw_glyph(pen, y, uint8_t(*p), scale, red, green, blue) + float(spacing) * scale;
        }
    }
}

void BitmapFont::draw_text_centred(float x, float y, const char* text, float scale, float red, float green,
                                   float blue)
{
    float start = float(int(x - float(text_width(text)) * scale * 0.5f));
    draw_text(start, y, text, scale, red, green, blue);
}
