#include "platform/d3d9/d3d9_frame_capture.h"

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

// One vertex in world space: XYZ | DIFFUSE.
struct WorldVertex {
    float x, y, z;
    D3DCOLOR color;
};

// Programs linked by this device can hand out their vertex outputs.
class FrameCapture : public DeviceFixture {
protected:
    void SetUp() override
    {
        d3d9_frame_capture_arm(true);
        DeviceFixture::SetUp();
    }
    void TearDown() override
    {
        d3d9_frame_capture_take();
        d3d9_frame_capture_arm(false);
        DeviceFixture::TearDown();
    }
};

TEST_F(FrameCapture, KeepsTheClearsDrawsTexturesAndBackBufferOfOneFrame)
{
    flat_2d();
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
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    WorldVertex strip[4] = {{0.5f, 0.5f, 0.25f, 0xff00ff00}, {1, 0.5f, 0.25f, 0xff00ff00},
                            {0.5f, 1, 0.25f, 0xff00ff00}, {1, 1, 0.25f, 0xff00ff00}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(WorldVertex));
    EXPECT_FALSE(d3d9_frame_capture_done());
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(d3d9_frame_capture_done());
    quad(0, 0, 8, 8, 0xffffffff);  // after the frame: not kept
    const D3D9CapturedFrame frame = d3d9_frame_capture_take();

    ASSERT_EQ(frame.commands.size(), 3u);
    const D3D9CapturedCommand& clear = frame.commands[0];
    EXPECT_TRUE(clear.clear);
    EXPECT_EQ(clear.clear_mask, (GLbitfield)GL_COLOR_BUFFER_BIT);
    EXPECT_FLOAT_EQ(clear.clear_color[2], 0x99 / 255.0f);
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
    for (uint32_t i = 0; i < 6; ++i)
        if (frame.vertices[i].position[0] > 0.5f / WIDTH * 2 - 1 && frame.vertices[i].position[0] < 0 &&
            frame.vertices[i].position[1] < 0)
            corner = &frame.vertices[i];
    ASSERT_NE(corner, nullptr);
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
    EXPECT_EQ(image.levels[0], (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));

    // Two triangles of the strip; y turns over and the half-pixel shift is in the position.
    const D3D9CapturedCommand& strip_draw = frame.commands[2];
    EXPECT_EQ(strip_draw.first, 6u);
    ASSERT_EQ(strip_draw.count, 6u);
    EXPECT_FALSE(strip_draw.states.blend);
    // World (0.5, 0.5) is the corner furthest left and up once y turned over.
    const D3D9CapturedVertex* near = &frame.vertices[6];
    for (uint32_t i = 6; i < 12; ++i)
        if (frame.vertices[i].position[0] - frame.vertices[i].position[1] < near->position[0] - near->position[1])
            near = &frame.vertices[i];
    EXPECT_FLOAT_EQ(near->position[0], 0.5f + 1.0f / WIDTH);
    EXPECT_FLOAT_EQ(near->position[1], -0.5f + 1.0f / HEIGHT);
    EXPECT_FLOAT_EQ(near->position[2], -0.5f);
    EXPECT_FLOAT_EQ(near->diffuse[1], 1.0f);

    // The back buffer as presented: the quad added the texel's red to the clear colour.
    ASSERT_EQ(frame.back_buffer.width, (int)WIDTH);
    ASSERT_EQ(frame.back_buffer_pixels.size(), (size_t)WIDTH * HEIGHT * 4);
    const uint8_t* at = &frame.back_buffer_pixels[(10 * WIDTH + 10) * 4];
    EXPECT_TRUE(near_color(DWORD(at[0]) << 16 | DWORD(at[1]) << 8 | at[2], pixel(10, 10)));
    EXPECT_TRUE(near_color(pixel(10, 10), 0xb36699));
    texture->Release();
}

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
