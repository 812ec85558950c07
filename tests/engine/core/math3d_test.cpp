#include "engine/core/math3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float EPS = 1e-5f;

void expect_vec(const Vec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, EPS);
    EXPECT_NEAR(v.y, y, EPS);
    EXPECT_NEAR(v.z, z, EPS);
}

Vec3 apply(const Mat4& m, float x, float y, float z)
{
    Vec3 out;
    return transform_point(out, Vec3{x, y, z}, m);
}

Mat4 sample(float base)
{
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = base + float(i * i % 7) - 0.5f * float(i);
    return m;
}

TEST(Math3dTest, VectorOperations)
{
    Vec3 a{1, 2, 3}, b{4, -5, 6};
    expect_vec(a.add(b), 5, -3, 9);
    expect_vec(a.sub(b), -3, 7, -3);
    expect_vec(a.cross(b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
    EXPECT_FLOAT_EQ(a.dot(4, -5, 6), 4 - 10 + 18);
    Vec3 s;
    s.set_scaled(2, a);
    expect_vec(s, 2, 4, 6);
    Vec3 n{3, 0, 4};
    n.normalize();
    expect_vec(n, 0.6f, 0, 0.8f);
    Vec3 zero;
    zero.normalize();
    expect_vec(zero, 0, 0, 0);
    Vec4 plane;
    plane.set(0, 1, 0, -2);
    EXPECT_FLOAT_EQ(plane.plane_distance(5, 3, 7), 1);
    Vec4 colour;
    colour.set_rgb(0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
    Quat q{2, 0, 0, 0};
    q.normalize();
    EXPECT_FLOAT_EQ(q.w, 1.0f);
}

TEST(Math3dTest, MultiplyMayWriteIntoEitherOperand)
{
    Mat4 a = sample(1), b = sample(-2), expected;
    matrix_multiply(expected, a, b);
    Mat4 into_a = a, into_b = b;
    matrix_multiply(into_a, into_a, b);
    matrix_multiply(into_b, a, into_b);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(into_a.m[i], expected.m[i]);
        EXPECT_FLOAT_EQ(into_b.m[i], expected.m[i]);
    }
    // Element (r, c) is the row-by-column sum.
    float e12 = 0;
    for (int k = 0; k < 4; ++k) e12 += a.m[4 + k] * b.m[4 * k + 2];
    EXPECT_NEAR(expected.m[6], e12, 1e-4f);
}

TEST(Math3dTest, BuildersPostMultiply)
{
    Mat4 m;
    m.rotate_degrees(0, 0, 90);
    EXPECT_NEAR(m.m[0], 0, EPS);
    EXPECT_NEAR(m.m[1], -1, EPS);
    EXPECT_NEAR(m.m[4], 1, EPS);
    EXPECT_NEAR(m.m[5], 0, EPS);
    expect_vec(apply(m, 1, 0, 0), 0, -1, 0);

    // Scale, then translate: the translation acts after the scale.
    Mat4 t;
    t.scale(2, 3, 4);
    t.translate(10, 20, 30);
    expect_vec(apply(t, 1, 1, 1), 12, 23, 34);

    // The rotation equals Rx Ry Rz written for column vectors, read row by row.
    Mat4 r;
    r.rotate_radians(0.3f, -0.7f, 1.1f);
    float sx = std::sin(0.3f), cx = std::cos(0.3f), sy = std::sin(-0.7f), cy = std::cos(-0.7f);
    float sz = std::sin(1.1f), cz = std::cos(1.1f);
    EXPECT_NEAR(r.m[2], sy, EPS);
    EXPECT_NEAR(r.m[6], -sx * cy, EPS);
    EXPECT_NEAR(r.m[9], cx * sy * sz + sx * cz, EPS);
    EXPECT_NEAR(r.m[15], 1, EPS);

    // transform_point ignores the fourth column.
    Mat4 w;
    w.m[3] = 5;
    w.m[15] = 9;
    expect_vec(apply(w, 1, 2, 3), 1, 2, 3);
}

TEST(Math3dTest, FramesFromDirections)
{
    Vec3 p;
    p.set_perpendicular(Vec3{0, 1, 0}, 0);  // too close to the axis: the reference swaps
    expect_vec(p, 0, 0, -1);
    Vec3 d{1, 2, 3};
    for (int which = 0; which < 2; ++which) {
        p.set_perpendicular(d, which);
        EXPECT_NEAR(p.length(), 1, EPS);
        EXPECT_NEAR(p.dot(1, 2, 3), 0, EPS);
    }

    set_reference_axis(0, -1, 0);
    Mat4 f;
    f.apply_frame(0, 0, 0, 0, -1, 0);
    EXPECT_NEAR(f.m[0], 0, EPS);
    EXPECT_NEAR(f.m[1], 0, EPS);
    EXPECT_NEAR(f.m[2], -1, EPS);

    Mat4 g;
    g.apply_frame(5, 6, 7, 0, 0, 2);
    expect_vec(apply(g, 0, 0, 1), 5, 6, 8);  // (0, 0, 1) lands on position + d
}

TEST(Math3dTest, LookTurnsNinetyDegreesAfterTheBasis)
{
    set_reference_axis(0, -1, 0);
    Mat4 view;
    view.set_look(1, 2, 3, 0, 0, 1, 0);
    // A point one unit ahead lies on the view axis at depth 1.
    expect_vec(apply(view, 1, 2, 4), 0, 0, 1);
    // For this direction u = (0, -1, 0) and w = (1, 0, 0): a point one unit along +x goes to (0, 1)
    // by the basis, and the 90 degree turn that follows even with roll 0 takes it to (1, 0).
    expect_vec(apply(view, 2, 2, 3), 1, 0, 0);
}

TEST(Math3dTest, PlanarShadowProjectsOntoThePlane)
{
    Mat4 s;
    s.set_planar_shadow(0, 10, 0, 1, 0, 1, 0, 0);  // point light above the plane y = 0
    float p[4] = {2, 5, 1, 1};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) out[c] += p[k] * s.m[4 * k + c];
    EXPECT_NEAR(out[1] / out[3], 0, EPS);
    EXPECT_NEAR(out[0] / out[3], 4, EPS);  // the ray from (0,10,0) through (2,5,1) meets y=0 at x=4
}

}  // namespace
