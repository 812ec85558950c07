#include "platform/d3dx9/d3dx9.h"

#include "tests/platform/d3dx9/fake_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char TECHNIQUES[] =
    "TEXTURE tex1;\nTEXTURE tex2;\nMATRIX matWorld;\nVECTOR vecLight;\nDWORD coord0;\nDWORD transparent;\n"
    "TECHNIQUE T0 { PASS P0 {\n"
    "  Texture[0] = <tex1>; Texture[3] = <tex2>;\n"
    "  PixelShader = asm { ps.1.4\n texld r0, t0\n };\n"
    "} }\n"
    "TECHNIQUE T1 { PASS P0 {\n"
    "  Texture[0] = <tex1>; ColorOp[0] = SelectArg1;\n"
    "} PASS P1 {\n"
    "  Texture[1] = <tex2>; ColorOp[1] = DotProduct3; ZFunc = Equal;\n"
    "} }\n"
    "TECHNIQUE T2 { PASS P0 {\n"
    "  TwoSidedStencilMode = True; CullMode = None;\n"
    "} }\n"
    "TECHNIQUE T3 { PASS P0 {\n"
    "  ColorOp[0] = Modulate;\n"
    "} }\n";

ID3DXEffect* create(FakeDevice& dev, const char* text, std::string* error = nullptr)
{
    ID3DXEffect* fx = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(&dev, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0,
                                        nullptr, &fx, &errors);
    if (errors) {
        if (error)
            *error = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_EQ(errors->GetBufferSize(), std::strlen(static_cast<const char*>(errors->GetBufferPointer())) + 1);
        errors->Release();
    }
    EXPECT_EQ(SUCCEEDED(hr), fx != nullptr);
    return fx;
}

std::string next_valid(ID3DXEffect* fx, const char* after)
{
    D3DXHANDLE next = reinterpret_cast<D3DXHANDLE>(1);
    EXPECT_EQ(fx->FindNextValidTechnique(after ? fx->GetTechniqueByName(after) : nullptr, &next), D3D_OK);
    return next ? next : "none";
}

TEST(EffectRuntime, FindNextValidTechniqueFollowsTheCaps)
{
    struct Case {
        const char* what;
        DWORD ps_version;
        DWORD textures;
        DWORD op_caps;
        DWORD stencil_caps;
        const char* first;
        const char* after_t0;
        const char* after_t1;
        const char* after_t2;
    };
    const DWORD all = 0xFFFFFFFFu;
    const Case cases[] = {
        {"everything", D3DPS_VERSION(1, 4), 8, all, all, "T0", "T1", "T2", "T3"},
        {"no ps.1.4", D3DPS_VERSION(1, 1), 8, all, all, "T1", "T1", "T2", "T3"},
        {"four textures", D3DPS_VERSION(1, 4), 3, all, all, "T1", "T1", "T2", "T3"},
        {"no dot3", D3DPS_VERSION(1, 1), 8, all & ~D3DTEXOPCAPS_DOTPRODUCT3, all, "T2", "T2", "T2", "T3"},
        {"no two-sided stencil", D3DPS_VERSION(1, 1), 1, all, 0, "T3", "T3", "T3", "T3"},
        {"nothing", 0, 1, D3DTEXOPCAPS_DISABLE, 0, "none", "none", "none", "none"},
    };
    for (const Case& c : cases) {
        FakeDevice dev;
        dev.caps.PixelShaderVersion = c.ps_version;
        dev.caps.MaxSimultaneousTextures = c.textures;
        dev.caps.TextureOpCaps = c.op_caps;
        dev.caps.StencilCaps = c.stencil_caps;
        ID3DXEffect* fx = create(dev, TECHNIQUES);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(next_valid(fx, nullptr), c.first) << c.what;
        EXPECT_EQ(next_valid(fx, "T0"), c.after_t0) << c.what;
        EXPECT_EQ(next_valid(fx, "T1"), c.after_t1) << c.what;
        EXPECT_EQ(next_valid(fx, "T2"), c.after_t2) << c.what;
        EXPECT_EQ(next_valid(fx, "T3"), "none") << c.what;
        fx->Release();
    }
}

TEST(EffectRuntime, TechniquesByNameOrHandle)
{
    FakeDevice dev;
    ID3DXEffect* fx = create(dev, TECHNIQUES);
    ASSERT_NE(fx, nullptr);
    D3DXHANDLE t1 = fx->GetTechniqueByName("T1");
    ASSERT_NE(t1, nullptr);
    EXPECT_STREQ(t1, "T1");
    EXPECT_EQ(fx->GetTechniqueByName("t1"), nullptr); // names are case-sensitive
    EXPECT_EQ(fx->GetTechniqueByName("T9"), nullptr);
    EXPECT_EQ(fx->SetTechnique(t1), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(fx->Pass(2), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->End(), D3D_OK);
    EXPECT_EQ(fx->SetTechnique("T3"), D3D_OK); // a name works as a handle
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(fx->End(), D3D_OK);
    EXPECT_EQ(fx->SetTechnique("T9"), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetTechnique(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->Pass(0), D3DERR_INVALIDCALL);
    // Lost and reset keep the current technique.
    EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
    EXPECT_EQ(fx->OnResetDevice(), D3D_OK);
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    fx->End();
    fx->Release();
}

const char STATEFUL[] =
    "TEXTURE tex;\nMATRIX WORLD;\nVECTOR color;\nDWORD transparent;\nDWORD coord;\n"
    "TECHNIQUE T0 {\n"
    " PASS P0 {\n"
    "  Texture[0] = <tex>; TexCoordIndex[0] = <coord>; AlphaBlendEnable = <transparent>;\n"
    "  MinFilter[0] = Linear; ZWriteEnable = False; CullMode = None;\n"
    "  VertexShaderConstant4[0] = <WORLD>; VertexShaderConstant1[4] = <color>;\n"
    "  VertexShaderConstant1[5] = { 1.0f, -2.5f, 0.25f, 8.0f };\n"
    "  PixelShaderConstant1[2] = <color>;\n"
    "  VertexShader = decl { } asm { vs.1.1\n dcl_position v0\n m4x4 oPos, v0, c0\n };\n"
    " }\n"
    " PASS P1 {\n"
    "  CullMode = Cw; Texture[1] = <tex>; VertexShader = NULL;\n"
    " }\n"
    "}\n";

TEST(EffectRuntime, PassesApplyParametersAndEndRestoresTheDevice)
{
    FakeDevice dev;
    FakeObject old_texture, old_vs, tex;
    dev.render[D3DRS_ZWRITEENABLE] = TRUE;
    dev.render[D3DRS_CULLMODE] = D3DCULL_CCW;
    dev.render[D3DRS_ALPHABLENDENABLE] = FALSE;
    dev.render[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    dev.sampler[{0, D3DSAMP_MINFILTER}] = D3DTEXF_POINT;
    dev.stage[{0, D3DTSS_TEXCOORDINDEX}] = 3;
    dev.SetTexture(0, &old_texture);
    dev.SetVertexShader(&old_vs);
    dev.vconst[5 * 4 + 1] = 42.0f;

    ID3DXEffect* fx = create(dev, STATEFUL);
    ASSERT_NE(fx, nullptr);
    const D3DXMATRIX world = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}};
    const D3DXVECTOR4 color = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(fx->SetMatrix("WORLD", &world), D3D_OK);
    EXPECT_EQ(fx->SetVector("color", &color), D3D_OK);
    EXPECT_EQ(fx->SetTexture("tex", &tex), D3D_OK);
    EXPECT_EQ(tex.refs, 2u); // the effect holds a reference
    EXPECT_EQ(fx->SetBool("transparent", TRUE), D3D_OK);
    EXPECT_EQ(fx->SetInt("coord", 1), D3D_OK);
    // Undeclared names and other types are refused and change nothing.
    EXPECT_EQ(fx->SetInt("undeclared", 7), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetMatrix("color", &world), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetVector("WORLD", &color), D3DERR_INVALIDCALL);
    EXPECT_EQ(fx->SetBool("tex", TRUE), D3DERR_INVALIDCALL);

    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 2u);
    ASSERT_EQ(fx->Pass(0), D3D_OK);
    EXPECT_EQ(dev.textures[0], &tex);
    EXPECT_EQ(dev.stage[std::make_pair(DWORD(0), DWORD(D3DTSS_TEXCOORDINDEX))], 1u);
    EXPECT_EQ(dev.render[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(dev.render[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(dev.render[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(dev.sampler[std::make_pair(DWORD(0), DWORD(D3DSAMP_MINFILTER))], static_cast<DWORD>(D3DTEXF_LINEAR));
    ASSERT_EQ(dev.shaders.size(), 1u);
    EXPECT_EQ(dev.vs, static_cast<IDirect3DVertexShader9*>(dev.shaders[0]));
    // Register i holds column i of the matrix.
    const float columns[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dev.vconst[i], columns[i]) << i;
    EXPECT_EQ(dev.vconst[16], 0.1f);
    EXPECT_EQ(dev.vconst[19], 0.4f);
    EXPECT_EQ(dev.vconst[21], -2.5f);
    EXPECT_EQ(dev.vconst[23], 8.0f);
    EXPECT_EQ(dev.pconst[8], 0.1f);
    ASSERT_EQ(fx->Pass(1), D3D_OK);
    EXPECT_EQ(dev.render[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(dev.textures[1], &tex);
    EXPECT_EQ(dev.vs, nullptr);
    ASSERT_EQ(fx->End(), D3D_OK);

    EXPECT_EQ(dev.render[D3DRS_ZWRITEENABLE], 1u);
    EXPECT_EQ(dev.render[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(dev.render[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(dev.render[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL)); // never written
    EXPECT_EQ(dev.sampler[std::make_pair(DWORD(0), DWORD(D3DSAMP_MINFILTER))], static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(dev.stage[std::make_pair(DWORD(0), DWORD(D3DTSS_TEXCOORDINDEX))], 3u);
    EXPECT_EQ(dev.textures[0], &old_texture);
    EXPECT_EQ(dev.textures[1], nullptr);
    EXPECT_EQ(dev.vs, &old_vs);
    EXPECT_EQ(dev.vconst[5 * 4 + 1], 42.0f);
    EXPECT_EQ(dev.vconst[0], 0.0f);
    // References balance: the device holds the old objects once, the effect holds tex.
    EXPECT_EQ(old_texture.refs, 2u);
    EXPECT_EQ(old_vs.refs, 2u);
    EXPECT_EQ(tex.refs, 2u);

    // Without saving, End leaves the pass states in place.
    ASSERT_EQ(fx->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    fx->Pass(0);
    fx->End();
    EXPECT_EQ(dev.render[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    dev.SetTexture(0, nullptr);
    fx->Release();
    EXPECT_EQ(tex.refs, 1u);
    EXPECT_EQ(dev.refs, 1u);
}

TEST(EffectRuntime, MatrixConstantsGiveTheRowVectorProduct)
{
    // m4x4 r, v, c0 computes dot(v, c0..c3); with the column rule that is v x M.
    FakeDevice dev;
    ID3DXEffect* fx = create(dev, STATEFUL);
    ASSERT_NE(fx, nullptr);
    const D3DXMATRIX m = {{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}}};
    fx->SetMatrix("WORLD", &m);
    UINT passes;
    fx->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    fx->Pass(0);
    fx->End();
    const float v[4] = {1, 1, 1, 1};
    const float expected[4] = {12, 23, 34, 1};
    for (int r = 0; r < 4; ++r) {
        float dot = 0;
        for (int k = 0; k < 4; ++k)
            dot += v[k] * dev.vconst[r * 4 + k];
        EXPECT_EQ(dot, expected[r]) << r;
    }
    fx->Release();
}

TEST(EffectRuntime, CreationFailuresReportThroughTheErrorBuffer)
{
    FakeDevice dev;
    std::string error;
    EXPECT_EQ(create(dev, "TECHNIQUE T0 { PASS P0 {\n ZEnable = Maybe; } }", &error), nullptr);
    EXPECT_EQ(error, "effect(2): unknown value 'Maybe' for ZEnable");
    dev.refuse_shaders = true;
    EXPECT_EQ(create(dev, STATEFUL, &error), nullptr);
    EXPECT_EQ(error, "effect(13): the device refused this vertex shader");
    EXPECT_EQ(dev.refs, 1u);

    ID3DXEffect* fx = reinterpret_cast<ID3DXEffect*>(1);
    EXPECT_EQ(D3DXCreateEffect(&dev, STATEFUL, 10, nullptr, nullptr, 0, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffect(nullptr, STATEFUL, 10, nullptr, nullptr, 0, nullptr, &fx, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(fx, nullptr);
    const D3DXMACRO defines[] = {{"A", "1"}, {nullptr, nullptr}};
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(&dev, STATEFUL, 10, defines, nullptr, 0, nullptr, &fx, &errors), D3DERR_INVALIDCALL);
    ASSERT_NE(errors, nullptr);
    errors->Release();
    // A length shorter than the text: only that much is read.
    dev.refuse_shaders = false;
    const char text[] = "TECHNIQUE T0 { PASS P0 { ZEnable = True; } }garbage";
    EXPECT_EQ(D3DXCreateEffect(&dev, text, static_cast<UINT>(std::strlen(text) - 7), nullptr, nullptr, 0, nullptr,
                               &fx, nullptr),
              D3D_OK);
    ASSERT_NE(fx, nullptr);
    fx->Release();
}

TEST(EffectRuntime, RepeatedShadersShareOneDeviceObject)
{
    FakeDevice dev;
    const char text[] = "TECHNIQUE T0 {\n"
                        " PASS P0 { VertexShader = asm { vs.1.1\n m4x4 oPos, v0, c0\n }; }\n"
                        " PASS P1 { VertexShader = asm { vs.1.1\n m4x4 oPos, v0, c0\n }; }\n"
                        " PASS P2 { VertexShader = asm { vs.1.1\n m4x4 oPos, v0, c4\n }; }\n"
                        "}";
    ID3DXEffect* fx = create(dev, text);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(dev.shaders.size(), 2u);
    EXPECT_EQ(dev.shaders[0]->refs, 2u);
    EXPECT_EQ(dev.shaders[1]->refs, 1u);
    UINT passes = 0;
    fx->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    fx->Pass(1);
    EXPECT_EQ(dev.vs, static_cast<IDirect3DVertexShader9*>(dev.shaders[0]));
    fx->Pass(2);
    EXPECT_EQ(dev.vs, static_cast<IDirect3DVertexShader9*>(dev.shaders[1]));
    fx->End();
    dev.SetVertexShader(nullptr);
    fx->Release();
    EXPECT_EQ(dev.shaders[0]->refs, 0u);
    EXPECT_EQ(dev.shaders[1]->refs, 0u);
}

TEST(EffectRuntime, VertexInputsReachTheDevice)
{
    FakeDevice dev;
    ID3DXEffect* fx = create(dev, "TECHNIQUE T0 { PASS P0 { VertexShader = asm { vs.1.1\n dcl_position v0\n"
                                  " dcl_normal v3\n dcl_texcoord1 v8\n m4x4 oPos, v0, c0\n mov oT0, v8\n"
                                  " mov oD0, v3\n }; } }");
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(dev.shader_inputs.size(), 1u);
    const std::vector<D3DGLSLVertexInput>& in = dev.shader_inputs[0];
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0].usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(in[1].usage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(in[1].reg, 3);
    EXPECT_EQ(in[2].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(in[2].usage_index, 1);
    EXPECT_EQ(in[2].reg, 8);
    fx->Release();
}

} // namespace
