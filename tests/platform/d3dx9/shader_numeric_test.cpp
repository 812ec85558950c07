// Translated shaders run on GL over known inputs; outputs read back as floats.
#include "platform/d3dx9/shader_ps14.h"
#include "platform/d3dx9/shader_vs11.h"
#include "tests/platform/d3dx9/gl_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float INF = std::numeric_limits<float>::infinity();

class ShaderNumeric : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        s_ready = gl_harness_open(&why);
        if (!s_ready)
            s_why = why;
    }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "no GL 3.3 context: " << s_why;
    }
    static bool s_ready;
    static std::string s_why;
};
bool ShaderNumeric::s_ready = false;
std::string ShaderNumeric::s_why;

void expect_vec(const Vec4f& got, const Vec4f& want, const std::string& what)
{
    for (int i = 0; i < 4; ++i) {
        if (std::isinf(want.v[i]))
            EXPECT_EQ(got.v[i], want.v[i]) << what << " component " << i;
        else
            EXPECT_NEAR(got.v[i], want.v[i], 1e-4f * std::fmax(1.0f, std::fabs(want.v[i])))
                << what << " component " << i;
    }
}

VertexOutputs run_vs(const std::string& code, Vec4f v0, Vec4f v1, const Vec4f* constants, int count)
{
    const std::string text = "vs.1.1\ndcl_position v0\ndcl_texcoord0 v1\nmov oPos, v0\n" + code;
    AsmProgram prog;
    std::string error;
    VertexShaderGlsl vs;
    EXPECT_TRUE(asm_parse(text.data(), text.size(), 1, &prog, &error) && vs11_translate(prog, &vs, &error))
        << error;
    std::vector<std::vector<Vec4f>> inputs = {{v0}, {v1}};
    std::vector<VertexOutputs> out = gl_run_vertex(vs.body, inputs, constants, count, &error);
    EXPECT_EQ(out.size(), 1u) << error;
    return out.empty() ? VertexOutputs{} : out[0];
}

// c0..c3: the columns of M = rows (2,0,0,0) (0,3,0,0) (0,0,4,0) (10,20,30,1); c4..c7 small markers.
const Vec4f CONSTANTS[8] = {{{2, 0, 0, 10}}, {{0, 3, 0, 20}}, {{0, 0, 4, 30}}, {{0, 0, 0, 1}},
                            {{4, 4, 4, 4}},  {{5, 5, 5, 5}},  {{6, 6, 6, 6}},  {{7, 7, 7, 7}}};

TEST_F(ShaderNumeric, VertexInstructionSemantics)
{
    struct Case {
        const char* code; // writes oT0
        Vec4f v1;
        Vec4f expected;
    };
    const Case cases[] = {
        {"rsq oT0, v1.x", {{0, 0, 0, 0}}, {{INF, INF, INF, INF}}},
        {"rsq oT0, v1.x", {{-4, 0, 0, 0}}, {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"rsq oT0, v1.x", {{1, 0, 0, 0}}, {{1, 1, 1, 1}}},
        {"rsq oT0, v1", {{9, 0, 0, 16}}, {{0.25f, 0.25f, 0.25f, 0.25f}}}, // no swizzle: w
        {"rcp oT0, v1.y", {{0, 0, 0, 0}}, {{INF, INF, INF, INF}}},
        {"rcp oT0, v1.y", {{0, 1, 0, 0}}, {{1, 1, 1, 1}}},
        {"rcp oT0, v1.y", {{0, -4, 0, 0}}, {{-0.25f, -0.25f, -0.25f, -0.25f}}},
        {"log oT0, v1.x", {{-8, 0, 0, 0}}, {{3, 3, 3, 3}}},
        {"log oT0, v1.x", {{0, 0, 0, 0}}, {{-INF, -INF, -INF, -INF}}},
        {"exp oT0, v1.z", {{0, 0, 3, 0}}, {{8, 8, 8, 8}}},
        {"exp oT0, v1.z", {{0, 0, -1, 0}}, {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"expp oT0, v1.x", {{2.75f, 0, 0, 0}}, {{4, 0.75f, 6.7271713f, 1}}},
        {"expp oT0, v1.x", {{-1.25f, 0, 0, 0}}, {{0.25f, 0.75f, 0.42044820f, 1}}},
        {"lit oT0, v1", {{0.5f, 0.25f, 0, 2}}, {{1, 0.5f, 0.0625f, 1}}},
        {"lit oT0, v1", {{-1, 0.5f, 0, 2}}, {{1, 0, 0, 1}}},
        {"lit oT0, v1", {{0.5f, -0.5f, 0, 2}}, {{1, 0.5f, 0, 1}}},
        {"sge oT0, v1, c4", {{4, 3, 5, -4}}, {{1, 0, 1, 0}}},
        {"slt oT0, v1, c4", {{4, 3, 5, -4}}, {{0, 1, 0, 1}}},
        {"min oT0, v1, c4", {{4, 3, 5, -4}}, {{4, 3, 4, -4}}},
        {"max oT0, v1, -v1", {{4, -3, 0, -4}}, {{4, 3, 0, 4}}},
        {"dp3 oT0, v1, c4", {{1, 2, 3, 100}}, {{24, 24, 24, 24}}},
        {"dp4 oT0, v1, c4", {{1, 2, 3, 1}}, {{28, 28, 28, 28}}},
        {"mad oT0, v1, c4, -c5", {{1, 2, 3, 4}}, {{-1, 3, 7, 11}}},
        {"dst oT0, v1, c5", {{9, 2, 3, 4}}, {{1, 10, 3, 5}}},
        {"frc oT0.xy, v1", {{2.25f, -0.75f, 0, 0}}, {{0.25f, 0.25f, 0, 0}}},
        {"mov oT0, v1.wzyx", {{1, 2, 3, 4}}, {{4, 3, 2, 1}}},
        {"mov oT0.yw, -v1.x", {{1, 2, 3, 4}}, {{0, -1, 0, -1}}},
        {"mov oT0, v1.zxyw\nmul oT0.xyz, oT0, c4", {{1, 2, 3, 4}}, {{12, 4, 8, 4}}},
        // Row vector times M through the column registers.
        {"m4x4 oT0, v1, c0", {{1, 1, 1, 1}}, {{12, 23, 34, 1}}},
        {"m3x3 oT0, v1, c0", {{1, 1, 1, 9}}, {{2, 3, 4, 0}}},
        {"mov oT0, c5\nm3x3 oT0, v1, c0", {{1, 2, 3, 9}}, {{2, 6, 12, 5}}},
        // Relative addressing rounds to nearest; reads outside c0..c95 give 0.
        {"mov a0.x, v1.x\nmov oT0, c[a0.x + 1]", {{2.6f, 0, 0, 0}}, {{4, 4, 4, 4}}},
        {"mov a0.x, v1.x\nmov oT0, c[a0.x + 1]", {{2.4f, 0, 0, 0}}, {{0, 0, 0, 1}}},
        {"mov a0.x, v1.x\nmov oT0, c[a0.x + 5]", {{-0.6f, 0, 0, 0}}, {{4, 4, 4, 4}}},
        {"mov a0.x, v1.x\nmov oT0, c[a0.x + 1]", {{100, 0, 0, 0}}, {{0, 0, 0, 0}}},
        {"mov a0.x, v1.x\nmov oT0, c[a0.x + 1]", {{-2, 0, 0, 0}}, {{0, 0, 0, 0}}},
        // Output registers read back, as the compiled 3D text does.
        {"mov oT0.x, c4.x\nmul r3.x, v1.x, c5.x\nadd oT0.x, oT0.x, r3.x", {{2, 0, 0, 0}}, {{14, 0, 0, 0}}},
        // Output texture coordinates are not clamped.
        {"mov oT0, v1", {{-0.5f, 1.5f, 7, -3}}, {{-0.5f, 1.5f, 7, -3}}},
        {"def c20, 1.5, -2, 0.25, 1\nmov oT0, c20", {{0, 0, 0, 0}}, {{1.5f, -2, 0.25f, 1}}},
    };
    for (const Case& c : cases) {
        const VertexOutputs out = run_vs(c.code, {{0, 0, 0, 1}}, c.v1, CONSTANTS, 8);
        expect_vec(out.t[0], c.expected, c.code);
    }
}

TEST_F(ShaderNumeric, VertexColoursAreClampedAndUnwrittenOutputsAreZero)
{
    const VertexOutputs out =
        run_vs("mov oD0, v1\nmul oD1, v1, c4\nmov oT1, -v1", {{0.5f, -1, 0, 1}}, {{-0.5f, 1.5f, 0.25f, 2}}, CONSTANTS,
               8);
    expect_vec(out.d0, {{0, 1, 0.25f, 1}}, "oD0");
    expect_vec(out.d1, {{0, 1, 1, 1}}, "oD1");
    expect_vec(out.t[1], {{0.5f, -1.5f, -0.25f, -2}}, "oT1");
    expect_vec(out.t[2], {{0, 0, 0, 0}}, "oT2");
    expect_vec(out.pos, {{0.5f, -1, 0, 1}}, "oPos");
}

std::string pixel_run(const std::string& code, const PixelInputs& in, Vec4f* out)
{
    const std::string text = "ps.1.4\n" + code;
    AsmProgram prog;
    std::string error, body;
    if (!asm_parse(text.data(), text.size(), 1, &prog, &error) || !ps14_translate(prog, &body, &error))
        return error;
    if (!gl_run_pixel(body, in, out, &error))
        return error.empty() ? "GL error" : error;
    return "";
}

TEST_F(ShaderNumeric, PixelInstructionsAndModifiers)
{
    PixelInputs in;
    in.d[0] = {{0.25f, 0.5f, 0.75f, 1}};
    in.d[1] = {{0.5f, 0.5f, 0.5f, 0.5f}};
    in.t[0] = {{0.25f, 0.25f, 0, 1}};  // top-left texel
    in.t[1] = {{0.75f, 0.75f, 0.5f, 1}}; // bottom-right texel
    in.constants[0] = {{0.5f, 0.25f, 0.125f, 1}};
    in.constants[1] = {{0.8f, 0.6f, 0.4f, 0.2f}};
    for (int s = 0; s < 6; ++s) {
        for (int texel = 0; texel < 4; ++texel)
            in.textures[s][texel] = {{0.1f * s, 0.25f * texel, 0.5f, 1}};
    }
    // Stage 3, bottom-right texel: coordinates for a dependent read.
    in.textures[3][3] = {{0.75f, 0.25f, 0, 1}};

    struct Case {
        const char* code;
        Vec4f expected;
    };
    const Case cases[] = {
        {"texld r0, t0", {{0, 0, 0.5f, 1}}},
        {"texld r2, t1\nmov r0, r2", {{0.2f, 0.75f, 0.5f, 1}}}, // register 2 samples stage 2
        {"texcrd r0.rgb, t1\nmov r0.a, c0", {{0.75f, 0.75f, 0.5f, 1}}},
        {"texld r3, t1\nphase\ntexld r4, r3\nmov r0, r4", {{0.4f, 0.25f, 0.5f, 1}}}, // dependent read, top-right
        {"texcrd r1, t0\nphase\ntexld r5, r1\nmov r0, r5", {{0.5f, 0, 0.5f, 1}}},
        {"mov r0, v0", {{0.25f, 0.5f, 0.75f, 1}}},
        {"add r0, v0, v1", {{0.75f, 1, 1.25f, 1.5f}}},
        {"sub r0, v0, c1", {{-0.55f, -0.1f, 0.35f, 0.8f}}},
        {"mul_x2 r0, v0, c0", {{0.25f, 0.25f, 0.1875f, 2}}},
        {"mul_x4 r0, v0, c0", {{0.5f, 0.5f, 0.375f, 4}}},
        {"mul_d2 r0, v0, c0", {{0.0625f, 0.0625f, 0.046875f, 0.5f}}},
        {"add_sat r0, v0, c1", {{1, 1, 1, 1}}},
        {"sub_sat r0, v0, c1", {{0, 0, 0.35f, 0.8f}}},
        {"mul_x2_sat r0, v0, c1", {{0.4f, 0.6f, 0.6f, 0.4f}}},
        {"mov r0, 1-c1", {{0.2f, 0.4f, 0.6f, 0.8f}}},
        {"mov r0, -c1", {{-0.8f, -0.6f, -0.4f, -0.2f}}},
        {"mov r0, c1_bx2", {{0.6f, 0.2f, -0.2f, -0.6f}}},
        {"mov r0, -c1_bx2", {{-0.6f, -0.2f, 0.2f, 0.6f}}},
        {"mov r0, c1.xyz_bx2", {{0.6f, 0.2f, -0.2f, -0.2f}}},
        {"dp3 r0, c1_bx2, c1_bx2", {{0.44f, 0.44f, 0.44f, 0.44f}}},
        {"dp3_sat r0, c1, v1", {{0.9f, 0.9f, 0.9f, 0.9f}}},
        {"dp4 r0, c1, v1", {{1, 1, 1, 1}}},
        {"lrp r0, c0, v0, c1", {{0.525f, 0.575f, 0.44375f, 1}}},
        {"lrp_sat r0, c0.a, c1_bx2, v1", {{0.6f, 0.2f, 0, 0}}},
        {"mad r0, v0, c0, c1", {{0.925f, 0.725f, 0.49375f, 1.2f}}},
        {"cnd r0, c1, v0, v1", {{0.25f, 0.5f, 0.5f, 0.5f}}},
        {"cmp r0, -c1_bx2, v0, v1", {{0.5f, 0.5f, 0.75f, 1}}},
        {"mov r0, c0.b", {{0.125f, 0.125f, 0.125f, 0.125f}}},
        {"def c2, 0.5, 1.5, -1, 0\nmov r0, c2", {{0.5f, 1.5f, -1, 0}}},
        {"mov r0, c1\nmov r0.a, v0", {{0.8f, 0.6f, 0.4f, 1}}},
    };
    for (const Case& c : cases) {
        Vec4f out = {};
        const std::string error = pixel_run(c.code, in, &out);
        ASSERT_EQ(error, "") << c.code;
        expect_vec(out, c.expected, c.code);
    }
}

} // namespace
