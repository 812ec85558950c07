/*
 * Checks what a capture of one Direct3D 9 frame keeps, by drawing known things and comparing the
 * recorded OpenGL-side commands, vertices, textures and pixels with values worked out by hand. A
 * capture runs from d3d9_frame_capture_start() to the next Present; after that
 * d3d9_frame_capture_done() turns true and d3d9_frame_capture_take() hands over the frame. The
 * commands of a frame point into its shared vertex array by first and count, and into its texture
 * map by the texture of a sampler. The first case covers the basic path and the pixels, the second
 * the finer draw states and mip levels, the third a Present with no capture started.
 */
#include "tests/platform/d3d9/capture_fixture.h"

namespace {

// One vertex in world space: XYZ | DIFFUSE.
struct WorldVertex {
    // Position must come before colour, as D3DFVF_XYZ | D3DFVF_DIFFUSE lays them out:
    // DrawPrimitiveUP reads the raw bytes by that layout, with sizeof(WorldVertex) as the stride.
    float x, y, z;
    D3DCOLOR color;
};

using FrameCapture = CaptureFixture;

TEST_F(FrameCapture, KeepsTheClearsDrawsTexturesAndBackBufferOfOneFrame)
{
    flat_2d();
    // The two texels differ in colour and in alpha, so a swapped channel or a swapped texel shows
    // in the byte comparison further down.
    IDirect3DTexture9* texture = this->texture(2, 1, D3DFMT_A8R8G8B8, {0xffff0000, 0x8000ff00});
    ASSERT_NE(texture, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030, 1, 0);
    quad(0, 0, 8, 8, 0xffffffff);  // before the capture: not kept
    d3d9_frame_capture_start();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff336699, 1, 0);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    quad(8, 4, 24, 20, 0xff808080);
    // A transformed strip through the identity matrices, untextured.
    device->SetTexture(0, nullptr);
    // Switched off again between the two draws, so each command must hold its own copy of the
    // states: blend is true for the quad and false for the strip.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    WorldVertex strip[4] = {{0.5f, 0.5f, 0.25f, 0xff00ff00}, {1, 0.5f, 0.25f, 0xff00ff00},
                            {0.5f, 1, 0.25f, 0xff00ff00}, {1, 1, 0.25f, 0xff00ff00}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(WorldVertex));
    // Drawing alone doesn't finish a capture; the Present that follows does.
    EXPECT_FALSE(d3d9_frame_capture_done());
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(d3d9_frame_capture_done());
    quad(0, 0, 8, 8, 0xffffffff);  // after the frame: not kept
    const D3D9CapturedFrame frame = d3d9_frame_capture_take();

    // The clear, the quad and the strip, in the order issued. The checks below index commands by
    // that order.
    ASSERT_EQ(frame.commands.size(), 3u);
    const D3D9CapturedCommand& clear = frame.commands[0];
    EXPECT_TRUE(clear.clear);
    EXPECT_EQ(clear.clear_mask, (GLbitfield)GL_COLOR_BUFFER_BIT);
    EXPECT_FLOAT_EQ(clear.clear_color[2], 0x99 / 255.0f);
    // Clear was called with no rectangles, which means the whole target and is kept as an empty
    // list.
    EXPECT_TRUE(clear.clear_rects.empty());
    EXPECT_EQ(clear.target.color, frame.back_buffer.color);

    // The fan of two triangles as six vertices, at the pixel centres Direct3D puts them.
    const D3D9CapturedCommand& quad_draw = frame.commands[1];
    EXPECT_FALSE(quad_draw.clear);
    EXPECT_EQ(quad_draw.mode, (GLenum)GL_TRIANGLES);
    EXPECT_EQ(quad_draw.first, 0u);
    ASSERT_EQ(quad_draw.count, 6u);
    // Transform feedback may start a triangle at another of its corners: found by position.
    const D3D9CapturedVertex* corner = nullptr;
    // Picks the vertex in the left and upper half; row 4 has a negative y here, so y grows
    // downwards in the kept positions. This singles out the top left corner as long as the quad's
    // other corners lie past the middle of the target. With no match corner stays null and the
    // assertion stops the case before it is read.
    for (uint32_t i = 0; i < 6; ++i)
        if (frame.vertices[i].position[0] > 0.5f / WIDTH * 2 - 1 && frame.vertices[i].position[0] < 0 &&
            frame.vertices[i].position[1] < 0)
            corner = &frame.vertices[i];
    ASSERT_NE(corner, nullptr);
    // Pixel 8 has its centre at 8.5, and a width of WIDTH pixels spans -1 to 1, hence 8.5 / WIDTH
    // * 2 - 1; likewise row 4 becomes 4.5.
    EXPECT_FLOAT_EQ(corner->position[0], 8.5f / WIDTH * 2 - 1);
    EXPECT_FLOAT_EQ(corner->position[1], 4.5f / HEIGHT * 2 - 1);
    EXPECT_FLOAT_EQ(corner->position[3], 1.0f);
    EXPECT_FLOAT_EQ(corner->diffuse[0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(corner->texcoord[0][0], 0.0f);
    EXPECT_FLOAT_EQ(corner->texcoord[0][1], 0.0f);
    EXPECT_TRUE(quad_draw.states.blend);
    EXPECT_EQ(quad_draw.states.blend_src_rgb, GL_ONE);
    EXPECT_EQ(quad_draw.states.blend_dst_rgb, GL_ONE);
    EXPECT_EQ(quad_draw.states.viewport[2], (GLint)WIDTH);
    EXPECT_EQ(quad_draw.pixel.stage_count, 1);
    EXPECT_EQ(quad_draw.pixel.stages[0].color_op, D3DTOP_MODULATE);
    ASSERT_EQ(quad_draw.sampler_count, 1);
    ASSERT_EQ(frame.textures.count(quad_draw.samplers[0].texture), 1u);
    const D3D9CapturedTexture& image = frame.textures.at(quad_draw.samplers[0].texture);
    ASSERT_EQ(image.levels.size(), 1u);
    // Kept as R, G, B, A bytes, not in the order of the D3DCOLOR: 0xffff0000 becomes 255, 0, 0,
    // 255 and 0x8000ff00 becomes 0, 255, 0, 128.
    EXPECT_EQ(image.levels[0], (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));

    // Two triangles of the strip; y turns over and the half-pixel shift is in the position.
    const D3D9CapturedCommand& strip_draw = frame.commands[2];
    // Both draws share one vertex array, so the strip starts after the six vertices of the quad.
    // Its own four corners are unrolled into two separate triangles, six vertices again.
    EXPECT_EQ(strip_draw.first, 6u);
    ASSERT_EQ(strip_draw.count, 6u);
    EXPECT_FALSE(strip_draw.states.blend);
    // World (0.5, 0.5) is the corner furthest left and up once y turned over.
    const D3D9CapturedVertex* near = &frame.vertices[6];
    // The smallest x - y finds the corner wherever it stands in its triangle. Leaving out the
    // shift common to all corners, world (0.5, 0.5) gives 0.5 + 0.5 = 1, (1, 0.5) and (0.5, 1)
    // give 1.5, and (1, 1) gives 2.
    for (uint32_t i = 6; i < 12; ++i)
        if (frame.vertices[i].position[0] - frame.vertices[i].position[1] < near->position[0] - near->position[1])
            near = &frame.vertices[i];
    // One pixel is 2 / WIDTH wide in clip space, so half a pixel is 1 / WIDTH.
    EXPECT_FLOAT_EQ(near->position[0], 0.5f + 1.0f / WIDTH);
    EXPECT_FLOAT_EQ(near->position[1], -0.5f + 1.0f / HEIGHT);
    // Direct3D's depth range of 0 to 1 is stretched to OpenGL's -1 to 1: 0.25 * 2 - 1 = -0.5.
    EXPECT_FLOAT_EQ(near->position[2], -0.5f);
    EXPECT_FLOAT_EQ(near->diffuse[1], 1.0f);

    // The back buffer as presented: the quad added the texel's red to the clear colour.
    ASSERT_EQ(frame.back_buffer.width, (int)WIDTH);
    ASSERT_EQ(frame.back_buffer_pixels.size(), (size_t)WIDTH * HEIGHT * 4);
    // Four bytes a pixel, row by row: this is column 10 of row 10, inside the quad and clear of
    // the strip.
    const uint8_t* at = &frame.back_buffer_pixels[(10 * WIDTH + 10) * 4];
    EXPECT_TRUE(near_color(DWORD(at[0]) << 16 | DWORD(at[1]) << 8 | at[2], pixel(10, 10)));
    // The red texel times the grey diffuse gives 0x80 of red; added to the clear colour, 0x33 +
    // 0x80 = 0xb3, while green and blue stay 0x66 and 0x99.
    EXPECT_TRUE(near_color(pixel(10, 10), 0xb36699));
    texture->Release();
}

// What a replay needs beyond the first case: depth and stencil clears and
// tests, two-sided stencil, culling, separate alpha blending with other
// equations, and every level of a mipmapped texture with its sampling.
TEST_F(FrameCapture, KeepsTheDepthStencilCullBlendAndMipLevelsOfADraw)
{
    flat_2d();
    // Three levels, one colour each: 4x4 red, 2x2 green, 1x1 blue, each alpha its own.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const DWORD level_colors[3] = {0x40ff0000, 0x8000ff00, 0xc00000ff};
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // The shift binds tighter than the comparison, so the sides are 4, 2 and 1. Rows are
        // stepped by Pitch, which may be larger than the row's own bytes.
        for (UINT y = 0; y < 4u >> level; ++y)
            for (UINT x = 0; x < 4u >> level; ++x)
                memcpy((BYTE*)locked.pBits + y * locked.Pitch + x * 4, &level_colors[level], 4);
        texture->UnlockRect(level);
    }
    d3d9_frame_capture_start();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff808080, 0.25f, 3);
    device->SetTexture(0, texture);
    const struct {
        D3DSAMPLERSTATETYPE state;
        DWORD value;
    } samplers[] = {{D3DSAMP_MINFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}, {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                    {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR}, {D3DSAMP_MAXMIPLEVEL, 1}};
    for (const auto& s : samplers)
        device->SetSamplerState(0, s.state, s.value);
    // SetSamplerState takes a DWORD, and for the mip bias Direct3D expects the bits of a float in
    // it, so the value is copied bit for bit; a cast would turn 0.5 into 0.
    const float lod_bias = 0.5f;
    DWORD lod_bias_bits;
    memcpy(&lod_bias_bits, &lod_bias, 4);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, lod_bias_bits);
    // Front and back get different functions and operations, and the colour and alpha blends
    // different factors and equations, so a value kept in the wrong slot fails the checks. The
    // reference and the two masks have no CCW form in Direct3D 9 and serve both faces. This case
    // compares the kept states, not the pixels drawn.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {
        {D3DRS_ZENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_GREATEREQUAL},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_STENCILENABLE, TRUE},
        {D3DRS_TWOSIDEDSTENCILMODE, TRUE},
        {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
        {D3DRS_STENCILREF, 3},
        {D3DRS_STENCILMASK, 0x0f},
        {D3DRS_STENCILWRITEMASK, 0xf0},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR},
        {D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_NOTEQUAL},
        {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_INVERT},
        {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_DECRSAT},
        {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_INCRSAT},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT},
        {D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX},
    };
    for (const auto& s : states)
        device->SetRenderState(s.state, s.value);
    // Counter-clockwise on screen, so that clockwise culling keeps it.
    ScreenVertex corners[4] = {{4, 4, 0.5f, 1, 0xffffffff, 0, 0},
                               {4, 20, 0.5f, 1, 0xffffffff, 0, 1},
                               {20, 20, 0.5f, 1, 0xffffffff, 1, 1},
                               {20, 4, 0.5f, 1, 0xffffffff, 1, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const D3D9CapturedFrame frame = d3d9_frame_capture_take();

    ASSERT_EQ(frame.commands.size(), 2u);
    const D3D9CapturedCommand& clear = frame.commands[0];
    EXPECT_EQ(clear.clear_mask, (GLbitfield)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_FLOAT_EQ(clear.clear_depth, 0.25f);
    EXPECT_EQ(clear.clear_stencil, 3);
    EXPECT_NE(clear.target.depth, 0u);
    EXPECT_TRUE(clear.target.stencil);

    const D3D9CapturedCommand& draw = frame.commands[1];
    ASSERT_FALSE(draw.clear);
    EXPECT_EQ(draw.count, 6u);
    EXPECT_EQ(draw.target.depth, clear.target.depth);
    const D3D9CapturedStates& s = draw.states;
    EXPECT_TRUE(s.depth_test);
    EXPECT_EQ(s.depth_func, GL_GEQUAL);
    EXPECT_FALSE(s.depth_write);
    EXPECT_TRUE(s.stencil_test);
    // In the order of got below: function, reference, read mask, write mask, then the operations
    // on stencil fail, depth fail and pass. The names mislead: D3DSTENCILOP_INCR wraps and so is
    // GL_INCR_WRAP, while the saturating INCRSAT and DECRSAT are plain GL_INCR and GL_DECR, which
    // clamp.
    const GLint front[7] = {GL_EQUAL, 3, 0x0f, 0xf0, GL_ZERO, GL_INCR_WRAP, GL_REPLACE};
    const GLint back[7] = {GL_NOTEQUAL, 3, 0x0f, 0xf0, GL_INVERT, GL_DECR, GL_INCR};
    for (int face = 0; face < 2; ++face) {
        const GLint* want = face == 0 ? front : back;
        const GLint got[7] = {s.stencil_func[face], s.stencil_ref[face],   s.stencil_mask[face], s.stencil_write[face],
                              s.stencil_fail[face], s.stencil_zfail[face], s.stencil_pass[face]};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], want[i]) << (face == 0 ? "front" : "back") << " stencil value " << i;
    }
    EXPECT_TRUE(s.cull);
    // Clockwise triangles count as front faces here, so D3DCULL_CW culls GL_FRONT. The stencil
    // arrays above follow the same rule: index 0 holds the plain states, index 1 the CCW ones.
    EXPECT_EQ(s.cull_face, GL_FRONT);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blend_src_rgb, GL_SRC_ALPHA);
    EXPECT_EQ(s.blend_dst_rgb, GL_ONE);
    EXPECT_EQ(s.blend_src_alpha, GL_ZERO);
    EXPECT_EQ(s.blend_dst_alpha, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(s.blend_equation_rgb, GL_FUNC_REVERSE_SUBTRACT);
    EXPECT_EQ(s.blend_equation_alpha, GL_MAX);

    ASSERT_EQ(draw.sampler_count, 1);
    const D3D9CapturedSampler& sampler = draw.samplers[0];
    // OpenGL has one minifying filter for what Direct3D sets in two: linear MINFILTER and linear
    // MIPFILTER together make GL_LINEAR_MIPMAP_LINEAR.
    EXPECT_EQ(sampler.min_filter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(sampler.mag_filter, GL_NEAREST);
    EXPECT_EQ(sampler.wrap_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(sampler.wrap_t, GL_MIRRORED_REPEAT);
    // D3DSAMP_MAXMIPLEVEL names the most detailed level that may be used, so it becomes the lower
    // bound of the level of detail. It limits the sampling alone: level 0 is still among the kept
    // images below.
    EXPECT_FLOAT_EQ(sampler.min_lod, 1.0f);
    EXPECT_FLOAT_EQ(sampler.lod_bias, lod_bias);
    ASSERT_EQ(frame.textures.count(sampler.texture), 1u);
    const D3D9CapturedTexture& image = frame.textures.at(sampler.texture);
    // The index of the last level, not the number of levels.
    EXPECT_EQ(image.max_level, 2);
    ASSERT_EQ(image.levels.size(), 3u);
    for (int level = 0; level < 3; ++level) {
        const int side = 4 >> level;
        EXPECT_EQ(image.widths[level], side);
        EXPECT_EQ(image.heights[level], side);
        const DWORD c = level_colors[level];
        // Turns the ARGB value into R, G, B, A bytes: 0x40ff0000 becomes ff, 00, 00, 40. Repeated
        // for every texel, the levels hold 16, 4 and 1 of them, with no padding between rows.
        const std::vector<uint8_t> texel = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
        std::vector<uint8_t> want;
        for (int i = 0; i < side * side; ++i)
            want.insert(want.end(), texel.begin(), texel.end());
        EXPECT_EQ(image.levels[level], want) << "level " << level;
    }
    texture->Release();
}

// The same kind of clear, draw and Present as above, but with no start before them: the Present
// must not finish a capture, and taking a frame anyway gives one without commands. The cases above
// take the frames they capture, so none is left waiting for this one.
TEST_F(FrameCapture, KeepsNothingUnlessStarted)
{
    flat_2d();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    quad(0, 0, 8, 8, 0xffffffff);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(d3d9_frame_capture_done());
    EXPECT_TRUE(d3d9_frame_capture_take().commands.empty());
}

}  // namespace
