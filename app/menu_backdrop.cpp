/*
 * Draws a backdrop of randomly chosen tiles over a glow, with a blurred second layer added on top.
 * backdrop_tiles_build turns each tile picture into a sharper and a softer texture and fills a map
 * with texture numbers, which the drawing functions then only read. backdrop_draw renders the
 * second layer and its blur into secondary targets before it paints the first layer on the back
 * buffer and adds the blur. Until tiles are built, or after backdrop_tiles_free, the glow is drawn
 * without them.
 */
#include "app/menu_backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_timer.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/front_end_values.h"
#include "game/settings.h"
#include "game/game_picture.h"
#include "game/game_rand.h"
#include "media/image.h"

int g_backdrop_tile_map[BACKDROP_TILE_MAP_ROWS][BACKDROP_TILE_MAP_LENGTH] = {};
int g_backdrop_tile_count = 0;

namespace {

constexpr int BACKDROP_SET = 5;
constexpr int TILE_FLAGS = 1;  // with alpha
constexpr int LAYER2_TARGET = RenderTargetCode::SecondaryBase + 3;
constexpr int BLUR_TARGET = RenderTargetCode::SecondaryBase + 4;

// Both textures come from one pixel buffer that the blur changes in place, so the first upload
// must happen before the third blur. If the picture fails to load nothing is uploaded, and
// draw_tile_layer passes over texture numbers that do not exist.
void make_tile_textures(Renderer& r, int k, const char* name)
{
    Image picture;
    if (!game_picture_load(name, AlphaMode::Opaque, picture))
        return;
    backdrop_tile_alpha(picture.pixels, picture.width, picture.height);
    backdrop_blur_alpha(picture.pixels, picture.width, picture.height);
    backdrop_blur_alpha(picture.pixels, picture.width, picture.height);
    game_texture_upload(r, BACKDROP_TILE_TEXTURES + k, BACKDROP_TILE_SIZE, picture, TILE_FLAGS);
    backdrop_blur_alpha(picture.pixels, picture.width, picture.height);
    game_texture_upload(r, BACKDROP_BLURRED_TILE_TEXTURES + k, BACKDROP_TILE_SIZE, picture, TILE_FLAGS);
    image_free(picture);
}

// The fixed glow that stands in for the light show: blue, then a halo. It is
// a flat picture and leaves the depth buffer clear, as the light show does,
// so that the 3D title drawn over the backdrop is not hidden behind it.
void draw_fixed_glow(Renderer& r, int w, int h)
{
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.bind_texture(GLOW_FALLOFF_TEXTURE);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    r.draw_quad_2d(0.0f, 0.0f, fw, fh, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    // Twice the target's size and shifted back by half of it, so the halo is centred: at w = 640
    // it runs from -320 to 960.
    r.draw_quad_2d(static_cast<float>(-(w / 2)), static_cast<float>(-(h / 2)), 2.0f * fw, 2.0f * fh, 0.0f, 0.0f,
                   1.0f, 1.0f, GLOW_HALO.red, GLOW_HALO.green, GLOW_HALO.blue);
}

void draw_tile_layer(int w, int h, int id_offset)
{
    Renderer& r = g_renderer;
    if (g_setting_glow)
        backdrop_glow_render(timer_frame_factor());
    else
        draw_fixed_glow(r, w, h);
    g_view2d.renderer = &r;
    g_view2d.set_virtual_size(1.0f, 1.0f);
    g_view2d.set_origin(0.0f, 0.0f);
    // Has to follow the glow, since draw_fixed_glow leaves additive blending set.
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    // Tested only now, so the glow appears even when there are no tiles.
    if (g_backdrop_tile_count <= 0)
        return;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < BACKDROP_TILE_MAP_ROWS; ++i) {
            const int id = g_backdrop_tile_map[i][j] + id_offset;
            if (!r.texture_exists(id))
                continue;
            const SpriteQuad sprite = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, id};
            // The first map index runs across and the second down, in steps equal to the tile
            // size. The grid starts before the origin: i = 3 and j = 5 land on (0, 0), and j = 19
            // on y = 1.4.
            g_view2d.draw_sprite_alpha(sprite, -0.3f + 0.1f * static_cast<float>(i),
                                       -0.5f + 0.1f * static_cast<float>(j), 0.1f, 0.1f, 1.0f);
        }
}

} // namespace

// Overwrites only the alpha, which is lowest at the centre. d is the distance from the centre in
// half diagonals: d = 0 gives v = 255 and alpha 0, while d = 1 gives v = 76, a third of it 25, and
// alpha 230.
void backdrop_tile_alpha(uint8_t* rgba, int width, int height)
{
    const float diagonal = std::sqrt(static_cast<float>(width) * static_cast<float>(width) +
                                     static_cast<float>(height) * static_cast<float>(height));
    if (!rgba || diagonal <= 0.0f)
        return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x - width / 2);
            const float dy = static_cast<float>(y - height / 2);
            const float d = 2.0f * std::sqrt(dx * dx + dy * dy) / diagonal;
            const float g = std::clamp(1.0f - d, 0.0f, 1.0f);
            const int h8 = static_cast<int>(g * 255.0f);
            int v = static_cast<int>((static_cast<float>(h8) / 255.0f * 0.7f + 0.3f) * 255.0f);
            v = std::clamp(v, 0, 255);
            // Makes a hard circular edge: at d = 0.5 v is 165 and alpha 90, just outside it v
            // drops to 55 and alpha rises to 200. The blur passes afterwards soften this step.
            if (d > 0.5f)
                v /= 3;
            rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = static_cast<uint8_t>(255 - v);
        }
}

// Replaces each alpha with the mean of itself and its right, lower and lower-right neighbours,
// rounded down: 90, 200, 90 and 200 give 145. It works in place and leaves the colours alone.
void backdrop_blur_alpha(uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0)
        return;
    auto alpha = [&](int x, int y) -> uint8_t& { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; };
    // Each texel reads neighbours not yet rewritten (they lie right or below).
    int right = alpha(0, 0);
    int lower = right;
    int lower_right = right;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Beyond an edge the variables keep their last value. In a picture of at least 2 by 2,
            // lower on the bottom row is the texel's own old alpha, read one step earlier, and
            // right in the last column is the old alpha of the bottom-right corner.
            const bool has_right = x + 1 < width;
            const bool has_lower = y + 1 < height;
            if (has_right)
                right = alpha(x + 1, y);
            if (has_lower)
                lower = alpha(x, y + 1);
            if (has_right && has_lower)
                lower_right = alpha(x + 1, y + 1);
            alpha(x, y) = static_cast<uint8_t>((alpha(x, y) + right + lower + lower_right) / 4);
        }
}

void backdrop_tiles_build()
{
    Renderer& r = g_renderer;
    // Must run while g_backdrop_tile_count still holds the old number of slots.
    backdrop_tiles_free();
    background_set_read(BACKDROP_SET);
    const int count = std::clamp(g_tile_count, 0, TILE_NAME_LIMIT);
    for (int k = 0; k < count; ++k)
        if (g_tile_names[k])
            make_tile_textures(r, k, g_tile_names[k]);
    // The names are needed until the last picture is loaded, so the set is cleared only after the
    // loop.
    background_set_clear();
    // Counts slots, including those with a null name or a failed picture, so that freeing covers
    // the whole range.
    g_backdrop_tile_count = count;
    // Keeps game_rand_mod from being called with 0. Old map entries stay, but draw_tile_layer
    // returns before reading them.
    if (count == 0)
        return;
    for (auto& row : g_backdrop_tile_map)
        for (int j = 0; j < BACKDROP_TILE_MAP_FILLED; ++j)
            row[j] = BACKDROP_TILE_TEXTURES + game_rand_mod(count);
}

void backdrop_tiles_free()
{
    Renderer& r = g_renderer;
    for (int k = 0; k < g_backdrop_tile_count; ++k) {
        r.delete_texture(BACKDROP_TILE_TEXTURES + k);
        r.delete_texture(BACKDROP_BLURRED_TILE_TEXTURES + k);
    }
    // Makes a repeated call do nothing, which backdrop_tiles_build relies on when there is nothing
    // to free.
    g_backdrop_tile_count = 0;
}

void backdrop_tiles_draw()
{
    // Set before drawing, because draw_tile_layer hands the glow only the frame factor and not its
    // target.
    g_glow_target = RenderTargetCode::BackBuffer;
    draw_tile_layer(g_renderer.width, g_renderer.height, 0);
}

void backdrop_tiles_draw_layer2(int target_code)
{
    g_glow_target = target_code;
    draw_tile_layer(g_renderer.target_width(), g_renderer.target_height(), BACKDROP_LAYER2_OFFSET);
}

void backdrop_draw()
{
    Renderer& r = g_renderer;
    if (!r.targets_enabled) {
        // Without secondary targets only the first tile layer is drawn.
        r.set_state(StateCategory::Stage1Op, StageCode::Off);
        r.set_state(StateCategory::Blend, BlendCode::Off);
        r.set_state(StateCategory::Depth, DepthCode::On);
        backdrop_tiles_draw();
        return;
    }
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::RenderTarget, LAYER2_TARGET);
    r.clear();
    backdrop_tiles_draw_layer2(LAYER2_TARGET);

    // A 40-tap blur of the second layer toward the four diagonals.
    r.set_state(StateCategory::RenderTarget, BLUR_TARGET);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.clear();
    r.bind_texture(-4);
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    const float size = static_cast<float>(r.target_size_base);
    // Each step stretches the picture a little more, holding a different corner fixed in each of
    // its four quads. At i = 0 the inset is 0 and the weight 0.2; at i = 9 they are about 0.035
    // and 0.02. The 40 weights add up to 4.4, so bright areas can saturate.
    for (int i = 0; i < 10; ++i) {
        const float a = (1.0f - 0.1f * static_cast<float>(i)) * 0.2f;
        const float s = static_cast<float>(i) / 256.0f;
        r.draw_quad_2d(0.0f, 0.0f, size, size, s, s, 1.0f, 1.0f, a, a, a);
        r.draw_quad_2d(0.0f, 0.0f, size, size, 0.0f, s, 1.0f - s, 1.0f, a, a, a);
        r.draw_quad_2d(0.0f, 0.0f, size, size, s, 0.0f, 1.0f, 1.0f - s, a, a, a);
        r.draw_quad_2d(0.0f, 0.0f, size, size, 0.0f, 0.0f, 1.0f - s, 1.0f - s, a, a, a);
    }
    // Sends out the blur quads while the blur target and additive blending are still set.
    r.flush_2d();

    r.set_state(StateCategory::Stage1Op, StageCode::Off);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Depth, DepthCode::On);
    r.set_state(StateCategory::RenderTarget, RenderTargetCode::BackBuffer);
    r.set_state(StateCategory::Depth, DepthCode::On);
    backdrop_tiles_draw();

    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    r.set_state(StateCategory::Depth, DepthCode::Off);
    r.bind_texture(-5);
    // The size is asked for after the switch to the back buffer, so the blur is stretched over
    // that target and not over the secondary one.
    r.draw_quad_2d_alpha(0.0f, 0.0f, static_cast<float>(r.target_width()), static_cast<float>(r.target_height()),
                         0.0f, 0.0f, 1.0f, 1.0f, 0.6f, 0.6f, 0.6f, 0.6f);
    r.set_state(StateCategory::Depth, DepthCode::On);
}
