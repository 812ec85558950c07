#include "platform/d3dx9/shader_ps14.h"
#include "platform/d3dx9/shader_vs11.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool translate_vs(const std::string& text, VertexShaderGlsl* out, std::string* error)
{
    AsmProgram prog;
    if (!asm_parse(text.data(), text.size(), 1, &prog, error))
        return false;
    return vs11_translate(prog, out, error);
}

bool translate_ps(const std::string& text, std::string* body, std::string* error)
{
    AsmProgram prog;
    if (!asm_parse(text.data(), text.size(), 1, &prog, error))
        return false;
    return ps14_translate(prog, body, error);
}

const char VS_HEADER[] = "vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n";

struct TextCase {
    const char* source;   // instructions after the header
    const char* expected; // a line of the GLSL body
};

TEST(ShaderVs11, EachInstructionFormTranslates)
{
    const TextCase cases[] = {
        {"mov r1, v0", "r1 = v0;"},
        {"add r1.xyz, r2, -c3.yzxw", "r1.xyz = (r2 + (-c[3].yzxw)).xyz;"},
        {"sub r1.w, r2.x, c3", "r1.w = (r2.xxxx - c[3]).w;"},
        {"mul oD0, c11, r2", "o_D0 = c[11] * r2;"},
        {"mad r0, r1.zxyw, r2.yzxw, -r3", "r0 = r1.zxyw * r2.yzxw + (-r3);"},
        {"dp3 r0.x, r1, r2", "r0.x = (vec4(dot(r1.xyz, r2.xyz))).x;"},
        {"dp4 r0, r1, c2", "r0 = vec4(dot(r1, c[2]));"},
        {"rcp r0, r1.w", "r0 = vec4(d3d_rcp(r1.w));"},
        {"rsq r0, r1.x", "r0 = vec4(d3d_rsq(r1.x));"},
        {"rsq r0, r1", "r0 = vec4(d3d_rsq(r1.w));"},
        {"exp r0, r1.y", "r0 = vec4(exp2(r1.y));"},
        {"log r0, r1.z", "r0 = vec4(d3d_log(r1.z));"},
        {"expp r0.y, r1.x", "r0.y = (d3d_expp(r1.x)).y;"},
        {"logp r0, r1.x", "r0 = d3d_logp(r1.x);"},
        {"lit r0, r1", "r0 = d3d_lit(r1);"},
        {"min r0, r1, r2", "r0 = min(r1, r2);"},
        {"max r0, r1, -r1", "r0 = max(r1, (-r1));"},
        {"sge r0, r1, c2", "r0 = vec4(greaterThanEqual(r1, c[2]));"},
        {"slt r0, r1, c2", "r0 = vec4(lessThan(r1, c[2]));"},
        {"dst r0, r1, r2", "r0 = vec4(1.0, r1.y * r2.y, r1.z, r2.w);"},
        {"frc r0.xy, r1", "r0.xy = (r1 - floor(r1)).xy;"},
        {"m3x3 r2, r1, c4", "r2.xyz = (vec4(dot(r1.xyz, c[4].xyz), dot(r1.xyz, c[5].xyz), dot(r1.xyz, c[6].xyz), 0.0)).xyz;"},
        {"m4x3 r2, r1, c4", "r2.xyz = (vec4(dot(r1, c[4]), dot(r1, c[5]), dot(r1, c[6]), 0.0)).xyz;"},
        {"m3x2 r2, r1, c4", "r2.xy = (vec4(dot(r1.xyz, c[4].xyz), dot(r1.xyz, c[5].xyz), 0.0, 0.0)).xy;"},
        {"m4x4 r2, r1, c[a0.x+4]",
         "r2 = vec4(dot(r1, d3d_crel(a0 + 4)), dot(r1, d3d_crel(a0 + 5)), dot(r1, d3d_crel(a0 + 6)), dot(r1, d3d_crel(a0 + 7)));"},
        {"mov a0.x, r1.y", "a0 = int(floor(r1.yyyy.x + 0.5));"},
        {"mov r0, c[a0.x + 2].zw", "r0 = d3d_crel(a0 + 2).zwww;"},
        {"mov r0, c[3 + a0.x]", "r0 = d3d_crel(a0 + 3);"},
        {"add oT0.x, oT0.x, r3.x", "o_T0.x = (o_T0.xxxx + r3.xxxx).x;"},
        {"mov oD1, r0", "o_D1 = r0;"},
        {"def c20, 1.5, -2, 0.25, 1\nmov r0, c20", "r0 = k20;"},
        {"mov r0, r1.rgba", "r0 = r1;"},
    };
    for (const TextCase& c : cases) {
        VertexShaderGlsl out;
        std::string error;
        ASSERT_TRUE(translate_vs(std::string(VS_HEADER) + c.source + "\n", &out, &error)) << c.source << ": " << error;
        EXPECT_NE(out.body.find(c.expected), std::string::npos) << c.source << "\n" << out.body;
    }
}

TEST(ShaderVs11, OutputsAreLocalsCopiedOutWithColourClamp)
{
    VertexShaderGlsl out;
    std::string error;
    ASSERT_TRUE(translate_vs("vs.1.1\ndcl_position v0\ndcl_normal v3\ndcl_texcoord0 v7\ndcl_color1 v6\n"
                             "m4x4 oPos, v0, c0\nmov oD0, v3\nmov oT0, v7\nmov oD1, v6\n",
                             &out, &error))
        << error;
    for (const char* line : {"layout(location = 0) in vec4 v0;", "layout(location = 3) in vec4 v3;",
                             "layout(location = 7) in vec4 v7;", "vec4 o_T7 = vec4(0.0);",
                             "oD0 = clamp(o_D0, 0.0, 1.0);", "oD1 = clamp(o_D1, 0.0, 1.0);", "oT0 = o_T0;",
                             "oT7 = o_T7;", "d3d_set_position(o_Pos);\n}"}) {
        EXPECT_NE(out.body.find(line), std::string::npos) << line << "\n" << out.body;
    }
    ASSERT_EQ(out.inputs.size(), 4u);
    const GlslVertexInput expected[] = {{0, 0, 0}, {3, 0, 3}, {5, 0, 7}, {10, 1, 6}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out.inputs[i].usage, expected[i].usage) << i;
        EXPECT_EQ(out.inputs[i].usage_index, expected[i].usage_index) << i;
        EXPECT_EQ(out.inputs[i].reg, expected[i].reg) << i;
    }
}

TEST(ShaderVs11, UndeclaredInputsBindByRegisterNumber)
{
    VertexShaderGlsl out;
    std::string error;
    ASSERT_TRUE(translate_vs("vs.1.1\nm4x4 oPos, v0, c0\nmov oT0, v8\nmov oD0, v5\n", &out, &error)) << error;
    ASSERT_EQ(out.inputs.size(), 3u);
    EXPECT_EQ(out.inputs[0].usage, 0);  // position
    EXPECT_EQ(out.inputs[1].usage, 10); // colour 0
    EXPECT_EQ(out.inputs[2].usage, 5);  // texcoord 1
    EXPECT_EQ(out.inputs[2].usage_index, 1);
    EXPECT_FALSE(translate_vs("vs.1.1\nm4x4 oPos, v15, c0\n", &out, &error));
    EXPECT_EQ(error, "(2): input register v15 is never declared");
}

struct RefusalCase {
    const char* source;
    const char* error;
};

TEST(ShaderVs11, RefusesWhatTheModelDoesNotAllow)
{
    const RefusalCase cases[] = {
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0, null\n", "(3): empty operand 'null'"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r12, v0\n", "(3): temporary register r12 out of range (vs.1.1 has r0..r11)"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0, c96\n", "(3): constant register c96 out of range (vs.1.1 effects use c0..c95)"},
        {"vs.1.1\nm4x4 oPos, v0, c93\n", "(2): constant register c96 out of range (vs.1.1 effects use c0..c95)"},
        {"vs.1.1\nm4x4 oPos, v0, c0\ntexld r0, t0\n", "(3): instruction 'texld' is not valid in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nlrp r0, r1, r2, r3\n", "(3): instruction 'lrp' is not valid in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmul_sat r0, r1, r2\n", "(3): instruction modifier '_sat' is not valid in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0, 1-r1\n", "(3): source modifier '1-' is not valid in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0, t0\n", "(3): register 't0' cannot be read in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov c0, r1\n", "(3): register 'c0' cannot be written in vs.1.1"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nadd a0.x, r1, r2\n", "(3): a0.x can only be written by mov"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nadd r0, r1\n", "(3): 'add' takes 3 operands"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0, r1.xq\n", "(3): malformed swizzle '.xq'"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov r0.yx, r1\n", "(3): malformed write mask '.yx'"},
        {"vs.1.1\nm4x4 oPos, v0, c0\nmov oFog, r1\n", "(3): unknown register 'oFog'"},
        {"vs.1.1\ndcl_bogus v0\nm4x4 oPos, v0, c0\n", "(2): unknown declaration usage 'dcl_bogus'"},
        {"vs.1.1\ndcl_position v0\ndcl_normal v0\n", "(3): input register v0 declared twice"},
        {"vs.1.1\nmov r0, v0\n", "(2): vertex shader never writes oPos"},
        {"vs.2.0\nm4x4 oPos, v0, c0\n", "(2): expected vs.1.1, found 'vs.2.0'"},
        {"vs.1.1\ndef\n", "(2): def needs a register and four values"},
        {"\n\n", "(1): shader without a version line"},
    };
    for (const RefusalCase& c : cases) {
        VertexShaderGlsl out;
        std::string error;
        EXPECT_FALSE(translate_vs(c.source, &out, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(ShaderPs14, EachInstructionFormTranslates)
{
    const TextCase cases[] = {
        {"texld r0, t0", "r0 = texture(s0, (oT0).xy);"},
        {"texld r3, t1.xyz", "r3 = texture(s3, (oT1.xyzz).xy);"},
        {"texcrd r1.rgb, t2", "r1.xyz = (vec4((oT2).xyz, 1.0)).xyz;"},
        {"texcrd r1, t2", "r1 = vec4((oT2).xyz, 1.0);"},
        {"texld r1, t0\nphase\ntexld r2, r1", "r2 = texture(s2, (r1).xy);"},
        {"mov r0, v0", "r0 = oD0;"},
        {"add r0, v1, c2", "r0 = oD1 + cp[2];"},
        {"sub r0.a, r1, r2", "r0.w = (r1 - r2).w;"},
        {"mul_x2 r0, r1, r2", "r0 = (r1 * r2) * 2.0;"},
        {"mul_x4 r0, r1, r2", "r0 = (r1 * r2) * 4.0;"},
        {"mul_sat r0, r1, r2", "r0 = clamp(r1 * r2, 0.0, 1.0);"},
        {"mul_x2_sat r0, r1, r2", "r0 = clamp((r1 * r2) * 2.0, 0.0, 1.0);"},
        {"mad_d2 r0, r1, r2, r3", "r0 = (r1 * r2 + r3) * 0.5;"},
        {"dp3 r0, r1_bx2, r2_bx2", "r0 = vec4(dot(((2.0 * r1 - 1.0)).xyz, ((2.0 * r2 - 1.0)).xyz));"},
        {"dp3_sat r0, r1.xyz_bx2, r2", "r0 = clamp(vec4(dot(((2.0 * r1.xyzz - 1.0)).xyz, (r2).xyz)), 0.0, 1.0);"},
        {"dp3 r0, -r1_bx2, r2", "((-(2.0 * r1 - 1.0))).xyz"},
        {"dp4 r0, r1, r2", "r0 = vec4(dot(r1, r2));"},
        {"lrp r0, r1, r2, r3", "r0 = mix(r3, r2, r1);"},
        {"lrp_sat r0, 1-r1, r2, r3", "r0 = clamp(mix(r3, r2, (1.0 - r1)), 0.0, 1.0);"},
        {"cnd r0, r1.a, r2, r3", "r0 = mix(r3, r2, greaterThan(r1.wwww, vec4(0.5)));"},
        {"cmp r0, r1, r2, r3", "r0 = mix(r3, r2, greaterThanEqual(r1, vec4(0.0)));"},
        {"def c1, 0.5, 0.25, 0, 1\nmov r0, c1", "r0 = vec4(0.5, 0.25, 0.0, 1.0);"},
        {"texkill t0", "if (any(lessThan(oT0.xyz, vec3(0.0)))) discard;"},
        {"mul r0.rgb, v0, c1\n+add r0.a, v0, c1", "r0.w = (oD0 + cp[1]).w;"},
    };
    for (const TextCase& c : cases) {
        std::string body, error;
        ASSERT_TRUE(translate_ps(std::string("ps.1.4\n") + c.source + "\n", &body, &error)) << c.source << ": " << error;
        EXPECT_NE(body.find(c.expected), std::string::npos) << c.source << "\n" << body;
        EXPECT_NE(body.find("d3d_write_color(r0);\n}"), std::string::npos);
    }
}

TEST(ShaderPs14, RefusesWhatTheModelDoesNotAllow)
{
    const RefusalCase cases[] = {
        {"ps.1.4\nmov r6, r0\n", "(2): register 'r6' cannot be written in ps.1.4 (r0..r5 only)"},
        {"ps.1.4\nmov r0, r6\n", "(2): temporary register r6 out of range (ps.1.4 has r0..r5)"},
        {"ps.1.4\nmov r0, c8\n", "(2): constant register 'c8' out of range (ps.1.4 has c0..c7)"},
        {"ps.1.4\ndef c8, 1, 1, 1, 1\n", "(2): def must name a constant register c0..c7"},
        {"ps.1.4\ndef c1, 1, 1, 1\n", "(2): def needs a register and four values"},
        {"ps.1.4\nmov r0, null\n", "(2): empty operand 'null'"},
        {"ps.1.4\nrcp r0, r1\n", "(2): instruction 'rcp' is not valid in ps.1.4"},
        {"ps.1.4\nm4x4 r0, r1, c0\n", "(2): instruction 'm4x4' is not valid in ps.1.4"},
        {"ps.1.4\nmov a0.x, r1\n", "(2): register 'a0' cannot be written in ps.1.4 (r0..r5 only)"},
        {"ps.1.4\nmul_x3 r0, r1, r2\n", "(2): instruction modifier '_x3' is not valid on 'mul'"},
        {"ps.1.4\ntexld r0, r1\n", "(2): 'texld' reads a texture coordinate register"},
        {"ps.1.4\nphase\ntexcrd r0, r1\n", "(3): 'texcrd' reads a texture coordinate register or, in the second phase, a temporary"},
        {"ps.1.4\nphase\nphase\n", "(3): only one phase marker is allowed"},
        {"ps.1.4\nmov r0, t6\n", "(2): texture coordinate register t6 out of range (ps.1.4 has t0..t5)"},
        {"ps.1.4\nmov r0, v2\n", "(2): colour register v2 out of range (ps.1.4 has v0, v1)"},
        {"ps.1.4\nmov r0, r1_bias\n", "(2): unknown operand modifier in 'r1_bias'"},
        {"ps.1.1\nmov r0, v0\n", "(2): expected ps.1.4, found 'ps.1.1'"},
    };
    for (const RefusalCase& c : cases) {
        std::string body, error;
        EXPECT_FALSE(translate_ps(c.source, &body, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST(ShaderAsm, LinesAreCountedFromTheEnclosingText)
{
    const std::string text = "\n  vs.1.1 // header\n\n  m4x4 oPos, v0, c0 ; comment\n  mov r0, r99\n";
    AsmProgram prog;
    std::string error;
    ASSERT_TRUE(asm_parse(text.data(), text.size(), 40, &prog, &error)) << error;
    ASSERT_EQ(prog.instructions.size(), 2u);
    EXPECT_EQ(prog.instructions[0].line, 43);
    VertexShaderGlsl out;
    EXPECT_FALSE(vs11_translate(prog, &out, &error));
    EXPECT_EQ(error, "(44): temporary register r99 out of range (vs.1.1 has r0..r11)");
}

} // namespace
