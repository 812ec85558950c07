// Runs translated shader bodies on the GL of the test machine with a minimal
// prelude of the same names the device provides, and reads the results back
// as floats: vertex outputs through transform feedback, pixel results from a
// float render target.
#pragma once

#include <string>
#include <vector>

struct Vec4f {
    float v[4];
};

// False (with a message) when no GL 3.3 context can be made. The context
// lives until the process ends: tearing the driver down mid-run leaves
// allocations the leak checker cannot attribute.
bool gl_harness_open(std::string* why);

// Runs a vertex body over vertices (inputs at locations 0..15, one Vec4f per
// location per vertex) with constants c[0..95]. Returns per vertex the
// outputs oD0, oD1, oT0..oT3 and the position handed to d3d_set_position;
// empty when the body does not compile (log in error).
struct VertexOutputs {
    Vec4f d0, d1, t[4], pos;
};
std::vector<VertexOutputs> gl_run_vertex(const std::string& body, const std::vector<std::vector<Vec4f>>& inputs,
                                         const Vec4f* constants, int constant_count, std::string* error);

// Runs a pixel body for one pixel with varyings oD0, oD1, oT0..oT5, pixel
// constants cp[0..7] and 2x2 RGBA float textures on samplers s0..s5 (texel
// (0,0) at the top left, nearest filtering). Returns the colour written.
struct PixelInputs {
    Vec4f d[2] = {};
    Vec4f t[6] = {};
    Vec4f constants[8] = {};
    Vec4f textures[6][4] = {}; // per stage, texels top-left, top-right, bottom-left, bottom-right
};
bool gl_run_pixel(const std::string& body, const PixelInputs& in, Vec4f* out, std::string* error);
