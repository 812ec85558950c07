/*
 * Loads picture files and turns them into textures: the old texture goes first, then the pixels
 * are loaded, uploaded and freed.
 */
#include "game/game_picture.h"

#include "engine/renderer.h"
#include "media/jp2_read.h"
#include "media/picture_check.h"

bool game_picture_load(const char* path, int mode, Image& out)
{
    image_free(out);
    image_load(path, out, mode);
    // A grey picture that cannot be expanded is freed, so it counts below as having no pixels.
    if (out.pixels != nullptr && image_expand_grey(out) != 0) image_free(out);
    const bool has_pixels = out.pixels != nullptr && out.width > 0 && out.height > 0;
    if (!has_pixels) image_free(out);
    // A path for which no file is found is not reported here.
    if (const std::string found = image_file_found(path); !found.empty()) picture_report(found, has_pixels, "not drawn");
    return has_pixels;
}

int game_texture_upload(Renderer& renderer, int id, int size, const Image& picture, int flags)
{
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return -1;
    return renderer.create_texture(id, size, size, picture.pixels, picture.width, picture.height, flags);
}

bool game_texture_load(Renderer& renderer, int id, const char* path, int size, int mode, int flags)
{
    renderer.delete_texture(id);
    Image picture;
    if (path == nullptr || !game_picture_load(path, mode, picture)) return false;
    // With size 0, a 64 x 32 picture fills a 64 x 64 texture.
    game_texture_upload(renderer, id, size > 0 ? size : picture.width, picture, flags);
    image_free(picture);
    return true;
}
