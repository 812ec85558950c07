// The horizon effect: the bump effect with parallax. The lightmap lookup is
// moved along the eye direction seen in the surface's tangent frame, by the
// height kept in the texture's alpha. Its text is four pieces joined.
#include "engine/builtin_effects.h"
#include "engine/effect_text_writer.h"

#include <string>

namespace {

// Vertex code: c0 world, c4 view-projection, lights c8-c13, c14 constants,
// c15 the eye. Inputs: position, normal, colour, coordinate sets 0-3. oT5
// carries the parallax offset; stage i's coordinates come from sets[i].
std::string vertex_shader(const int sets[5])
{
    std::string s = "    VertexShader = decl { } asm {\n"
                    "      vs.1.1\n      dcl_position v0\n      dcl_normal v3\n      dcl_color v5\n"
                    "      dcl_texcoord0 v7\n      dcl_texcoord1 v8\n      dcl_texcoord2 v9\n      dcl_texcoord3 v10\n"
                    "      m4x4 r0, v0, c0\n      m4x4 oPos, r0, c4\n      m3x3 r1.xyz, v3, c0\n"
                    "      mov r7.xyz, r1.xyz\n";
    s += effect_light_falloff_code();
    // Tangent from the normal and (0, -1, 0), or (0, 0, -1) where they are parallel.
    s += "      mov r3.x, r7.z\n      mov r3.y, c14.y\n      mov r3.z, -r7.x\n"
         "      dp3 r3.w, r3, r3\n      slt r4.w, r3.w, c14.z\n"
         "      mov r4.x, -r7.y\n      mov r4.y, r7.x\n      mov r4.z, c14.y\n"
         "      mad r3.xyz, r4.xyz, r4.www, r3.xyz\n"
         "      dp3 r3.w, r3, r3\n      rsq r3.w, r3.w\n      mul r3.xyz, r3.xyz, r3.www\n"
         "      mul r4.xyz, r7.yzx, r3.zxy\n      mad r4.xyz, -r3.yzx, r7.zxy, r4.xyz\n"
         "      sub r5.xyz, c15.xyz, r0.xyz\n      dp3 r5.w, r5, r5\n      rsq r5.w, r5.w\n"
         "      mul r5.xyz, r5.xyz, r5.www\n"
         "      dp3 r6.x, r5, r3\n      dp3 r6.y, r5, r4\n      mul oT5.xy, r6.xy, v10.xy\n";
    static const char* const INPUTS[4] = {"v7", "v8", "v9", "v10"};
    for (int i = 0; i < 5; ++i)
        if (sets[i] >= 0)
            s += "      mov oT" + std::to_string(i) + ".xy, " + INPUTS[sets[i]] + ".xy\n";
    s += "    };\n";
    return s;
}

const char CONSTANTS_BASE[] = "    VertexShaderConstant4[0] = <matWorld>;\n"
                              "    VertexShaderConstant4[4] = <matViewProj>;\n"
                              "    VertexShaderConstant1[14] = { 1.0f, 0.0f, 0.01f, 0.0f };\n"
                              "    VertexShaderConstant1[15] = <Eye>;\n";

std::string constants()
{
    return CONSTANTS_BASE + effect_light_constants();
}

const int PIXEL_SETS[5] = {0, 1, 2, 0, 0};
const int LIGHTMAP_TEX[5] = {0, 1, -1, -1, -1};
const int VECTORS_BUMP[5] = {2, 0, -1, -1, -1};
const int FIRST_SET[5] = {0, -1, -1, -1, -1};
const int SECOND_SET[5] = {1, -1, -1, -1, -1};

// Self-shadowing by the horizon map, multiplied over what was drawn.
std::string horizon_pass()
{
    return effect_stage(0, "horizon", "SelectArg1", "Diffuse") + effect_stage_off(1) + "    ZFunc = Equal;\n" +
           "    AlphaBlendEnable = True;\n    SrcBlend = DestColor;\n    DestBlend = Zero;\n" + constants() +
           vertex_shader(FIRST_SET);
}

std::string lightmap_and_tex(const char* op)
{
    return effect_stage(0, "lightmap", "Modulate", "Diffuse") + effect_stage(1, "tex", op, "Current") +
           effect_stage_off(2) + EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(LIGHTMAP_TEX);
}

std::string piece_declarations_and_t0()
{
    std::string t = "VECTOR vecLight1;\nVECTOR vecLight2;\nVECTOR vecLight3;\n"
                    "VECTOR vecVar1;\nVECTOR vecVar2;\nVECTOR vecVar3;\n"
                    "TEXTURE tex;\nTEXTURE lightmap;\nTEXTURE vectors;\nTEXTURE bump;\nTEXTURE displace;\n"
                    "TEXTURE horizon;\nDWORD transparent;\nVECTOR Eye;\nMATRIX matWorld;\nMATRIX matViewProj;\n\n";
    std::string p0 = effect_stage(0, "lightmap", "Modulate", "Diffuse") +
                     effect_stage(1, "tex", "Modulate", "Current") +
                     effect_stage(2, "vectors", "SelectArg1", "Current") +
                     effect_stage(3, "displace", "SelectArg1", "Current") +
                     effect_stage(4, "bump", "SelectArg1", "Current");
    p0 += EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(PIXEL_SETS);
    // First phase: the lightmap coordinates moved by the parallax offset times
    // 0.04 times the signed height in the texture's alpha. Second phase:
    // lightmap x tex x brightness x twice the bump lighting, plus its square.
    p0 += "    PixelShader = asm {\n      ps.1.4\n      def c0, 0.04, 0.04, 0.04, 0.04\n"
          "      texld r1, t1\n      texcrd r0.rgb, t0\n      texcrd r5.rgb, t5\n"
          "      mul r5.rgb, r5, c0\n      mad r0.rgb, r5, r1_bx2.a, r0\n"
          "      phase\n"
          "      texld r0, r0\n      texld r1, t1\n      texld r2, t2\n      texld r4, t4\n"
          "      mul r0, r0, r1\n      mul r0, r0, v0\n"
          "      dp3_sat r3, r4_bx2, r2_bx2\n      mul r5, r3, r3\n"
          "      mul_x2 r0.rgb, r0, r3\n      add r0.rgb, r0, r5\n    };\n";
    t += effect_technique("T0", effect_pass("P0", p0) + effect_pass("P1", horizon_pass()));
    return t;
}

std::string piece_t1()
{
    std::string dot3 = effect_stage(0, "vectors", "SelectArg1", "Diffuse") +
                       effect_stage(1, "bump", "DotProduct3", "Current") + effect_stage_off(2) +
                       "    ZFunc = Equal;\n" + EFFECT_MULTIPLY_BLEND + constants() + vertex_shader(VECTORS_BUMP);
    return effect_technique("T1", effect_pass("P0", lightmap_and_tex("Modulate")) + effect_pass("P1", dot3));
}

std::string piece_t2()
{
    return effect_technique("T2", effect_pass("P0", lightmap_and_tex("Modulate2x")));
}

std::string piece_t3_to_t7()
{
    const std::string lightmap = effect_stage(0, "lightmap", "Modulate", "Diffuse") + effect_stage_off(1) +
                                 EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(FIRST_SET);
    const std::string tex = effect_stage(0, "tex", "Modulate", "Diffuse") + effect_stage_off(1) +
                            EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(SECOND_SET);
    const std::string depth = EFFECT_NO_COLOUR + effect_stage_off(0) + constants() + vertex_shader(FIRST_SET);
    std::string t = effect_technique("T3", effect_pass("P0", lightmap));
    t += effect_technique("T4", effect_pass("P0", lightmap_and_tex("Modulate")) + effect_pass("P1", horizon_pass()));
    t += effect_technique("T5", effect_pass("P0", tex));
    t += effect_technique("T6", effect_pass("P0", lightmap_and_tex("Modulate")));
    // Depth and stencil only, for the stencil-shadow target; both faces.
    t += effect_technique("T7", effect_pass("P0", depth + "    CullMode = Ccw;\n") +
                                    effect_pass("P1", depth + "    CullMode = Cw;\n"));
    return t;
}

} // namespace

const char* horizon_effect_text()
{
    static const std::string text = effect_text_in_dialect(
        piece_declarations_and_t0() + piece_t1() + piece_t2() + piece_t3_to_t7(), RENDER_EFFECT_DIALECT);
    return text.c_str();
}
