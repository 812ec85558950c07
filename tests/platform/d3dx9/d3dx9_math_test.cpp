#include "platform/d3dx9/d3dx9_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

D3DXMATRIX make(std::initializer_list<float> v)
{
    D3DXMATRIX m{};
    int i = 0;
    for (float f : v) {
        m.m[i / 4][i % 4] = f;
        ++i;
    }
    return m;
}

void expect_near(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i << "," << j;
    }
}

const D3DXMATRIX IDENTITY = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

TEST(D3dx9Math, PerspectiveFovLhMapsNearToZeroAndFarToOne)
{
    D3DXMATRIX p;
    ASSERT_EQ(D3DXMatrixPerspectiveFovLH(&p, 1.5707964f, 2.0f, 1.0f, 101.0f), &p);
    const float q = 101.0f / 100.0f;
    expect_near(p, make({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0}), 1e-6f);
    // A point on the near plane lands at depth 0, one on the far plane at depth 1.
    for (float z : {1.0f, 101.0f}) {
        const float zc = z * p.m[2][2] + p.m[3][2];
        const float wc = z * p.m[2][3];
        EXPECT_NEAR(zc / wc, z == 1.0f ? 0.0f : 1.0f, 1e-6f);
    }
}

TEST(D3dx9Math, MultiplyIsRowMajorAndMayAlias)
{
    const D3DXMATRIX a = make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const D3DXMATRIX t = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, &a, &t);
    // Row i of a x t: (a[i][0] + 10 a[i][3], a[i][1] + 20 a[i][3], a[i][2] + 30 a[i][3], a[i][3]).
    expect_near(out, make({41, 82, 123, 4, 85, 166, 247, 8, 129, 250, 371, 12, 173, 334, 495, 16}), 0.0f);
    D3DXMATRIX alias = a;
    D3DXMatrixMultiply(&alias, &alias, &t);
    expect_near(alias, out, 0.0f);
    alias = t;
    D3DXMatrixMultiply(&alias, &a, &alias);
    expect_near(alias, out, 0.0f);
}

TEST(D3dx9Math, InverseTimesMatrixIsIdentity)
{
    const D3DXMATRIX cases[] = {
        IDENTITY,
        make({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 3, -2, 7, 1}),                 // scale + translation
        make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}),                      // rotation about z
        make({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}),                       // needs a row swap
        make({4, 7, 2, 3, 0, 5, 1, 1, 6, 2, 8, 4, 1, 1, 1, 9}),                       // dense
    };
    for (const D3DXMATRIX& m : cases) {
        D3DXMATRIX inv;
        float det = 0.0f;
        ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
        EXPECT_NE(det, 0.0f);
        D3DXMATRIX prod;
        D3DXMatrixMultiply(&prod, &m, &inv);
        expect_near(prod, IDENTITY, 1e-5f);
        D3DXMatrixMultiply(&prod, &inv, &m);
        expect_near(prod, IDENTITY, 1e-5f);
    }
    // The camera position is the translation row of the inverse view.
    const D3DXMATRIX view = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, -4, -5, 1});
    D3DXMATRIX inv;
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &view), nullptr);
    EXPECT_FLOAT_EQ(inv._41, 3.0f);
    EXPECT_FLOAT_EQ(inv._42, 4.0f);
    EXPECT_FLOAT_EQ(inv._43, 5.0f);
    // The determinant of a pure scale is the product of its factors.
    float det = 0.0f;
    const D3DXMATRIX s = make({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &s), nullptr);
    EXPECT_FLOAT_EQ(det, 24.0f);
}

TEST(D3dx9Math, SingularInverseReturnsNullAndLeavesOutput)
{
    const D3DXMATRIX cases[] = {
        make({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        make({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}),                   // two proportional rows
        make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),                   // flattened axis
        make({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}),                   // rank 2 upper block
    };
    for (const D3DXMATRIX& m : cases) {
        D3DXMATRIX out = make({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &m), nullptr);
        EXPECT_EQ(out._11, 7.0f);
        EXPECT_EQ(out._44, 7.0f);
    }
}

} // namespace
