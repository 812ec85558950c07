// Projection matrices, the light table's search and View2D's mapping, without
// a device.
#include "engine/renderer.h"
#include "engine/renderer_transforms.h"
#include "engine/view_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(RendererTransformMath, OffCenterProjection)
{
    Mat4 m;
    matrix_projection_off_center(m, 0.0f, 640.0f, 480.0f, 0.0f, 0.1f, 5.0f, 2.5f);
    const float expected[16] = {5.0f / 640.0f, 0, 0, 0,
                                0, -5.0f / 480.0f, 0, 0,
                                0, 0, 2.5f / 4.9f, 1,
                                -2.5f, 2.5f, -0.25f / 4.9f, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << "element " << i;

    // A point at depth s on the rectangle's corners lands on the clip corners.
    float x = 640.0f, y = 480.0f, z = 2.5f;
    float cx = x * m.m[0] + z * m.m[8] + m.m[12];
    float cy = y * m.m[5] + z * m.m[9] + m.m[13];
    float w = z * m.m[11];
    EXPECT_NEAR(cx / w, 1.0f, 1e-5f);
    EXPECT_NEAR(cy / w, -1.0f, 1e-5f);
}

TEST(RendererTransformMath, NearestLightPrefersLowerSlotAndIgnoresOthers)
{
    auto r = std::make_unique<Renderer>();
    EXPECT_EQ(r->nearest_light(0, 0, 0), -1);
    r->set_point_light(5, 2, 0, 0, 1, 1, 1, 0, 10);
    r->set_point_light(3, 0, 2, 0, 1, 1, 1, 0, 10);
    r->set_point_light(9, 0, 0, 1, 1, 1, 1, 0, 10);
    r->set_point_light(64, 0, 0, 0, 1, 1, 1, 0, 10);
    r->enable_light(5);
    r->enable_light(3);
    r->enable_light(64);
    EXPECT_EQ(r->nearest_light(0, 0, 0), 3);          // tie at 2: the lower slot
    EXPECT_EQ(r->nearest_other_light(3, 0, 0, 0), 5);
    EXPECT_EQ(r->nearest_other_light(5, 0, 0, 0), 3);
    r->enable_light(9);
    EXPECT_EQ(r->nearest_light(0, 0, 0), 9);
    r->disable_light(9);
    EXPECT_EQ(r->nearest_light(0, 0, 0), 3);          // disabled lights are ignored
    r->disable_light(3);
    r->disable_light(5);
    EXPECT_EQ(r->nearest_light(0, 0, 0), -1);         // slot 64 is never returned
}

TEST(RendererTransformMath, DisableLightRestoresDefinedColour)
{
    auto r = std::make_unique<Renderer>();
    r->set_directional_light(2, 0, 0, 2, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(r->light_used[2], 1);
    EXPECT_FLOAT_EQ(r->lights[2].position[2], 1.0f);   // normalised
    r->enable_light(2);
    r->lights[2].diffuse[0] = 0.9f;
    r->disable_light(2);
    EXPECT_FLOAT_EQ(r->lights[2].diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(r->lights[2].diffuse[3], 1.0f);
    EXPECT_EQ(r->lights[2].enabled, 0);
}

TEST(RendererTransformMath, View2DMapsVirtualUnitsToTarget)
{
    auto r = std::make_unique<Renderer>();
    View2D view;
    view.renderer = r.get();
    view.set_virtual_size(640.0f, 480.0f);
    EXPECT_FLOAT_EQ(view.scale_x, 1.6f);
    EXPECT_FLOAT_EQ(view.scale_y, 1.6f);
    view.set_origin(100.0f, 50.0f);
    float x = 110.0f, y = 60.0f;
    view.to_screen(x, y);
    EXPECT_FLOAT_EQ(x, 16.0f);
    EXPECT_FLOAT_EQ(y, 16.0f);
    view.to_virtual(x, y);
    EXPECT_FLOAT_EQ(x, 110.0f);
    EXPECT_FLOAT_EQ(y, 60.0f);

    EXPECT_FLOAT_EQ(view.height_factor(), 1.0f);
    view.perspective = 1;
    view.tilt = 30.0f;
    EXPECT_NEAR(view.height_factor(), 1.0722f, 1e-4f);
}

TEST(RendererTransformMath, View2DTiltPivotsAboutPreviousOrigin)
{
    auto r = std::make_unique<Renderer>();
    View2D view;
    view.renderer = r.get();
    view.perspective = 1;
    view.tilt = 30.0f;
    view.set_virtual_size(640.0f, 480.0f);
    view.set_origin(0.0f, 0.0f);
    view.set_origin(0.0f, 1000.0f);
    // The base view now pivots about (320, 240, 2.5), the centre of the
    // origin given in the first call: that point stays fixed.
    Vec3 centre, moved;
    centre.set(320.0f, 240.0f, 2.5f);
    transform_point(moved, centre, r->base_view);
    EXPECT_NEAR(moved.x, 320.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 240.0f, 1e-3f);
    EXPECT_NEAR(moved.z, 2.5f, 1e-3f);
    Vec3 new_centre;
    new_centre.set(320.0f, 1240.0f, 2.5f);
    transform_point(moved, new_centre, r->base_view);
    EXPECT_GT(std::fabs(moved.z - 2.5f), 100.0f);
}
