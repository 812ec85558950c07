#include "platform/d3dx9/effect_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The shape the engine's shader compiler writes, indentation and all.
const char COMPILED[] =
    "TEXTURE tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR alpha;\n"
    "DWORD transparent;\n"
    "\n"
    "TECHNIQUE T0\n"
    "{\n"
    "  \n"
    "  PASS P0\n"
    "  {\n"
    "    Texture[0] = <tex>;\n"
    "    AlphaOp[0] = SelectArg2;\n"
    "    ColorArg1[0] = Texture;\n"
    "    TexCoordIndex[0] = 0;\n"
    "    AlphaRef = 0x80;\n"
    "    StencilMask = 0xffffffff;\n"
    "    SrcBlend = invDestColor;\n"
    "    AlphaBlendEnable = <transparent>;\n"
    "    CullMode = CCW;\n"
    "    MipFilter[1] = None;\n"
    "    StencilPass = Incr;\n"
    "    Zbias = 2;\n"
    "    \n"
    "    \n"
    "    VertexShaderConstant4[0] = <WORLD>;\n"
    "    VertexShaderConstant4[4] = <VIEWPROJ>;\n"
    "    VertexShaderConstant1[8] = <alpha>;\n"
    "    VertexShaderConstant1[13] = { 3.1416f,-0.1592f,6.2832f,4.7124f };\n"
    "    \n"
    "    VertexShader =\n"
    "    decl\n"
    "    {\n"
    "    }\n"
    "    asm\n"
    "    {\n"
    "      vs.1.1\n"
    "      dcl_position v0\n"
    "      dcl_texcoord0 v7\n"
    "      m4x4 r0,v0,c0\n"
    "      m4x4 oPos,r0,c4\n"
    "      mov oT0,v7\n"
    "    };\n"
    "    \n"
    "    PixelShader =\n"
    "    asm\n"
    "    {\n"
    "      ps.1.4\n"
    "      \n"
    "      def  c0, 0.5000,0.5000,0.5000,0.5000\n"
    "      \n"
    "      texld r0,t0\n"
    "      mul r0,r0,c0\n"
    "    };\n"
    "    \n"
    "  }\n"
    "}\n"
    "\n";

TEST(EffectParse, CompilerOutputParsesIntoParametersPassesAndShaders)
{
    EffectDesc d;
    std::string error;
    ASSERT_TRUE(effect_parse(COMPILED, std::strlen(COMPILED), &d, &error)) << error;
    ASSERT_EQ(d.params.size(), 5u);
    EXPECT_EQ(d.params[0].name, "tex");
    EXPECT_EQ(d.params[0].type, EffectParamType::Texture);
    EXPECT_EQ(d.params[2].type, EffectParamType::Matrix);
    EXPECT_EQ(d.params[3].type, EffectParamType::Vector);
    EXPECT_EQ(d.params[4].type, EffectParamType::Dword);
    ASSERT_EQ(d.techniques.size(), 1u);
    EXPECT_EQ(d.techniques[0].name, "T0");
    ASSERT_EQ(d.techniques[0].passes.size(), 1u);
    const std::vector<EffectAssignment>& a = d.techniques[0].passes[0].assignments;
    ASSERT_EQ(a.size(), 18u);

    struct Expect {
        const char* state;
        int index;
        EffectValueSource source;
        DWORD value;
        int line;
    };
    const Expect expected[] = {
        {"Texture", 0, EffectValueSource::Parameter, 0, 12},
        {"AlphaOp", 0, EffectValueSource::Literal, D3DTOP_SELECTARG2, 13},
        {"ColorArg1", 0, EffectValueSource::Literal, D3DTA_TEXTURE, 14},
        {"TexCoordIndex", 0, EffectValueSource::Literal, 0, 15},
        {"AlphaRef", 0, EffectValueSource::Literal, 0x80, 16},
        {"StencilMask", 0, EffectValueSource::Literal, 0xffffffffu, 17},
        {"SrcBlend", 0, EffectValueSource::Literal, D3DBLEND_INVDESTCOLOR, 18},
        {"AlphaBlendEnable", 0, EffectValueSource::Parameter, 0, 19},
        {"CullMode", 0, EffectValueSource::Literal, D3DCULL_CCW, 20},
        {"MipFilter", 1, EffectValueSource::Literal, D3DTEXF_NONE, 21},
        {"StencilPass", 0, EffectValueSource::Literal, D3DSTENCILOP_INCR, 22},
    };
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        const Expect& e = expected[i];
        EXPECT_STREQ(a[i].state->name, e.state) << i;
        EXPECT_EQ(a[i].index, e.index) << e.state;
        EXPECT_EQ(a[i].source, e.source) << e.state;
        if (e.source == EffectValueSource::Literal) {
            EXPECT_EQ(a[i].value, e.value) << e.state;
        }
        EXPECT_EQ(a[i].line, e.line) << e.state;
    }
    EXPECT_EQ(a[0].param, 0);
    EXPECT_EQ(a[7].param, 4);
    // The old integer bias becomes a float depth bias pulling toward the viewer.
    EXPECT_EQ(a[11].state->code, static_cast<DWORD>(D3DRS_DEPTHBIAS));
    float bias;
    std::memcpy(&bias, &a[11].value, sizeof bias);
    EXPECT_FLOAT_EQ(bias, -2.0f / 65536.0f);
    EXPECT_EQ(a[12].state->code, 4u);
    EXPECT_EQ(a[12].param, 1);
    EXPECT_EQ(a[13].index, 4);
    EXPECT_EQ(a[14].param, 3);
    EXPECT_EQ(a[15].index, 13);
    ASSERT_EQ(a[15].floats.size(), 4u);
    EXPECT_FLOAT_EQ(a[15].floats[1], -0.1592f);
    EXPECT_EQ(a[16].source, EffectValueSource::Shader);
    EXPECT_EQ(a[17].source, EffectValueSource::Shader);
    ASSERT_EQ(d.shaders.size(), 2u);
    EXPECT_FALSE(d.shaders[a[16].shader].pixel);
    EXPECT_EQ(d.shaders[a[16].shader].inputs.size(), 2u);
    EXPECT_NE(d.shaders[a[16].shader].glsl.find("o_T0 = v7;"), std::string::npos);
    EXPECT_TRUE(d.shaders[a[17].shader].pixel);
    EXPECT_NE(d.shaders[a[17].shader].glsl.find("r0 = r0 * vec4(0.5, 0.5, 0.5, 0.5);"), std::string::npos);
}

TEST(EffectParse, KeywordsStatesAndWordsIgnoreCase)
{
    const char text[] = "texture t; matrix m; dword d;\n"
                        "technique A { pass { TEXTURE[1] = <t>; colorop[2] = MODULATE2X; zenable = true;\n"
                        "  ccw_stencilfunc = always; twosidedstencilmode = TRUE; vertexshader = null; } }\n"
                        "Technique B { Pass p { ZFUNC = lessequal; } }";
    EffectDesc d;
    std::string error;
    ASSERT_TRUE(effect_parse(text, sizeof text - 1, &d, &error)) << error;
    ASSERT_EQ(d.techniques.size(), 2u);
    const std::vector<EffectAssignment>& a = d.techniques[0].passes[0].assignments;
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].index, 1);
    EXPECT_EQ(a[1].value, static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(a[2].value, static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(a[3].state->code, static_cast<DWORD>(D3DRS_CCW_STENCILFUNC));
    EXPECT_EQ(a[3].value, static_cast<DWORD>(D3DCMP_ALWAYS));
    EXPECT_EQ(a[4].value, 1u);
    EXPECT_EQ(a[5].source, EffectValueSource::Shader);
    EXPECT_EQ(a[5].shader, -1);
    EXPECT_EQ(d.techniques[1].passes[0].name, "p");
    EXPECT_EQ(d.techniques[1].passes[0].assignments[0].value, static_cast<DWORD>(D3DCMP_LESSEQUAL));
}

struct Refusal {
    const char* text;
    const char* error;
};

TEST(EffectParse, RefusalsNameTheLineAndTheFault)
{
    const Refusal cases[] = {
        {"MATRIX m;\nTECHNIQUE T0 { PASS P0 {\n  Bogus = 1; } }", "effect(3): unknown state 'Bogus'"},
        {"TECHNIQUE T0 { PASS P0 {\n\n  CullMode = Sideways; } }", "effect(3): unknown value 'Sideways' for CullMode"},
        {"TECHNIQUE T0 { PASS P0 {\n  SrcBlend = Incr; } }", "effect(2): unknown value 'Incr' for SrcBlend"},
        {"TECHNIQUE T0 { PASS P0 {\n  Texture[0] = <missing>; } }", "effect(2): unknown parameter 'missing'"},
        {"VECTOR v;\nTECHNIQUE T0 { PASS P0 {\n  Texture[0] = <v>; } }",
         "effect(3): parameter 'v' has the wrong type for Texture"},
        {"TEXTURE t;\nTECHNIQUE T0 { PASS P0 {\n  VertexShaderConstant4[0] = <t>; } }",
         "effect(3): parameter 't' has the wrong type for VertexShaderConstant4"},
        {"MATRIX m;\nTECHNIQUE T0 { PASS P0 {\n  VertexShaderConstant4[93] = <m>; } }",
         "effect(3): constants 93..96 out of range for VertexShaderConstant4"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShaderConstant1[96] = { 1, 2, 3, 4 }; } }",
         "effect(2): index 96 out of range for VertexShaderConstant1"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShaderConstant1[0] = { 1, 2, 3 }; } }",
         "effect(2): constant values come in groups of four"},
        {"TECHNIQUE T0 { PASS P0 {\n  ColorOp[8] = Add; } }", "effect(2): index 8 out of range for ColorOp"},
        {"TECHNIQUE T0 { PASS P0 {\n  ZEnable = True } }", "effect(2): expected ';', found '}'"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShader = decl {} asm {\n    vs.1.1\n    mov r0, null\n  }; } }",
         "effect(4): empty operand 'null'"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShader = decl {\n stream 0; float v15[3]; } asm {\n  }; } }",
         "effect(2): unreadable decl entry 'float v15[3]'"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShader = decl { float ; } asm {\n  }; } }",
         "effect(2): unreadable decl entry 'float '"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShader = asm {\n    vs.1.1\n    m4x4 oPos, v0, c0\n    mov r12, v0\n  }; } }",
         "effect(5): temporary register r12 out of range (vs.1.1 has r0..r11)"},
        {"TECHNIQUE T0 { PASS P0 {\n  PixelShader = asm {\n    ps.1.4\n\n    add r6, r0, r1\n  }; } }",
         "effect(5): register 'r6' cannot be written in ps.1.4 (r0..r5 only)"},
        {"TECHNIQUE T0 { PASS P0 {\n  VertexShader = asm {\n    vs.1.1\n", "effect(2): shader block is never closed"},
        {"TECHNIQUE T0 { PASS P0 {\n  ZEnable = True;", "effect(2): pass 'P0' is never closed"},
        {"TEXTURE t;\nTEXTURE t;", "effect(2): parameter 't' declared twice"},
        {"MATRIX m;\n", "effect(2): no technique"},
        {"FLOAT f;", "effect(1): unexpected 'FLOAT'"},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = 0x; } }", "effect(1): unknown value '0x' for AlphaRef"},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = @; } }", "effect(1): unknown value '@' for AlphaRef"},
        // Numbers without a 32-bit or an index form.
        {"TECHNIQUE T0 { PASS P0 {\n  AlphaRef = 5000000000; } }", "effect(2): value '5000000000' out of range for AlphaRef"},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = 4294967296; } }", "effect(1): value '4294967296' out of range for AlphaRef"},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = -2147483649; } }", "effect(1): value '-2147483649' out of range for AlphaRef"},
        {"TECHNIQUE T{PASS{Texture[6E66", "effect(1): index 6E66 out of range for Texture"},
        {"TECHNIQUE T{PASS{ColorOp[1e999]=Add;}}", "effect(1): index 1e999 out of range for ColorOp"},
    };
    for (const Refusal& c : cases) {
        EffectDesc d;
        std::string error;
        EXPECT_FALSE(effect_parse(c.text, std::strlen(c.text), &d, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(d.techniques.empty());
    }
}

TEST(EffectParse, WholeNumberStatesTakeTheFull32BitRange)
{
    const struct {
        const char* text;
        DWORD value;
    } cases[] = {
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = 4294967295; } }", 0xFFFFFFFFu},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = -2147483648; } }", 0x80000000u},
        {"TECHNIQUE T0 { PASS P0 { AlphaRef = 0xFFFFFFFF; } }", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        EffectDesc d;
        std::string error;
        ASSERT_TRUE(effect_parse(c.text, std::strlen(c.text), &d, &error)) << error;
        EXPECT_EQ(d.techniques[0].passes[0].assignments[0].value, c.value) << c.text;
    }
}

TEST(EffectParse, DamagedTextNeverOverrunsOrHangs)
{
    // Every prefix of a full effect either parses or is refused with a message.
    const size_t n = std::strlen(COMPILED);
    for (size_t len = 0; len < n; ++len) {
        EffectDesc d;
        std::string error;
        if (!effect_parse(COMPILED, len, &d, &error)) {
            EXPECT_EQ(error.rfind("effect(", 0), 0u) << len;
        }
    }
}

TEST(EffectParse, DamagedCharactersNeverCrash)
{
    // Every character of a full effect replaced in turn by punctuation that
    // upsets the structure: each text parses or is refused with a message.
    std::string text = COMPILED;
    for (size_t i = 0; i < text.size(); ++i) {
        const char saved = text[i];
        for (char bad : {'}', ';', '[', '\0'}) {
            text[i] = bad;
            EffectDesc d;
            std::string error;
            if (!effect_parse(text.data(), text.size(), &d, &error)) {
                EXPECT_EQ(error.rfind("effect(", 0), 0u) << i << " " << bad;
            }
        }
        text[i] = saved;
    }
}

} // namespace

TEST(EffectParse, DeclarationEntriesGiveEachRegisterTheMeaningOfItsStream)
{
    struct Case {
        const char* decl;
        unsigned char v1_usage, v1_usage_index;
    } cases[] = {
        {"stream 0; float v0[3]; stream 1; float v1[3]; float v4[3];", 0, 1}, // second position
        {"float v0[3]; float v1[4]; ubyte v2[4];", 1, 0},                     // blend weight
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("TECHNIQUE T0 { PASS P0 {\n  VertexShader = decl { ") + c.decl +
                                 " } asm {\n    vs.1.1\n    add r0, v0, v1\n    add oPos, r0, v4\n  }; } }";
        EffectDesc d;
        std::string error;
        ASSERT_TRUE(effect_parse(text.data(), text.size(), &d, &error)) << error;
        ASSERT_EQ(d.shaders.size(), 1u);
        bool found = false;
        for (const GlslVertexInput& in : d.shaders[0].inputs) {
            if (in.reg == 1) {
                found = true;
                EXPECT_EQ(in.usage, c.v1_usage) << c.decl;
                EXPECT_EQ(in.usage_index, c.v1_usage_index) << c.decl;
            }
            if (in.reg == 4) {
                EXPECT_EQ(in.usage, 3) << "v4 is the second normal";
                EXPECT_EQ(in.usage_index, 1);
            }
        }
        EXPECT_TRUE(found) << c.decl;
    }
}
