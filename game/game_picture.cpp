#include "game/game_picture.h"

#include "engine/renderer.h"
#include "media/jp2_read.h"

bool game_picture_load(const char* path, int mode, Image& out)
{
    image_free(out);
    image_load(path, out, mode);
    if (out.pixels != nullptr && image_expand_grey(out) != 0) image_free(out);
    if (out.pixels == nullptr || out.width <= 0 || out.height <= 0) {
        image_free(out);
        return false;
    }
    return true;
}

int game_texture_upload(Renderer& renderer, int id, int size, const Image& picture, int flags)
{
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return -1;
    return renderer.create_texture(id, size, size, picture.pixels, picture.width, picture.height, flags);
}
