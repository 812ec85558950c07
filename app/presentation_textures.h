// Pictures of the front end's 3D scenes made into square textures.
#pragma once

struct Renderer;

// Loads a picture and adds it as a square texture of its width at the first
// free id (grey pictures expanded, other shapes resampled to the square).
// TEXTURE_NONE when there is no picture: nothing is made.
int presentation_add_texture(Renderer& renderer, const char* path);
