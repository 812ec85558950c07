// Pixel work behind texture creation: nearest resampling in 8.8 fixed point,
// the 2x2 ordered dither, texel packing and the box-filtered mip halving.
// Pictures are RGBA bytes, red first, rows top to bottom, stride 4 x width.
#pragma once

#include <cstdint>

// Mip levels of a w x h chain: 1 + the position of the lowest set bit of
// min(w, h) above bit 0 (256 -> 9, 48 -> 5, 3 -> 2); 1 when there is none.
int texture_mip_levels(int width, int height);

// A new malloc'd w x h RGBA picture taken from the source by nearest texel:
// column x <- (x * (sw * 256 / w)) >> 8, row y <- y * sh / h. With dither set,
// each texel is dithered with the source position it came from.
// Null for an empty source or size.
uint8_t* texture_resample(const uint8_t* source, int source_width, int source_height, int width, int height,
                          bool dither);

// Dithers one RGBA texel in place for a source position (sx, sy).
void texture_dither_texel(uint8_t* rgba, int sx, int sy);

uint16_t texel_pack_r5g6b5(const uint8_t* rgba);
uint16_t texel_pack_x1r5g5b5(const uint8_t* rgba);
uint16_t texel_pack_a4r4g4b4(const uint8_t* rgba);
uint32_t texel_pack_argb32(const uint8_t* rgba);

// A new malloc'd (w / 2) x (h / 2) picture of 3 or 4 bytes a pixel: each
// channel is (4c + l + r + u + d) >> 3 around source (2x, 2y), with the left
// and upper neighbours replaced by the centre at column and row 0.
// Null when either half is 0 or the arguments are bad.
uint8_t* halve_image(const uint8_t* source, int width, int height, int bytes_per_pixel);
