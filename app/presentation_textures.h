// Pictures of the front end's 3D scenes made into square textures.
#pragma once

struct Renderer;

// Loads a picture and adds it as a square texture of its width at the first
// free id (grey pictures expanded, other shapes resampled to the square).
// TEXTURE_NONE when there is no picture: nothing is made.
int presentation_add_texture(Renderer& renderer, const char* path);

// Loads a picture and creates texture `id` as a square of `size` (0: the
// picture's width) from the picture's own width and height. False, with no
// texture made, when there is no picture.
bool presentation_create_texture(Renderer& renderer, int id, const char* path, int size, int flags);
