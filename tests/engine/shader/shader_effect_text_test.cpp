// Whole effect texts of small scripts, and the driver's choices: registers,
// techniques, passes and the inheritance of blocks.
#include <gtest/gtest.h>

#include "app/presentation_scripts.h"
#include "tests/engine/shader/shader_test_scripts.h"
#include "tests/fixtures/text3d_effect.h"

namespace {

// Compiles scripts into effect text and checks either that text or the tables the compiler keeps
// beside it. Tests that need only the text go through this helper, which uses a new compiler for
// each call and hands back the result of compile when asked. The others keep the compiler, because
// register numbers, constant values and the unindented output lines are read from its members
// after compile. The flags passed to compile decide which technique qualifies and how vertex
// inputs are declared.
std::string compile_text(const std::string& script, uint32_t flags = 0x10002, int* result = nullptr) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    int ok = compiler.compile(script, flags);
    if (result) *result = ok;
    return compiler.fetch_text(0);
}

// The whole text is compared, so a change in spacing, order or number format fails here as well.
TEST(ShaderEffectText, ReflectScriptGivesTheWholeIndentedEffect) {
    int result = 0;
    EXPECT_EQ(compile_text(TEST_REFLECT_SCRIPT, 0x10002, &result), TEXT3D_EFFECT);
    EXPECT_EQ(result, 1);
}

TEST(ShaderEffectText, FinScriptPassesShareCodeAndKeepTheirOwnStates) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    ASSERT_EQ(compiler.compile(EDGE_EXTRUSION_SCRIPT, 0x10002), 1);
    std::vector<std::string> lines = test_lines(compiler.fetch_text(0));
    // Searching from a given line keeps a lookup for pass 1 from finding the same text in pass 0.
    // A text that is not found gives lines.size(), which is past the end and must not be used as
    // an index.
    auto at = [&](const std::string& text, size_t from) {
        for (size_t i = from; i < lines.size(); i++)
            if (lines[i] == text) return i;
        return lines.size();
    };
    size_t p0 = at("  PASS P0", 0), p1 = at("  PASS P1", 0);
    ASSERT_LT(p0, p1);
    // Also covers the case where pass 1 was not found, before p1 is used as an index.
    ASSERT_LT(p1, lines.size());
    const std::vector<std::string> states = {
        "    Texture[0] = <tex>;",     "    AlphaOp[0] = SelectArg2;", "    AlphaOp[1] = Disable;",
        "    AlphaArg2[0] = Diffuse;", "    ColorOp[0] = Modulate;",   "    ColorOp[1] = Disable;",
        "    ColorArg1[0] = Texture;", "    ColorArg2[0] = Diffuse;",  "    TexCoordIndex[0] = 0;",
        "    AlphaBlendEnable = True;", "    SrcBlend = SrcAlpha;",     "    DestBlend = One;",
        "    ZEnable = False;",        "    ZWriteEnable = False;",    "    ShadeMode = Gouraud;",
        "    CullMode = Ccw;",         "    "};
    // Skips the PASS line and its opening brace. The last entry, a line of indentation only, marks
    // the end of the states.
    for (size_t i = 0; i < states.size(); i++) EXPECT_EQ(lines[p0 + 2 + i], states[i]) << i;
    // The cull mode is entry 15 of the list above; it is the state checked here as differing in
    // pass 1.
    EXPECT_EQ(lines[p1 + 2 + 15], "    CullMode = Cw;");
    const std::vector<std::string> constants = {
        "VertexShaderConstant4[0] = <WORLD>;",    "VertexShaderConstant4[4] = <VIEWPROJ>;",
        "VertexShaderConstant1[8] = <longueur>;", "VertexShaderConstant1[9] = <Light>;",
        "VertexShaderConstant1[10] = <Decal>;",
        "VertexShaderConstant1[11] = { 0.0000f,0.0000f,0.0000f,0.0000f };",
        "VertexShaderConstant1[12] = { 1.0000f,1.0000f,1.0000f,1.0000f };",
        "VertexShaderConstant1[13] = { 0.5000f,0.5000f,0.5000f,0.5000f };",
        "VertexShaderConstant1[14] = { 3.1416f,0.1592f,6.2832f,4.7124f };"};
    // Constants follow one another without gaps: two matrices of four registers, three vectors at
    // 8 to 10, the script's own constants at 11 to 13, then the compiler's built-in ones from 14.
    size_t first = at("    VertexShaderConstant4[0] = <WORLD>;", p0);
    for (size_t i = 0; i < constants.size(); i++) EXPECT_EQ(lines[first + i], "    " + constants[i]);
    // Pass 1 has no code blocks of its own: it runs pass 0's code.
    const std::vector<std::string> code = {
        "m4x4 r0,v0,c0", "m3x3 r1,v3,c0", "mov r1.w,c15.x", "sub r2,r0,c9",  "dp3 r3,r2,r1",
        "sge r3,r3,c11", "mov r4,r0",     "dp3 r8,r2,r2",   "rsq r9,r8.w",   "mul r7,r2,r9",
        "mul r6,r3,r7",  "mul r5,c8,r6",  "add r4,r4,r5",   "m4x4 oPos,r4,c4", "sub oD0,c13,r3",
        "mov oT0,v7"};
    for (size_t pass_line : {p0, p1}) {
        // The code starts right after the last input declaration, so an extra or missing
        // instruction shifts the lines and fails.
        size_t start = at("      dcl_texcoord0 v7", pass_line) + 1;
        for (size_t i = 0; i < code.size(); i++) EXPECT_EQ(lines[start + i], "      " + code[i]) << i;
        EXPECT_EQ(lines[start + code.size()], "    };");
    }
}

// Registers are given out in declaration order, four to a matrix and one to the other kinds. An
// array is split into numbered elements, so lights2 is 9 + 2 = 11, and the bare name lights is not
// known. Pixel constants and textures take no vertex register, which is why trigo_mod directly
// follows nul.
TEST(ShaderEffectText, RegistersFollowDeclarationOrder) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    compiler.compile("[DEFINES] MATRIX WORLD; MATRIX VIEWPROJ; VECTOR longueur; VECTOR lights[3]; MATRIX m[2];"
                     " DWORD flag; CONST half=0.5; CONST zero; CONST nul=; PSCONST p=1,2; TEXTURE a; TEXTURE b;",
                     0x10002);
    struct Case {
        const char* name;
        int reg;
        int count;
    } cases[] = {{"WORLD", 0, 4},  {"VIEWPROJ", 4, 4}, {"longueur", 8, 1}, {"lights0", 9, 1},  {"lights2", 11, 1},
                 {"m0", 12, 4},    {"m1", 16, 4},      {"flag", 20, 1},    {"half", 21, 1},    {"zero", 22, 1},
                 {"nul", 23, 1},   {"trigo_mod", 24, 1}, {"trigo_cst4", 28, 1}};
    for (const Case& c : cases) {
        // The lookup leaves its answer in found_register and found_register_count, so both must be
        // read before the next lookup.
        ASSERT_TRUE(compiler.find_constant(c.name)) << c.name;
        EXPECT_EQ(compiler.found_register, c.reg) << c.name;
        EXPECT_EQ(compiler.found_register_count, c.count) << c.name;
    }
    EXPECT_FALSE(compiler.find_constant("lights"));
    // 24 registers from the script and five built-in ones, 24 to 28.
    EXPECT_EQ(compiler.register_count, 29);
    // Values not given are filled with zero. Vertex constants carry an f suffix, while pixel
    // constants are written without one.
    EXPECT_EQ(compiler.constant_values[21], "0.5000f,0.0000f,0.0000f,0.0000f");
    EXPECT_EQ(compiler.constant_values[22], "0.0000f,0.0000f,0.0000f,0.0000f");
    EXPECT_EQ(compiler.constant_values[23], "0.0000f,0.0000f,0.0000f,0.0000f");
    EXPECT_EQ(compiler.pixel_constant_values[0], "1.0000,2.0000,0.0000,0.0000");
    EXPECT_EQ(compiler.texture_count, 2);
    // No technique: declarations only.
    EXPECT_EQ(compiler.fetch_text(0),
              "TEXTURE a;\nTEXTURE b;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR longueur;\nVECTOR lights0;\n"
              "VECTOR lights1;\nVECTOR lights2;\nMATRIX m0;\nMATRIX m1;\nDWORD flag;\n\n");
}

TEST(ShaderEffectText, FirstQualifyingTechniqueIsCompiledAsT0) {
    const std::string script =
        "[DEFINES] VECTOR a; VECTOR b;\n"
        "[TECHNIQUE] pixel SHADERS [PASS0] [POSITION] oPos=a;\n"
        "[TECHNIQUE] bump dot3 multitexture [PASS0] [POSITION] oPos=b; [pass1] [DIFFUSE] oDiffuse=a;\n"
        "[TECHNIQUE] fallback [PASS0] [POSITION] oPos=a+b;\n";
    // Techniques are tried in script order and the first whose needs are met is used. 0x2000
    // admits the SHADERS one. The second needs both bits of 0x1800, so 0x1000 alone falls through
    // to the last, which asks for nothing.
    struct Case {
        uint32_t caps;
        const char* first_code;
        int passes;
    } cases[] = {
        {0x2000, "mov oPos,c0", 1},
        {0x1800, "mov oPos,c1", 2},
        {0x1000, "add oPos,c0,c1", 1},
        {0x0, "add oPos,c0,c1", 1},
    };
    for (const Case& c : cases) {
        std::string text = compile_text(script, 0x10002 | c.caps);
        // The script gives no vertex format, so the first instruction stands directly under vs.1.1
        // with no dcl lines between.
        EXPECT_NE(text.find("      vs.1.1\n      " + std::string(c.first_code) + "\n"), std::string::npos) << c.caps;
        EXPECT_EQ(text.find("TECHNIQUE T1"), std::string::npos);
        EXPECT_EQ(text.find("PASS P1") != std::string::npos, c.passes == 2) << c.caps;
    }
    // Pass 1 of the bump technique inherits pass 0's position code.
    std::string bump = compile_text(script, 0x11802);
    size_t p1 = bump.find("PASS P1");
    EXPECT_NE(bump.find("mov oPos,c1", p1), std::string::npos);
    EXPECT_NE(bump.find("mov oD0,c0", p1), std::string::npos);
    // The first match in the whole text is the one in pass 1, so pass 0 has no diffuse code.
    EXPECT_EQ(bump.find("mov oD0,c0"), bump.find("mov oD0,c0", p1));
}

TEST(ShaderEffectText, ScriptWithoutQualifyingTechniqueHasOnlyDeclarations) {
    // One script has no technique at all, the other only one that needs SHADERS while the flags
    // lack 0x2000. Neither counts as an error: compile still returns 1 and the declarations are
    // written.
    for (const char* script : {"[DEFINES] VECTOR a; [POSITION] oPos=a;",
                               "[DEFINES] VECTOR a; [TECHNIQUE] x SHADERS [PASS0] [POSITION] oPos=a;"}) {
        int result = 0;
        EXPECT_EQ(compile_text(script, 0x10002, &result), "VECTOR a;\n\n") << script;
        EXPECT_EQ(result, 1);
    }
}

// Vertex blocks pass from one pass to the next, but the pixel shader and the render states belong
// to the pass that names them.
TEST(ShaderEffectText, ShaderAndRenderStatesAreNotInherited) {
    const std::string script =
        "[DEFINES] PSCONST k=0.5,0.25; TEXTURE t;\n"
        "[TECHNIQUE] x [PASS0] [POSITION] oPos=iPos; [SHADER] Out=sample(0,Tex0)*k;\n"
        "[RENDER_STATE] Blend True AlphaRef 0X8\n"
        "[PASS1] [DIFFUSE] oDiffuse=iDiffuse;\n";
    std::string text = compile_text(script);
    size_t p1 = text.find("PASS P1");
    // Needed before the split, since substr throws when given npos.
    ASSERT_NE(p1, std::string::npos);
    std::string pass0 = text.substr(0, p1), pass1 = text.substr(p1);
    EXPECT_NE(pass0.find("    AlphaBlendEnable = True;\n    AlphaRef = 0x80;\n"), std::string::npos);
    EXPECT_NE(pass0.find("      ps.1.4\n      \n      def  c0, 0.5000,0.2500,0.0000,0.0000\n      \n"
                         "      texld r0,t0\n      mul r0,r0,c0\n    };\n"),
              std::string::npos);
    EXPECT_EQ(pass1.find("AlphaBlendEnable"), std::string::npos);
    EXPECT_EQ(pass1.find("PixelShader"), std::string::npos);
    // The inherited position code comes first, then the pass's own diffuse code.
    EXPECT_NE(pass1.find("mov oPos,v0\n      mov oD0,v5\n"), std::string::npos);
}

// With 0x10000 set, the inputs are dcl lines inside the asm block; without it they are typed
// arrays in the decl block, and the other list stays empty. Registers follow the kind of input,
// not the order of the words: TEX1 is v8 and TEX2 is v9 even when TEX2 is written first. MORPH
// replaces the rest of the format, so DIFFUSE beside it adds nothing.
TEST(ShaderEffectText, VertexInputDeclarationsFollowTheFormatAndFlag) {
    struct Case {
        const char* format;
        uint32_t flags;
        const char* decl;
        const char* dcl;
    } cases[] = {
        {"XYZ NORMAL TEX0", 0x10002, "", "dcl_position v0\ndcl_normal v3\ndcl_texcoord0 v7\n"},
        {"XYZ NORMAL TEX0", 0x2, "float v0[3];\nfloat v3[3];\nfloat v7[2];\n", ""},
        {"TEX2 blend DIFFUSE XYZ SPECULAR TEX1", 0x2,
         "float v0[3];\nfloat v1[4];\nubyte v2[4];\nd3dcolor v5[1];\nd3dcolor v6[1];\nfloat v8[2];\nfloat v9[2];\n", ""},
        {"TEX2 BLEND DIFFUSE XYZ SPECULAR TEX1", 0x10002, "",
         "dcl_position v0\ndcl_blendweight v1\ndcl_blendindices v2\ndcl_color0 v5\ndcl_color1 v6\n"
         "dcl_texcoord1 v8\ndcl_texcoord2 v9\n"},
        {"XYZ MORPH DIFFUSE", 0x2,
         "stream 0;\nfloat v0[3];\nfloat v3[3];\nfloat v7[2];\nstream 1;\nfloat v1[3];\nfloat v4[3];\nfloat v8[2];\n", ""},
        {"MORPH", 0x10002, "", "dcl_position0 v0\ndcl_position1 v1\ndcl_normal0 v3\ndcl_normal1 v4\ndcl_texcoord v7\n"},
    };
    for (const Case& c : cases) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        compiler.compile(std::string("[VERTEXFORMAT] ") + c.format + " [TECHNIQUE] x [PASS0]", c.flags);
        std::string joined;
        // The output lines are not indented yet, which is why the expected braces stand at the
        // left edge.
        for (const std::string& l : compiler.output) joined += l + "\n";
        EXPECT_NE(joined.find(std::string("decl\n{\n") + c.decl + "}\nasm\n{\nvs.1.1\n" + c.dcl + "};\n"),
                  std::string::npos)
            << c.format << " " << c.flags;
    }
}

// Groups come out in a fixed order, whatever the script's order: single states, then the Stencil
// group, then the RenderTarget group. Names match in either case, and an unknown preset such as
// "Stencil Modulate" writes nothing. In the STENCIL_NOZTEST case StencilFunc appears twice,
// NotEqual and then Always, and that order is part of what is checked.
TEST(ShaderEffectText, PresetGroupsFollowTheSingleStates) {
    struct Case {
        const char* states;
        const char* lines;
    } cases[] = {
        {"Stencil Increment", "StencilRef = 0x1;\nStencilMask = 0xffffffff;\nStencilWriteMask = 0xffffffff;\n"
                              "StencilPass = Incr;\n"},
        {"Stencil EQUAL_ZERO", "StencilRef = 0x0;\nStencilFunc = Equal;\nStencilPass = Replace;\n"},
        {"Stencil always", "StencilRef = 0x1;\nStencilFunc = Always;\nStencilPass = Replace;\n"},
        {"RenderTarget Render Cull None", "CullMode = None;\nStencilEnable = False;\nShadeMode = Gouraud;\n"},
        {"RenderTarget STENCIL_NOZTEST Stencil Not_One",
         "StencilRef = 0x1;\nStencilFunc = NotEqual;\nStencilPass = Replace;\nAlphaBlendEnable = True;\n"
         "SrcBlend = Zero;\nDestBlend = One;\nStencilFunc = Always;\nStencilZFail = Replace;\nStencilFail = Keep;\n"
         "StencilEnable = True;\nShadeMode = Flat;\n"},
        {"RenderTarget ZBuffer ZFunc LEqual", "ZFunc = LessEqual;\nAlphaBlendEnable = True;\nSrcBlend = Zero;\n"
                                              "DestBlend = One;\nZWriteEnable = True;\n"},
        {"Stencil Modulate", ""},
    };
    for (const Case& c : cases) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        EXPECT_EQ(compiler.compile(std::string("[TECHNIQUE] x [PASS0] [RENDER_STATE] ") + c.states, 0x10002), 1);
        std::string joined;
        for (const std::string& l : compiler.output) joined += l + "\n";
        // The blank line at the end of the match closes the states, so a surplus state fails too.
        EXPECT_NE(joined.find(std::string("PASS P0\n{\n") + c.lines + "\n\n"), std::string::npos) << c.states;
    }
}

TEST(ShaderEffectText, FetchIndentsByBraceDepthAndRepeats) {
    ShaderScriptCompiler compiler;
    // The lines are set by hand, so only the indenting is tested. A closing brace lowers the depth
    // before its own line is written, with or without a semicolon, and each level adds two spaces.
    compiler.output = {"{", "a", "{", "b", "};", "}", "}", "c"};
    const char* expected = "{\n  a\n  {\n    b\n  };\n}\n}\nc\n";
    EXPECT_EQ(compiler.fetch_text(0), expected);
    // A second call must give the same text, so fetching may neither use up the lines nor carry a
    // depth over.
    EXPECT_EQ(compiler.fetch_text(0), expected);
}

}  // namespace
