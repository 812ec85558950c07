// The ten shadow-volume effects: the mesh's vertices that face away from the
// light (or, in the capped tween pair, toward it) are pushed away from it by
// "Len"; the volume is counted into the stencil buffer without writing colour
// or depth. The capped forms close the volume at a plane just in front of the
// near plane. Effects for a main mesh move only vertices whose first texture
// coordinate is 1; those for a companion move any vertex.
#include "engine/builtin_effects.h"
#include "engine/effect_text_writer.h"

#include <array>
#include <string>

namespace {

struct ShadowKind {
    bool capped;
    bool near_cap;  // replace points in front of "ZNear" by their projection
    bool tween;
    bool main;      // test the first texture coordinate
    bool reversed;  // the facing test is dot(u, n) >= 0
};

// Slots 10 to 19 in order.
const ShadowKind KINDS[10] = {
    {true, true, false, true, false},   {true, true, false, false, false},
    {true, false, false, true, false},  {true, false, false, false, false},
    {true, true, true, true, true},     {true, true, true, false, true},
    {false, false, false, true, false}, {false, false, false, false, false},
    {false, false, true, true, false},  {false, false, true, false, false},
};

// c0 world, c4 view-projection, c8 view, c12 the near-plane projection
// (handed over transposed, so its registers hold the rows), c16 the light,
// c17 the length, c18 the plane depth, c19 the blend of the two streams.
std::string vertex_shader(const ShadowKind& k)
{
    std::string s = "    VertexShader = decl { } asm {\n      vs.1.1\n"
                    "      dcl_position v0\n      dcl_normal v3\n      dcl_texcoord0 v7\n";
    if (k.tween)
        s += "      dcl_position1 v1\n      dcl_normal1 v4\n"
             "      sub r0, v1, v0\n      mad r0, r0, c19.xxxx, v0\n"
             "      sub r1.xyz, v4.xyz, v3.xyz\n      mad r1.xyz, r1.xyz, c19.xxx, v3.xyz\n";
    else
        s += "      mov r0, v0\n      mov r1.xyz, v3.xyz\n";
    s += "      m4x4 r2, r0, c0\n      m3x3 r3.xyz, r1, c0\n"
         "      sub r4.xyz, r2.xyz, c16.xyz\n      dp3 r4.w, r4, r4\n      rsq r4.w, r4.w\n"
         "      mul r4.xyz, r4.xyz, r4.www\n      dp3 r5.x, r4, r3\n";
    s += k.reversed ? "      sge r5.y, r5.x, c20.y\n" : "      slt r5.y, r5.x, c20.y\n";
    if (k.main)
        s += "      sge r5.z, v7.x, c20.x\n      mul r5.y, r5.y, r5.z\n";
    s += "      mul r6.xyz, r4.xyz, c17.xyz\n      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz\n";
    if (k.near_cap)
        s += "      m4x4 r7, r2, c8\n      slt r8.x, r7.z, c18.x\n"
             "      mul r9, r2.xxxx, c12\n      mad r9, r2.yyyy, c13, r9\n"
             "      mad r9, r2.zzzz, c14, r9\n      mad r9, r2.wwww, c15, r9\n"
             "      sub r9, r9, r2\n      mad r2, r9, r8.xxxx, r2\n";
    s += "      m4x4 oPos, r2, c4\n      mov oD0, c20.yyyy\n    };\n";
    return s;
}

std::string constants(const ShadowKind& k)
{
    std::string s = "    VertexShaderConstant4[0] = <matWorld>;\n    VertexShaderConstant4[4] = <matViewProj>;\n";
    if (k.capped)
        s += "    VertexShaderConstant4[8] = <matView>;\n    VertexShaderConstant4[12] = <matProjNearPlane>;\n";
    s += "    VertexShaderConstant1[16] = <Light>;\n    VertexShaderConstant1[17] = <Len>;\n";
    if (k.near_cap)
        s += "    VertexShaderConstant1[18] = <ZNear>;\n";
    if (k.tween)
        s += "    VertexShaderConstant1[19] = <Interpolant>;\n";
    s += "    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };\n";
    return s;
}

const char COMMON_STATES[] = "    AlphaBlendEnable = True;\n    SrcBlend = Zero;\n    DestBlend = One;\n"
                             "    ColorOp[0] = Disable;\n    AlphaOp[0] = Disable;\n"
                             "    ZWriteEnable = False;\n    ShadeMode = Flat;\n"
                             "    StencilEnable = True;\n    StencilRef = 1;\n"
                             "    StencilMask = 0xffffffff;\n    StencilWriteMask = 0xffffffff;\n"
                             "    StencilFunc = Always;\n    StencilFail = Keep;\n";

std::string pass_states(const char* extra)
{
    return COMMON_STATES + std::string(extra);
}

std::string make_text(int index, EffectDialect dialect)
{
    const ShadowKind& k = KINDS[index];
    const std::string code = constants(k) + vertex_shader(k);
    std::string t = "MATRIX matWorld;\nMATRIX matViewProj;\n";
    if (k.capped)
        t += "MATRIX matView;\nMATRIX matProjNearPlane;\n";
    t += "VECTOR Light;\nVECTOR Len;\n";
    if (k.near_cap)
        t += "VECTOR ZNear;\n";
    if (k.tween)
        t += "VECTOR Interpolant;\n";
    t += "\n";
    if (!k.capped) {
        // Depth-fail counting: back faces that fail the depth test count up.
        const bool second = index == 7 || index == 9;
        const std::string first_pass = std::string("    ZEnable = True;\n    StencilPass = Keep;\n") +
                                       "    CullMode = " + (second ? "Cw" : "Ccw") + ";\n    StencilZFail = Incr;\n";
        const std::string second_pass = std::string("    ZEnable = True;\n    StencilPass = Keep;\n") +
                                        "    CullMode = " + (second ? "Ccw" : "Cw") + ";\n    StencilZFail = Decr;\n";
        t += effect_technique("T0", effect_pass("P0", pass_states(first_pass.c_str()) + code) +
                                        effect_pass("P1", pass_states(second_pass.c_str()) + code));
        return t;
    }
    // One pass per face orientation, with two-sided stencil switched off in
    // Direct3D 9; Direct3D 8 has none, and its texts hold these passes alone
    // (named T1 in the first tween text, as in Direct3D 9, T0 elsewhere).
    const std::string one_sided = dialect == EffectDialect::direct3d9 ? "    TwoSidedStencilMode = False;\n" : "";
    const std::string first = one_sided + "    CullMode = " + (k.reversed ? "Cw" : "Ccw") + ";\n    StencilPass = Decr;\n";
    const std::string second = one_sided + "    CullMode = " + (k.reversed ? "Ccw" : "Cw") + ";\n    StencilPass = Incr;\n";
    const std::string two_passes =
        effect_pass("P0", pass_states(first.c_str()) + code) + effect_pass("P1", pass_states(second.c_str()) + code);
    if (dialect == EffectDialect::direct3d8)
        return t + effect_technique(index == 4 ? "T1" : "T0", two_passes);
    const char* cw = k.reversed ? "Decr" : "Incr";
    const char* ccw = k.reversed ? "Incr" : "Decr";
    std::string two_sided = std::string("    CullMode = None;\n    TwoSidedStencilMode = True;\n") +
                            "    StencilPass = " + cw + ";\n    CCW_StencilPass = " + ccw + ";\n" +
                            "    StencilZFail = Keep;\n    CCW_StencilZFail = Keep;\n" +
                            "    CCW_StencilFunc = Always;\n    CCW_StencilFail = Keep;\n";
    if (k.near_cap)
        two_sided += "    ZFunc = Less;\n";
    t += effect_technique("T0", effect_pass("P0", pass_states(two_sided.c_str()) + code));
    t += effect_technique("T1", two_passes);
    return t;
}

} // namespace

const char* shadow_effect_text(int index)
{
    static const auto texts = [] {
        std::array<std::string, 10> made;
        for (int i = 0; i < 10; ++i)
            made[i] = effect_text_in_dialect(make_text(i, RENDER_EFFECT_DIALECT), RENDER_EFFECT_DIALECT);
        return made;
    }();
    return index >= 0 && index < 10 ? texts[index].c_str() : nullptr;
}
