/*
 * Turns an image or a composition into a screen-sized RGB buffer and plays it as a grid of fading
 * textured quads. prepare resets the playing state and builds the buffer; draw is then called once
 * per frame until it returns 1. The first draw uploads the tiles, and the last one deletes them
 * but keeps the pixels, which stay until free_picture or the next build. Texture ids depend on the
 * player's base alone, so two pictures playing at once on one player would overwrite each other's
 * tiles.
 */
#include "media/text/picture_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/input_state.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "media/jp2_read.h"
#include "media/text/composition.h"

PicturePlayer g_picture_player;

namespace {

constexpr int VK_RETURN_CODE = 13;

bool build_from_composition(uint8_t* rgb, int width, int height, const char* path)
{
    composition_set_output(width, height);
    Composition* composition = composition_read(path);
    if (!composition) return false;
    uint8_t* rendered = composition_render(*composition);
    composition_free(composition);
    if (!rendered) return false;
    // The rendered picture has four bytes per pixel and the target three, so the fourth byte is
    // dropped. The loop relies on the render having the output size set above.
    for (size_t i = 0; i < size_t(width) * height; ++i) std::memcpy(rgb + i * 3, rendered + i * 4, 3);
    std::free(rendered);
    return true;
}

}  // namespace

// Rounds up, so a partly filled tile counts: a width of 1024 gives 4 columns and 1025 gives 5. The
// upper limits keep texture ids within base to base + 19.
void picture_tile_grid(int width, int height, int& columns, int& rows)
{
    columns = std::clamp((width + PICTURE_TILE_SIZE - 1) / PICTURE_TILE_SIZE, 0, PICTURE_TILE_COLUMNS);
    rows = std::clamp((height + PICTURE_TILE_SIZE - 1) / PICTURE_TILE_SIZE, 0, PICTURE_TILE_ROWS);
}

void picture_resample(const Image& image, int width, int height, uint8_t* rgb)
{
    const int sw = image.width, sh = image.height;
    // With no usable image the target is left as it was, which for build means the black of
    // calloc.
    if (!image.pixels || sw <= 0 || sh <= 0) return;
    const int channels = image.is_grey ? 1 : 4;
    // Limits coordinates at the far edges only, since callers pass none below zero. A grey image
    // gives its single byte for all three colours.
    auto sample = [&](int x, int y, int c) {
        x = std::min(x, sw - 1);
        y = std::min(y, sh - 1);
        return int(image.pixels[(size_t(y) * sw + x) * channels + (channels == 1 ? 0 : c)]);
    };
    // A source row of 0, 100 widened to four pixels has step 0.5 and gives 0, 50, 100, 100; the
    // last pixel takes its left sample alone.
    const float step = float(sw) / float(width);
    for (int i = 0; i < height; ++i) {
        float fy = float(i) * float(sh) / float(height);
        int iy = int(fy);
        float ay = fy - float(iy);
        bool last_row = i == height - 1;
        float fx = 0.0f;
        for (int j = 0; j < width; ++j, fx += step) {
            // The summed fx can drift up to the source width through rounding, hence the limit.
            int ix = std::min(int(fx), sw - 1);
            float ax = fx - float(ix);
            bool last_column = j == width - 1;
            uint8_t* out = rgb + (size_t(i) * width + j) * 3;
            for (int c = 0; c < 3; ++c) {
                int p00 = sample(ix, iy, c), p10 = sample(ix, iy + 1, c);
                int p01 = last_column ? p00 : sample(ix + 1, iy, c);
                int p11 = last_column ? p10 : sample(ix + 1, iy + 1, c);
                int top = p00 + int(ax * float(p01 - p00));
                int bottom = p10 + int(ax * float(p11 - p10));
                int value = last_row ? top : top + int(ay * float(bottom - top));
                out[c] = uint8_t(std::clamp(value, 0, 255));
            }
        }
    }
}

void picture_fade(const ScreenPicture& picture, float player_alpha, float& brightness, float& alpha)
{
    const float phase = picture.phase;
    brightness = phase <= 1.0f ? phase : phase > 2.0f ? 3.0f - phase : 1.0f;
    alpha = player_alpha;
    if (phase > 1.5f && picture.skip) {
        alpha = (1.0f - (phase - 1.5f) * 0.6666667f) * player_alpha;
    } else if (phase < 1.5f) {
        alpha = phase * 0.6666667f * player_alpha;
    }
}

bool PicturePlayer::prepare(ScreenPicture& picture, uint8_t type, float speed, const char* path, uint8_t source)
{
    picture.skip = 0;
    picture.type = type;
    picture.speed = speed;
    // At 1.9 brightness and alpha are both full, so type 2 has just its fade-out left to play.
    picture.phase = type == 2 ? 1.9f : 0.0f;
    picture.source = source;
    picture.tiles_uploaded = 0;
    return build(picture, path);
}

bool PicturePlayer::build(ScreenPicture& picture, const char* path)
{
    free_picture(picture);
    if (!renderer || renderer->width <= 0 || renderer->height <= 0) return false;
    const int w = renderer->width, h = renderer->height;
    // Allocated zeroed before the path and source are checked, so a picture whose source fails can
    // still be played as a black screen.
    picture.pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 3));
    if (!picture.pixels) return false;
    picture.width = w;
    picture.height = h;
    if (!path) return false;
    if (picture.source == PICTURE_FROM_COMPOSITION) return build_from_composition(picture.pixels, w, h, path);
    if (picture.source != PICTURE_FROM_IMAGE) return false;
    Image image;
    image_load(path, image, AlphaMode::Opaque);
    const bool shown = image.pixels != nullptr && image.width > 0 && image.height > 0;
    picture_resample(image, w, h, picture.pixels);
    image_free(image);
    return shown;
}

// Tiles at the right and bottom edges are padded with zeros: at a width of 800, column 3 starts at
// 768 and takes 32 pixels per row. Null pixels give a black tile.
void PicturePlayer::upload_tile(int column, int row, const uint8_t* pixels, int width, int height)
{
    std::vector<uint8_t> tile(size_t(PICTURE_TILE_SIZE) * PICTURE_TILE_SIZE * 4, 0);
    const int x0 = PICTURE_TILE_SIZE * column, y0 = PICTURE_TILE_SIZE * row;
    const int x1 = std::min(x0 + PICTURE_TILE_SIZE, width), y1 = std::min(y0 + PICTURE_TILE_SIZE, height);
    for (int y = y0; pixels && y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::memcpy(&tile[(size_t(y - y0) * PICTURE_TILE_SIZE + (x - x0)) * 4], pixels + (size_t(y) * width + x) * 3, 3);
    renderer->set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
    renderer->create_square_texture(texture_base + PICTURE_TILE_COLUMNS * row + column, PICTURE_TILE_SIZE, tile.data(),
                                    PICTURE_TILE_SIZE, 0);
    renderer->set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);
}

int PicturePlayer::draw(ScreenPicture& picture)
{
    // Reporting the picture as finished keeps a caller that waits for 1 from waiting forever.
    if (!renderer) return 1;
    int columns, rows;
    picture_tile_grid(renderer->width, renderer->height, columns, rows);
    if (!picture.tiles_uploaded) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) upload_tile(c, r, picture.pixels, picture.width, picture.height);
        picture.tiles_uploaded = 1;
    }
    float b, a;
    picture_fade(picture, alpha, b, a);
    renderer->set_state(StateCategory::Blend, BlendCode::Alpha);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            renderer->bind_texture(texture_base + PICTURE_TILE_COLUMNS * r + c);
            renderer->draw_quad_2d_alpha(float(PICTURE_TILE_SIZE * c), float(PICTURE_TILE_SIZE * r), PICTURE_TILE_SIZE,
                                         PICTURE_TILE_SIZE, 0, 0, 1, 1, b, b, b, a);
        }
    renderer->set_state(StateCategory::Blend, BlendCode::Off);

    bool finished;
    // A type 4 picture stops here above phase 1.5, still drawn in full, until a click or Return
    // sets skip. The phase moves again from the next draw on, and skip also makes alpha fade along
    // with brightness. The click and the key are reset so that the same press is not taken twice.
    if (picture.type == 4 && picture.phase > 1.5f && !picture.skip) {
        if (g_left_click == 1) picture.skip = 1;
        g_left_click = -1;
        if (g_keys[VK_RETURN_CODE] == 1) {
            g_keys[VK_RETURN_CODE] = 0;
            picture.skip = 1;
        }
        return 0;
    }
    picture.phase += picture.speed;
    if (picture.type == 1) {
        finished = picture.phase > 1.1f;
    } else {
        finished = picture.phase >= 3.0f;
        // Held at 3.0 so that a further draw does not get a negative brightness from 3 - phase.
        if (finished) picture.phase = 3.0f;
    }
    if (!finished) return 0;
    // Cleared along with the textures, so that drawing this picture again uploads its tiles anew.
    picture.tiles_uploaded = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) renderer->delete_texture(texture_base + PICTURE_TILE_COLUMNS * r + c);
    return 1;
}

void PicturePlayer::free_picture(ScreenPicture& picture)
{
    std::free(picture.pixels);
    picture.pixels = nullptr;
    picture.width = picture.height = 0;
}
