/*
 * Loads a picture as opaque, turns it into a square texture and releases the pixels before
 * returning. One function takes a free id, the other the caller's.
 */
#include "app/presentation_textures.h"

#include <cstdlib>

#include "engine/renderer.h"
#include "engine/texture_pixels.h"
#include "game/game_picture.h"
#include "media/image.h"

int presentation_add_texture(Renderer& renderer, const char* path)
{
    Image picture;
    if (!game_picture_load(path, AlphaMode::Opaque, picture))
        return TEXTURE_NONE;
    // The width alone decides: a 256x128 picture is stretched to 256x256.
    const int size = picture.width;
    uint8_t* square = texture_resample(picture.pixels, picture.width, picture.height, size, size, false);
    image_free(picture);
    if (!square)
        return TEXTURE_NONE;
    const int id = renderer.add_texture(size, square, size, 0);
    std::free(square);
    return id < 0 ? TEXTURE_NONE : id;
}

bool presentation_create_texture(Renderer& renderer, int id, const char* path, int size, int flags)
{
    Image picture;
    if (!game_picture_load(path, AlphaMode::Opaque, picture))
        return false;
    // A size of zero or less selects the picture's width.
    const int made = game_texture_upload(renderer, id, size > 0 ? size : picture.width, picture, flags);
    image_free(picture);
    return made >= 0;
}
