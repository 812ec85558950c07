// The bump effects: a lightmap and a texture, lit per pixel by the dot
// product of a normal map ("bump") with a map of light directions
// ("vectors"). The lit form also darkens vertices by the distance to three
// lights.
#include "engine/builtin_effects.h"

#include "engine/effect_text_writer.h"

#include <string>

namespace {

// Vertex code: c0 world, c4 view-projection; stage i's coordinates come from
// the set sets[i] (-1: none). Inputs: position, colour, coordinate sets 0-2.
std::string vertex_shader(bool lit, const int sets[4])
{
    std::string s = "    VertexShader = decl { } asm {\n"
                    "      vs.1.1\n      dcl_position v0\n      dcl_color v5\n"
                    "      dcl_texcoord0 v7\n      dcl_texcoord1 v8\n      dcl_texcoord2 v9\n"
                    "      m4x4 r0, v0, c0\n      m4x4 oPos, r0, c4\n";
    if (lit) {
        s += effect_light_falloff_code();
    } else {
        s += "      mov oD0, v5\n";
    }
    static const char* const INPUTS[3] = {"v7", "v8", "v9"};
    // An entry serves both as a switch and as an index into INPUTS, so it must lie between -1 and
    // 2. For {2, 0, -1, -1} the loop writes "mov oT0.xy, v9.xy" and "mov oT1.xy, v7.xy", and
    // nothing for stages 2 and 3.
    for (int i = 0; i < 4; ++i)
        if (sets[i] >= 0)
            s += "      mov oT" + std::to_string(i) + ".xy, " + INPUTS[sets[i]] + ".xy\n";
    s += "    };\n";
    return s;
}

// Each matrix fills four registers, c0-c3 and c4-c7, the ones the two m4x4 lines of vertex_shader
// read.
std::string constants(bool lit)
{
    std::string s = "    VertexShaderConstant4[0] = <matWorld>;\n    VertexShaderConstant4[4] = <matViewProj>;\n";
    if (lit)
        s += effect_light_constants() + "    VertexShaderConstant1[14] = { 1.0f, 0.0f, 0.0f, 0.0f };\n";
    return s;
}

// Techniques run from the most demanding to the plainest: T0 needs ps.1.4 and four textures, T1
// and T2 two stages, T3 and T4 one. Since the first one that validates is used, their order in the
// text is the order of preference.
std::string make_text(bool lit)
{
    const std::string c = constants(lit);
    const int pixel_sets[4] = {0, 1, 2, 0};
    const int lightmap_tex[4] = {0, 1, -1, -1};
    const int vectors_bump[4] = {2, 0, -1, -1};
    const int lightmap_only[4] = {0, -1, -1, -1};
    const int tex_only[4] = {1, -1, -1, -1};

    std::string t = "TEXTURE tex;\nTEXTURE lightmap;\nTEXTURE vectors;\nTEXTURE bump;\nDWORD transparent;\n"
                    "MATRIX matWorld;\nMATRIX matViewProj;\n";
    // Goes with the lit part of constants(): both depend on the same flag and must change
    // together.
    if (lit)
        t += "VECTOR vecLight1;\nVECTOR vecLight2;\nVECTOR vecLight3;\n"
             "VECTOR vecVar1;\nVECTOR vecVar2;\nVECTOR vecVar3;\n";
    t += "\n";

    // Per pixel: lightmap x tex x diffuse, scaled by twice the bump lighting.
    std::string t0 = effect_stage(0, "lightmap", "Modulate", "Diffuse") +
                     effect_stage(1, "tex", "Modulate", "Current") +
                     effect_stage(2, "vectors", "SelectArg1", "Current") +
                     effect_stage(3, "bump", "SelectArg1", "Current");
    t0 += EFFECT_TRANSPARENT_BLEND + c + vertex_shader(lit, pixel_sets);
    // _bx2 turns a sample from 0..1 into -1..1, and dp3_sat holds the product to 0..1. A product
    // of 0.5 leaves the colour unchanged, 1 doubles it, and 0 or less gives black. The last
    // multiply writes rgb only, so alpha stays lightmap x tex x diffuse.
    t0 += "    PixelShader = asm {\n      ps.1.4\n"
          "      texld r0, t0\n      texld r1, t1\n      texld r2, t2\n      texld r3, t3\n"
          "      mul r0, r0, r1\n      mul r0, r0, v0\n"
          "      dp3_sat r4, r2_bx2, r3_bx2\n      mul_x2 r0.rgb, r0, r4\n    };\n";
    t += effect_technique("T0", effect_pass("P0", t0));

    const std::string base = effect_stage(0, "lightmap", "Modulate", "Diffuse") +
                             effect_stage(1, "tex", "Modulate", "Current") + effect_stage_off(2) +
                             EFFECT_TRANSPARENT_BLEND + c + vertex_shader(lit, lightmap_tex);
    // Both passes compute oPos with the same instructions, so their depths agree and ZFunc = Equal
    // accepts the pixels of the first. A change to the position code of one pass alone would make
    // this one drop pixels.
    const std::string dot3 = effect_stage(0, "vectors", "SelectArg1", "Diffuse") +
                             effect_stage(1, "bump", "DotProduct3", "Current") + effect_stage_off(2) +
                             "    ZFunc = Equal;\n" + EFFECT_MULTIPLY_BLEND + c + vertex_shader(lit, vectors_bump);
    t += effect_technique("T1", effect_pass("P0", base) + effect_pass("P1", dot3));

    // Without bump lighting, Modulate2x gives the colour T0 reaches where its dot product is 1.
    const std::string doubled = effect_stage(0, "lightmap", "Modulate", "Diffuse") +
                                effect_stage(1, "tex", "Modulate2x", "Current") + effect_stage_off(2) +
                                EFFECT_TRANSPARENT_BLEND + c + vertex_shader(lit, lightmap_tex);
    t += effect_technique("T2", effect_pass("P0", doubled));

    const std::string lightmap = effect_stage(0, "lightmap", "Modulate", "Diffuse") + effect_stage_off(1) +
                                 EFFECT_TRANSPARENT_BLEND + c + vertex_shader(lit, lightmap_only);
    // The texture sits on stage 0 here but still uses coordinate set 1, hence tex_only.
    const std::string texture = effect_stage(0, "tex", "SelectArg1", "Diffuse") + effect_stage_off(1) +
                                "    ZFunc = Equal;\n" + EFFECT_MULTIPLY_BLEND + c + vertex_shader(lit, tex_only);
    t += effect_technique("T3", effect_pass("P0", lightmap) + effect_pass("P1", texture));
    t += effect_technique("T4", effect_pass("P0", lightmap));

    // Only the unlit text has T5, so a caller that wants it must take text 0.
    if (!lit) {
        // Depth only, for the stencil-shadow target.
        std::string depth = EFFECT_NO_COLOUR + effect_stage_off(0) + c + vertex_shader(false, lightmap_only);
        t += effect_technique("T5", effect_pass("P0", depth));
    }
    return t;
}

} // namespace

const char* bump_effect_text(int lit)
{
    // Both texts are built on the first call and live until the program ends, so the returned
    // pointers stay valid.
    static const std::string texts[2] = {effect_text_in_dialect(make_text(false), RENDER_EFFECT_DIALECT),
                                         effect_text_in_dialect(make_text(true), RENDER_EFFECT_DIALECT)};
    return texts[lit ? 1 : 0].c_str();
}
