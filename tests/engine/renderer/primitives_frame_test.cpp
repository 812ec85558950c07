// One frame of the renderer's immediate primitives, compiled into a test
// program of each renderer form: a screen quad, a 3D quad, a triangle and a
// 3D and a 2D line give the one pixel table below in both.
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/engine/renderer/device_fixture.h"

#include "engine/mesh/object3d.h"

namespace {

using PrimitivesFrame = DeviceFixture;

ObjectVertex at(float x, float y)
{
    ObjectVertex v;
    v.position = {x, y, 0.5f};
    return v;
}

TEST_F(PrimitivesFrame, EveryPrimitiveGivesTheSharedPixelTable)
{
    make_device(640, 480);
    ASSERT_TRUE(r->begin_frame());
    r->clear();
    // Positions are clip coordinates: identity transforms, no lighting.
    D3DMATRIX identity = {};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    r->device->SetTransform(D3DTS_WORLD, &identity);
    r->device->SetTransform(D3DTS_VIEW, &identity);
    r->device->SetTransform(D3DTS_PROJECTION, &identity);
    r->device->SetRenderState(D3DRS_LIGHTING, FALSE);
    r->device->SetRenderState(D3DRS_ZENABLE, FALSE);
    r->device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    r->device->SetTexture(0, nullptr);

    r->draw_quad_2d(20, 20, 40, 40, 0, 0, 1, 1, 1, 0, 0);  // red, pixels 20..59
    const ObjectVertex quad[4] = {at(0, 0.5f), at(0.25f, 0.5f), at(0.25f, 0), at(0, 0)};
    r->draw_quad(&quad[0], &quad[1], &quad[2], &quad[3], 0, 1, 0, 1);  // green, x 320..399, y 120..239
    ObjectVertex corners[3] = {at(-0.75f, -0.25f), at(-0.25f, -0.25f), at(-0.75f, -0.75f)};
    ObjectFace face;
    for (int k = 0; k < 3; ++k)
        face.corner[k] = &corners[k];
    face.colour = {0, 0, 1, 1};
    r->draw_triangle(&face);  // blue, (80, 300), (240, 300), (80, 420)
    r->draw_line_3d(0.5f, -0.5f, 0.5f, 0.9f, -0.5f, 0.5f, 1, 1, 1, 1, 1, 1);  // white, row 360
    r->draw_line_2d(480, 60, 600, 60, 1, 1, 0);                               // yellow, row 60
    r->flush_2d();
    const std::vector<uint8_t> rgb = read_back_buffer(*r);
    r->end_frame();
    ASSERT_FALSE(rgb.empty());
    // A 16-bit back buffer: full red and blue read 248, full green 252.
    expect_pixels(rgb, 640, {
        {20, 20, 248, 0, 0},    {59, 59, 248, 0, 0},   {60, 40, 0, 0, 0},      {19, 40, 0, 0, 0},
        {320, 120, 0, 252, 0},  {399, 239, 0, 252, 0}, {400, 180, 0, 0, 0},    {360, 240, 0, 0, 0},
        {81, 301, 0, 0, 248},   {100, 320, 0, 0, 248}, {220, 400, 0, 0, 0},    {79, 350, 0, 0, 0},
        {500, 360, 248, 252, 248}, {500, 358, 0, 0, 0}, {500, 362, 0, 0, 0},  {620, 360, 0, 0, 0},
        {500, 60, 248, 252, 0}, {500, 58, 0, 0, 0},    {500, 62, 0, 0, 0},     {620, 60, 0, 0, 0},
    });
    r->present();
}

} // namespace
