// Full-screen pictures shown with a fade: RGB pixels built at the screen size
// from an image file or a composition file, cut into 256 x 256 textures on
// the first draw and drawn as a grid of 2D quads.
#pragma once

#include <cstdint>

#include "media/image.h"

struct Renderer;

constexpr int PICTURE_TILE_SIZE = 256;
constexpr int PICTURE_TILE_COLUMNS = 5;  // ids base + 5 x row + column
constexpr int PICTURE_TILE_ROWS = 4;

enum PictureSource : uint8_t { PICTURE_FROM_IMAGE = 0, PICTURE_FROM_COMPOSITION = 2 };

struct ScreenPicture {
    uint8_t* pixels = nullptr;  // width x height x 3, rows from the top; owned
    int width = 0;              // screen size of the build
    int height = 0;
    float phase = 0.0f;  // 0 (or 1.9) up to 3.0
    float speed = 0.0f;  // added per draw
    uint8_t source = 0;
    uint8_t type = 0;  // 1 ends above 1.1, 2 fades out, 3 fades in and out, 4 holds until the user ends it
    uint8_t skip = 0;
    int tiles_uploaded = 0;
};

struct PicturePlayer {
    Renderer* renderer = nullptr;  // not owned
    int texture_base = 220;
    float alpha = 1.0f;  // multiplies the alpha of every drawn quad

    void set_renderer(Renderer* r) { renderer = r; }
    void set_texture_base(int base) { texture_base = base; }
    // Both return whether the source gave its picture.
    bool prepare(ScreenPicture& picture, uint8_t type, float speed, const char* path, uint8_t source);
    // Pixels at the renderer's screen size; black where the source gives none.
    bool build(ScreenPicture& picture, const char* path);
    void upload_tile(int column, int row, const uint8_t* pixels, int width, int height);
    // One frame; 1 on the frame on which the picture finishes.
    int draw(ScreenPicture& picture);
    void free_picture(ScreenPicture& picture);
};

// Brightness and alpha of a picture's quads at its phase.
void picture_fade(const ScreenPicture& picture, float player_alpha, float& brightness, float& alpha);
// Columns and rows of the tile grid covering a screen.
void picture_tile_grid(int width, int height, int& columns, int& rows);
// Bilinear resampling of an RGBA or grey image to width x height RGB bytes;
// the last output column and row interpolate in one direction only.
void picture_resample(const Image& image, int width, int height, uint8_t* rgb);

extern PicturePlayer g_picture_player;
