// The horizon effect: the bump effect with parallax and self-shadowing. The
// lightmap and bump lookups move along the eye direction seen in the
// surface's tangent frame, by the height kept in the texture's alpha; a
// second pass darkens with blue where the light lies below the horizon map.
// Its text is four pieces joined. The Direct3D 8 form's text differs in a few
// lines (marked where they are written), beyond the dialect.
#include "engine/builtin_effects.h"
#include "engine/effect_text_writer.h"

#include <string>

namespace {

constexpr bool D3D8_FORM = RENDER_EFFECT_DIALECT == EffectDialect::direct3d8;

// The diffuse colour: 1 minus the sum over the three lights (positions
// c8-c10, strengths c11-c13) of strength / distance from the world position
// in r0, alpha 1. The Direct3D 9 form keeps the first component as a grey
// level, the Direct3D 8 form every component. c14 = (0, 0.025, 1, 0).
std::string light_falloff_code()
{
    std::string s;
    for (int k = 0; k < 3; ++k) {
        const std::string light = effect_numbered("c", 8 + k);
        const std::string var = effect_numbered("c", 11 + k);
        s += "      sub r1.xyz, r0.xyz, " + light + ".xyz\n      dp3 r1.w, r1, r1\n      rsq r1.w, r1.w\n";
        s += k == 0 ? "      mul r2, " + var + ", r1.w\n" : "      mad r2, " + var + ", r1.w, r2\n";
    }
    s += "      sub r1, c14.z, r2\n";
    s += D3D8_FORM ? "      mov r1.w, c14.z\n      mov oD0, r1\n" : "      mov oD0.xyz, r1.xxx\n      mov oD0.w, c14.z\n";
    return s;
}

// Vertex code: c0 world, c4 view-projection, lights c8-c13, c14 constants,
// c15 the eye. Inputs: position, normal, colour, coordinate sets 0-3.
// Sets 0-2 pass through to oT0-oT2. With t the tangent a x n (a = (0, -1, 0),
// or (0, 0, -1) where the normal is within 0.025 of that axis), b = n x t and
// e the unit direction to the eye, oT3 = (e.t u, -e.b v, -e.b) with (u, v)
// the fourth set. With `eye_frame` the Direct3D 8 form also writes
// (e.t, e.b u, e.n) to oT4.
std::string vertex_shader(bool eye_frame)
{
    std::string s = "    VertexShader = decl { } asm {\n"
                    "      vs.1.1\n      dcl_position v0\n      dcl_normal v3\n      dcl_color v5\n"
                    "      dcl_texcoord0 v7\n      dcl_texcoord1 v8\n      dcl_texcoord2 v9\n      dcl_texcoord3 v10\n"
                    "      m4x4 r0, v0, c0\n      m4x4 oPos, r0, c4\n      m3x3 r7.xyz, v3, c0\n";
    s += light_falloff_code();
    s += "      max r4.x, r7.y, -r7.y\n      sub r4.x, c14.z, r4.x\n      slt r4.w, r4.x, c14.y\n"
         "      mov r3.x, -r7.z\n      mov r3.y, c14.x\n      mov r3.z, r7.x\n"
         "      mov r5.x, r7.y\n      mov r5.y, -r7.x\n      mov r5.z, c14.x\n"
         "      sub r5.xyz, r5.xyz, r3.xyz\n      mad r3.xyz, r5.xyz, r4.www, r3.xyz\n"
         "      mul r4.xyz, r7.yzx, r3.zxy\n      mad r4.xyz, -r7.zxy, r3.yzx, r4.xyz\n"
         "      sub r5.xyz, c15.xyz, r0.xyz\n      dp3 r5.w, r5, r5\n      rsq r5.w, r5.w\n"
         "      mul r5.xyz, r5.xyz, r5.www\n"
         "      dp3 r6.x, r5, r3\n      dp3 r6.y, r5, r4\n"
         "      mul oT3.x, r6.x, v10.x\n      mul oT3.y, -r6.y, v10.y\n      mov oT3.z, -r6.y\n";
    if (D3D8_FORM && eye_frame)
        s += "      dp3 r6.z, r5, r7\n      mul r6.y, r6.y, v10.x\n      mov oT4.xyz, r6.xyz\n";
    s += "      mov oT0.xy, v7.xy\n      mov oT1.xy, v8.xy\n      mov oT2.xy, v9.xy\n    };\n";
    return s;
}

std::string constants()
{
    return "    VertexShaderConstant4[0] = <matWorld>;\n"
           "    VertexShaderConstant4[4] = <matViewProj>;\n" +
           effect_light_constants() +
           "    VertexShaderConstant1[14] = { 0.0f, 0.025f, 1.0f, 0.0f };\n"
           "    VertexShaderConstant1[15] = <Eye>;\n";
}

// A stage of the first piece: mip filtering in the Direct3D 9 form only.
std::string parallax_stage(int i, const char* texture)
{
    return effect_stage(i, texture, "SelectArg1", "Current") + "    MipFilter[" + std::to_string(i) + "] = " +
           (D3D8_FORM ? "None" : "Linear") + ";\n";
}

// First phase of both passes of "T0": r0 = the set-0 coordinates moved by the
// eye offset times 0.04 x the signed alpha of "tex" (stage 1).
constexpr char DISPLACED_COORDINATES[] = "      texld r1, t1\n      texcrd r0.rgb, t0\n      texcrd r3.rgb, t3\n"
                                         "      mul r3.rgb, r3, c0\n      mad r0.rgb, r3, r1_bx2.a, r0\n"
                                         "      phase\n";

// Lightmap x tex x diffuse, scaled by twice the bump lighting d plus d x d,
// d from the displaced bump and the vectors map. The Direct3D 8 form then
// multiplies by 1 + s x s, s the eye vector of t4 against 2 bump - vectors.
std::string parallax_bump_pass()
{
    std::string p = parallax_stage(0, "lightmap") + parallax_stage(1, "tex") + parallax_stage(2, "vectors") +
                    parallax_stage(3, "displace") + parallax_stage(4, "bump");
    p += EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(true);
    p += "    PixelShader = asm {\n      ps.1.4\n      def c0, 0.04, 0.04, 0.04, 0.04\n"
         "      def c1, 1.0, 1.0, 1.0, 1.0\n";
    p += DISPLACED_COORDINATES;
    p += "      texld r4, r0\n      texld r0, r0\n      texld r1, t1\n      texld r2, t2\n";
    if (D3D8_FORM)
        p += "      texcrd r3.rgb, t4.xyz\n      add r5.rgb, r4_bx2, r4_bx2\n      sub r5.rgb, r5, r2_bx2\n"
             "      dp3_sat r5, r3, r5\n      mad r5, r5, r5, c1\n";
    p += "      mul r0, r0, r1\n      mul r0, r0, v0\n      dp3_sat r3, r4_bx2, r2_bx2\n"
         "      mul_x2 r0.rgb, r0, r3\n      mad r0.rgb, r3, r3, r0\n";
    if (D3D8_FORM)
        p += "      mul r0.rgb, r0, r5\n";
    p += "    };\n";
    return p;
}

// Self-shadowing: the horizon map at the displaced coordinates against the
// negated light direction of the vectors map. Alpha is 0.15 for each of the
// four channels where the light is not below the horizon, else the false
// value's channel; the colour is the dark blue. The Direct3D 9 form uses
// (0, 0, 0.08) as both, the Direct3D 8 form (0, 0, 0.07) and 0.
std::string horizon_pass()
{
    std::string p = parallax_stage(0, "horizon") + parallax_stage(1, "tex") + parallax_stage(2, "vectors");
    if (D3D8_FORM)
        p += parallax_stage(3, "displace") + parallax_stage(4, "bump");
    p += "    ZFunc = Equal;\n    AlphaBlendEnable = True;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n";
    p += constants() + vertex_shader(true);
    p += "    PixelShader = asm {\n      ps.1.4\n      def c0, 0.04, 0.04, 0.04, 0.04\n"
         "      def c1, 0.15, 0.15, 0.15, 0.15\n      def c4, 1.0, 1.0, 1.0, 1.0\n";
    p += D3D8_FORM ? "      def c2, 0.0, 0.0, 0.07, 0.0\n      def c3, 0.0, 0.0, 0.0, 0.0\n"
                   : "      def c2, 0.0, 0.0, 0.08, 0.0\n";
    p += DISPLACED_COORDINATES;
    p += "      texld r0, r0\n      texld r2, t2\n      sub r1, -r2_bx2, r0\n";
    p += D3D8_FORM ? "      cmp r1, r1, c1, c3\n" : "      cmp r1, r1, c1, c2\n";
    p += "      mov r0.rgb, c2\n      dp4 r0.a, r1, c4\n    };\n";
    return p;
}

const char DECLARATIONS[] = "VECTOR vecLight1;\nVECTOR vecLight2;\nVECTOR vecLight3;\n"
                            "VECTOR vecVar1;\nVECTOR vecVar2;\nVECTOR vecVar3;\n"
                            "TEXTURE tex;\nTEXTURE lightmap;\nTEXTURE vectors;\nTEXTURE bump;\nTEXTURE displace;\n"
                            "TEXTURE horizon;\nDWORD transparent;\nVECTOR Eye;\nMATRIX matWorld;\nMATRIX matViewProj;\n\n";

std::string lightmap_and_tex(const char* op, bool eye_frame = false)
{
    return effect_stage(0, "lightmap", "Modulate", "Diffuse") + effect_stage(1, "tex", op, "Current") +
           effect_stage_off(2) + EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(eye_frame);
}

// Lightmap and texture, then the DotProduct3 of the vectors and bump maps
// multiplied in.
std::string dot3_technique(const char* name)
{
    const std::string dot3 = effect_stage(0, "vectors", "SelectArg1", "Diffuse") +
                             effect_stage(1, "bump", "DotProduct3", "Current") + effect_stage_off(2) +
                             "    ZFunc = Equal;\n" + EFFECT_MULTIPLY_BLEND + constants() + vertex_shader(false);
    return effect_technique(name, effect_pass("P0", lightmap_and_tex("Modulate")) + effect_pass("P1", dot3));
}

std::string lightmap_alone()
{
    return effect_stage(0, "lightmap", "Modulate", "Diffuse") + effect_stage_off(1) + EFFECT_TRANSPARENT_BLEND +
           constants() + vertex_shader(false);
}

// Lightmap x tex x diffuse x twice the bump lighting, per pixel.
std::string pixel_bump_technique()
{
    std::string p = effect_stage(0, "lightmap", "Modulate", "Diffuse") +
                    effect_stage(1, "tex", "Modulate", "Current") +
                    effect_stage(2, "vectors", "SelectArg1", "Current") +
                    effect_stage(3, "bump", "SelectArg1", "Current");
    p += EFFECT_TRANSPARENT_BLEND + constants() + vertex_shader(false);
    p += "    PixelShader = asm {\n      ps.1.4\n"
         "      texld r0, t0\n      texld r1, t1\n      texld r2, t2\n      texld r3, t0\n"
         "      mul r0, r0, r1\n      mul r0, r0, v0\n"
         "      dp3_sat r4, r2_bx2, r3_bx2\n      mul_x2 r0.rgb, r0, r4\n    };\n";
    return effect_technique("T3", effect_pass("P0", p));
}

// Lightmap x texture in one pass: the Direct3D 8 form without a vertex
// shader, on coordinate sets 0 and 1, and without doubling.
std::string lightmap_times_tex_technique()
{
    if (!D3D8_FORM)
        return effect_technique("T5", effect_pass("P0", lightmap_and_tex("Modulate2x")));
    const std::string p = effect_stage(0, "lightmap", "Modulate", "Diffuse") + "    TexCoordIndex[0] = 0;\n" +
                          effect_stage(1, "tex", "Modulate", "Current") + "    TexCoordIndex[1] = 1;\n" +
                          effect_stage_off(2) + EFFECT_TRANSPARENT_BLEND;
    return effect_technique("T5", effect_pass("P0", p));
}

// The lightmap, then the texture multiplied in where the first pass drew;
// the Direct3D 8 form's second pass filters between mip levels.
std::string lightmap_then_tex_technique()
{
    std::string tex = effect_stage(0, "tex", "SelectArg1", "Diffuse") + effect_stage_off(1);
    if (D3D8_FORM)
        tex += "    MipFilter[0] = Linear;\n";
    tex += "    ZFunc = Equal;\n" + std::string(EFFECT_MULTIPLY_BLEND) + constants() + vertex_shader(false);
    return effect_technique("T6", effect_pass("P0", lightmap_alone()) + effect_pass("P1", tex));
}

std::string horizon_text()
{
    std::string t = DECLARATIONS;
    t += effect_technique("T0", effect_pass("P0", parallax_bump_pass()) + effect_pass("P1", horizon_pass()));
    t += dot3_technique("T1");
    t += effect_technique("T2", effect_pass("P0", lightmap_and_tex("Modulate2x", true)));
    t += pixel_bump_technique();
    t += dot3_technique("T4");
    t += lightmap_times_tex_technique();
    t += lightmap_then_tex_technique();
    t += effect_technique("T7", effect_pass("P0", lightmap_alone()));
    return t;
}

} // namespace

const char* horizon_effect_text()
{
    static const std::string text = effect_text_in_dialect(horizon_text(), RENDER_EFFECT_DIALECT);
    return text.c_str();
}
