// Every picture the game loads goes through these two helpers.
#pragma once

#include "media/image.h"

struct Renderer;

// Frees what `out` holds, then loads the picture (the first of .png, .jp2 and
// .j2k of the path's base name) with the AlphaMode, expanding grey pictures to
// RGBA. False, with `out` empty, when there are no pixels.
bool game_picture_load(const char* path, int mode, Image& out);

// Creates texture `id` as a size x size texture from a loaded picture, naming
// the picture's own width and height as the source size so that nothing reads
// past a small or oblong picture. Returns create_texture's result, or -1 when
// the picture has no pixels.
int game_texture_upload(Renderer& renderer, int id, int size, const Image& picture, int flags);

// Deletes texture `id`, then loads the picture into it at size x size (the
// picture's own width when size is 0 or less). False, with the id left empty,
// when the picture has no pixels.
bool game_texture_load(Renderer& renderer, int id, const char* path, int size, int mode, int flags);
