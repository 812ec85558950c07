// The four two-texture effects: two textures over the diffuse colour, in one
// pass, or in two with the second texture blended over the first.
#include "engine/builtin_effects.h"

#include <string>

namespace {

struct TwoTextureOps {
    const char* stage0;       // colour and alpha op of stage 0
    const char* stage1;       // colour op of stage 1
    const char* second_src;   // blend of the second pass
    const char* second_dest;
};

// Modulate/modulate, modulate/add, add/modulate, add/add. A signed add keeps
// mid-grey neutral on the second texture.
const TwoTextureOps OPS[4] = {
    {"Modulate", "Modulate", "DestColor", "Zero"},
    {"Modulate", "AddSigned", "One", "One"},
    {"Add", "Modulate", "DestColor", "Zero"},
    {"Add", "Add", "One", "One"},
};

std::string make_text(const TwoTextureOps& ops, bool add_first_pass)
{
    const std::string s0 = ops.stage0;
    const std::string first = add_first_pass ? "Add" : "Modulate";
    std::string t;
    t += "TEXTURE tex1;\nTEXTURE tex2;\nDWORD coord0;\nDWORD coord1;\n\n";
    t += "TECHNIQUE T0\n{\n  PASS P0\n  {\n";
    t += "    Texture[0] = <tex1>;\n    TexCoordIndex[0] = <coord0>;\n";
    t += "    Texture[1] = <tex2>;\n    TexCoordIndex[1] = <coord1>;\n";
    t += "    AddressU[0] = Wrap;\n    AddressV[0] = Wrap;\n    AddressU[1] = Wrap;\n    AddressV[1] = Wrap;\n";
    t += "    MinFilter[0] = Linear;\n    MagFilter[0] = Linear;\n";
    t += "    MinFilter[1] = Linear;\n    MagFilter[1] = Linear;\n";
    t += "    ColorOp[0] = " + s0 + ";\n    ColorArg1[0] = Texture;\n    ColorArg2[0] = Diffuse;\n";
    t += "    AlphaOp[0] = " + s0 + ";\n    AlphaArg1[0] = Texture;\n    AlphaArg2[0] = Diffuse;\n";
    t += std::string("    ColorOp[1] = ") + ops.stage1 + ";\n";
    t += "    ColorArg1[1] = Texture;\n    ColorArg2[1] = Current;\n";
    t += "    AlphaOp[1] = Modulate;\n    AlphaArg1[1] = Texture;\n    AlphaArg2[1] = Current;\n";
    t += "  }\n}\n\n";
    t += "TECHNIQUE T1\n{\n  PASS P0\n  {\n";
    t += "    Texture[0] = <tex1>;\n    TexCoordIndex[0] = <coord0>;\n";
    t += "    AddressU[0] = Wrap;\n    AddressV[0] = Wrap;\n    MinFilter[0] = Linear;\n    MagFilter[0] = Linear;\n";
    t += "    ColorOp[0] = " + first + ";\n    ColorArg1[0] = Texture;\n    ColorArg2[0] = Diffuse;\n";
    t += "    AlphaOp[0] = " + first + ";\n    AlphaArg1[0] = Texture;\n    AlphaArg2[0] = Diffuse;\n";
    t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n";
    t += "  }\n  PASS P1\n  {\n";
    t += std::string("    AlphaBlendEnable = True;\n    SrcBlend = ") + ops.second_src + ";\n    DestBlend = " +
         ops.second_dest + ";\n";
    t += "    Texture[0] = <tex2>;\n    TexCoordIndex[0] = <coord1>;\n";
    t += "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Texture;\n";
    t += "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Diffuse;\n";
    t += "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n";
    t += "  }\n}\n";
    return t;
}

} // namespace

const char* two_texture_effect_text(int index)
{
    static const std::string texts[4] = {
        make_text(OPS[0], false),
        make_text(OPS[1], false),
        make_text(OPS[2], false),
        make_text(OPS[3], true),
    };
    return index >= 0 && index < 4 ? texts[index].c_str() : nullptr;
}
