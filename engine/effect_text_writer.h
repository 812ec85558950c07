// Small pieces of effect text shared by the built-in effects written in code.
#pragma once

#include <string>

// "<prefix><n><suffix>", e.g. "c8" or "[0]". Built by appending: GCC 12 at
// -O2 and above reports a false overlap (-Wrestrict) for "literal" + a
// temporary string.
inline std::string effect_numbered(const char* prefix, int n, const char* suffix = "")
{
    std::string s = prefix;
    s += std::to_string(n);
    s += suffix;
    return s;
}

// A texture stage with wrap addressing and linear filtering: colour
// op(texture, arg2); alpha modulated on stage 0, passed on after it.
inline std::string effect_stage(int i, const char* texture, const char* colour_op, const char* arg2)
{
    const std::string n = effect_numbered("[", i, "]");
    std::string s = "    Texture" + n + " = <" + texture + ">;\n";
    s += "    AddressU" + n + " = Wrap;\n    AddressV" + n + " = Wrap;\n";
    s += "    MinFilter" + n + " = Linear;\n    MagFilter" + n + " = Linear;\n";
    s += "    ColorOp" + n + " = " + colour_op + ";\n    ColorArg1" + n + " = Texture;\n";
    s += "    ColorArg2" + n + " = " + arg2 + ";\n";
    s += "    AlphaOp" + n + " = " + (i == 0 ? "Modulate" : "SelectArg2") + ";\n";
    s += "    AlphaArg1" + n + " = Texture;\n    AlphaArg2" + n + " = " + arg2 + ";\n";
    return s;
}

inline std::string effect_stage_off(int i)
{
    const std::string n = effect_numbered("[", i, "]");
    return "    ColorOp" + n + " = Disable;\n    AlphaOp" + n + " = Disable;\n";
}

inline std::string effect_pass(const char* name, const std::string& body)
{
    return std::string("  PASS ") + name + "\n  {\n" + body + "  }\n";
}

inline std::string effect_technique(const char* name, const std::string& passes)
{
    return std::string("TECHNIQUE ") + name + "\n{\n" + passes + "}\n\n";
}

// Alpha blending over the frame when the "transparent" parameter is set.
constexpr const char EFFECT_TRANSPARENT_BLEND[] =
    "    AlphaBlendEnable = <transparent>;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n";
// The pass multiplies what is drawn (twice, for signed light maps).
constexpr const char EFFECT_MULTIPLY_BLEND[] =
    "    AlphaBlendEnable = True;\n    SrcBlend = DestColor;\n    DestBlend = SrcColor;\n";
// Writes depth and stencil only.
constexpr const char EFFECT_NO_COLOUR[] =
    "    AlphaBlendEnable = True;\n    SrcBlend = Zero;\n    DestBlend = One;\n    ShadeMode = Flat;\n";

// Vertex code lines: brightness 1 - sum of strength / distance over three
// lights (positions c8-c10, strengths c11-c13, c14.x = 1) from the world
// position in r0, times the vertex colour v5, into oD0. Uses r1, r2.
inline std::string effect_light_falloff_code()
{
    std::string s;
    for (int k = 0; k < 3; ++k) {
        const std::string light = effect_numbered("c", 8 + k);
        const std::string var = effect_numbered("c", 11 + k);
        s += "      sub r1.xyz, r0.xyz, " + light + ".xyz\n      dp3 r1.w, r1, r1\n      rsq r1.w, r1.w\n";
        s += k == 0 ? "      mul r2.x, " + var + ".x, r1.w\n" : "      mad r2.x, " + var + ".x, r1.w, r2.x\n";
    }
    s += "      sub r2.x, c14.x, r2.x\n      mul oD0.xyz, v5.xyz, r2.xxx\n      mov oD0.w, v5.w\n";
    return s;
}

inline std::string effect_light_constants()
{
    return "    VertexShaderConstant1[8] = <vecLight1>;\n    VertexShaderConstant1[9] = <vecLight2>;\n"
           "    VertexShaderConstant1[10] = <vecLight3>;\n    VertexShaderConstant1[11] = <vecVar1>;\n"
           "    VertexShaderConstant1[12] = <vecVar2>;\n    VertexShaderConstant1[13] = <vecVar3>;\n";
}
