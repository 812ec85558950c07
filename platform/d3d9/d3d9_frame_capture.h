// Frame capture for measuring tools: one frame of the device recorded at the
// GL level, enough to draw the same pixels again without the device. Every
// draw keeps the vertices its vertex stage put out (clip-space position,
// colours and texture coordinates, per assembled primitive, caught with
// transform feedback), its target, viewport, GL states, textures with their
// sampling, and the pixel combination it uses; clears are kept in order
// with the draws; the textures read or drawn into have their images copied
// as they were before the frame touched them; Present ends the frame with a
// copy of the back buffer. Off by default: the draw path pays one test of a
// flag.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_program.h"

// What the vertex stage hands the rasterizer, as transform feedback writes it.
struct D3D9CapturedVertex {
    float position[4];  // clip space, as GL receives it
    float diffuse[4];
    float specular[4];
    float texcoord[D3D9_MAX_TEXTURE_STAGES][4];
};

struct D3D9CapturedTarget {
    GLuint color = 0;  // texture name
    GLint level = 0;
    int width = 0;
    int height = 0;
    GLuint depth = 0;  // renderbuffer name, 0 without
    GLenum depth_format = 0;
    bool stencil = false;
};

struct D3D9CapturedSampler {
    GLuint texture = 0;
    GLint min_filter = GL_NEAREST;
    GLint mag_filter = GL_NEAREST;
    GLint wrap_s = GL_REPEAT;
    GLint wrap_t = GL_REPEAT;
    float border[4] = {};
    float min_lod = 0;
    float lod_bias = 0;
};

// The GL states a draw ran with, read back from GL.
struct D3D9CapturedStates {
    GLboolean blend = GL_FALSE;
    GLint blend_src_rgb = GL_ONE, blend_dst_rgb = GL_ZERO, blend_src_alpha = GL_ONE, blend_dst_alpha = GL_ZERO;
    GLint blend_equation_rgb = GL_FUNC_ADD, blend_equation_alpha = GL_FUNC_ADD;
    float blend_color[4] = {};
    GLboolean depth_test = GL_FALSE;
    GLint depth_func = GL_LESS;
    GLboolean depth_write = GL_FALSE;
    GLboolean cull = GL_FALSE;
    GLint cull_face = GL_BACK;
    GLboolean stencil_test = GL_FALSE;
    GLint stencil_func[2] = {}, stencil_ref[2] = {}, stencil_mask[2] = {}, stencil_write[2] = {};
    GLint stencil_fail[2] = {}, stencil_zfail[2] = {}, stencil_pass[2] = {};  // front, back
    GLboolean color_write[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint polygon_mode = GL_FILL;
    GLboolean polygon_offset = GL_FALSE;
    float offset_factor = 0, offset_units = 0;
    GLint viewport[4] = {};
    float depth_range[2] = {0, 1};

    bool operator==(const D3D9CapturedStates&) const = default;
};

// One draw or one clear, in the order the frame made them.
struct D3D9CapturedCommand {
    bool clear = false;
    D3D9CapturedTarget target;
    // Draws: vertices [first, first + count) of the frame drawn as `mode`.
    GLenum mode = GL_TRIANGLES;
    uint32_t first = 0;
    uint32_t count = 0;
    D3D9CapturedStates states;
    bool flat = false;
    uint8_t alpha_func = 0;  // D3DCMP_ value of an enabled alpha test, 0 without
    float alpha_ref = 0;     // on the 0-255 scale
    D3D9PixelKey pixel = {};
    uint64_t pixel_shader = 0;  // its text is in the frame's pixel_shaders
    float texture_factor[4] = {};
    float pixel_constants[8][4] = {};
    int sampler_count = 0;
    D3D9CapturedSampler samplers[D3D9_MAX_TEXTURE_STAGES];
    // Clears: GL buffer bits, values and the rectangles cleared (none: the whole target).
    GLbitfield clear_mask = 0;
    float clear_color[4] = {};
    float clear_depth = 1;
    GLint clear_stencil = 0;
    std::vector<std::array<GLint, 4>> clear_rects;  // x, y, width, height
};

// A texture's image before the frame changed it, every level as RGBA bytes.
struct D3D9CapturedTexture {
    GLint internal_format = GL_RGBA8;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLint max_level = 0;
    std::vector<int> widths, heights;
    std::vector<std::vector<uint8_t>> levels;
};

struct D3D9CapturedFrame {
    std::vector<D3D9CapturedVertex> vertices;
    std::vector<D3D9CapturedCommand> commands;
    std::map<GLuint, D3D9CapturedTexture> textures;
    std::map<uint64_t, std::string> pixel_shaders;
    // The present: the back buffer texture blitted into this area of the window.
    D3D9CapturedTarget back_buffer;
    int present_area[4] = {};  // left, top, right, bottom
    int drawable_width = 0, drawable_height = 0;
    std::vector<uint8_t> back_buffer_pixels;  // RGBA, GL rows (the target's top row first)
};

// Makes programs linked from now on able to hand out their vertex outputs;
// arm before the device is made.
void d3d9_frame_capture_arm(bool on);
// Records from now to the end of the next Present.
void d3d9_frame_capture_start();
bool d3d9_frame_capture_done();
// The recorded frame (empty until done); taking it ends the capture.
D3D9CapturedFrame d3d9_frame_capture_take();
