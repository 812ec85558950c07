// Effects created from text on a real device, drawn and read back.
#include "platform/d3dx9/d3dx9.h"
#include "tests/fixtures/text3d_effect.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

#include <cstring>

namespace {

// A vs.1.1 + ps.1.4 pass with a dependent read; the matrix moves the quad to the right half.
const char SHADER_PAIR_EFFECT[] =
    "TEXTURE tex;\nMATRIX WVP;\nVECTOR tint;\n"
    "TECHNIQUE T0 { PASS P0 {\n"
    "  Texture[0] = <tex>; Texture[2] = <tex>;\n"
    "  MinFilter[0] = Point; MagFilter[0] = Point; MinFilter[2] = Point; MagFilter[2] = Point;\n"
    "  CullMode = None; ZEnable = False;\n"
    "  VertexShaderConstant4[0] = <WVP>;\n"
    "  PixelShaderConstant1[1] = <tint>;\n"
    "  VertexShader = decl { } asm {\n"
    "    vs.1.1\n    dcl_position v0\n    dcl_texcoord0 v7\n    m4x4 oPos, v0, c0\n    mov oT0, v7\n  };\n"
    "  PixelShader = asm {\n"
    "    ps.1.4\n    def  c0, 1.0000,1.0000,0.5000,1.0000\n"
    "    texcrd r1.rgb, t0\n    phase\n    texld r2, r1\n    mul_x2 r0, r2, c0\n    add r0, r0, c1\n  };\n"
    "} }\n";

struct TextVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct UvVertex {
    float x, y, z, u, v;
};

class EffectOnDevice : public DeviceFixture {
protected:
    IDirect3DTexture9* tex = nullptr;
    ID3DXEffect* fx = nullptr;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_NE(device, nullptr);
        // Top-left red, top-right green, bottom-left blue, bottom-right grey-brown.
        tex = texture(2, 2, D3DFMT_A8R8G8B8, {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff804020u});
        ASSERT_NE(tex, nullptr);
    }

    void TearDown() override
    {
        if (fx)
            fx->Release();
        if (tex)
            tex->Release();
        DeviceFixture::TearDown();
    }

    void create(const char* text)
    {
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffect(device, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0,
                                            nullptr, &fx, &errors);
        std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        ASSERT_EQ(hr, D3D_OK) << message;
        ASSERT_NE(fx, nullptr);
    }
};

const D3DXMATRIX IDENTITY = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

TEST_F(EffectOnDevice, CompiledTextEffectDrawsThroughTheStageCombiner)
{
    create(TEXT3D_EFFECT);
    D3DXHANDLE t0 = fx->GetTechniqueByName("T0");
    ASSERT_NE(t0, nullptr);
    D3DXHANDLE valid = nullptr;
    ASSERT_EQ(fx->FindNextValidTechnique(nullptr, &valid), D3D_OK);
    EXPECT_EQ(valid, t0);
    ASSERT_EQ(fx->SetTechnique(t0), D3D_OK);
    const D3DXVECTOR4 alpha = {1, 1, 1, 1};
    const D3DXVECTOR4 color = {1.0f, 0.5f, 0.25f, 0.0f};
    fx->SetMatrix("WORLD", &IDENTITY);
    fx->SetMatrix("VIEWPROJ", &IDENTITY);
    fx->SetVector("alpha", &alpha);
    fx->SetVector("color", &color);
    fx->SetTexture("tex", tex);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);

    // The normal picks the texel: uv = 0.5 + 0.5 * (n.x, n.y).
    struct Case {
        float nx, ny;
        DWORD expected; // texel x (1, 0.5, 0.25)
    };
    const Case cases[] = {{-0.5f, -0.5f, 0xff0000}, {0.5f, -0.5f, 0x008000}, {0.5f, 0.5f, 0x802008}};
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
        // Clockwise on screen, so CullMode Ccw keeps it.
        const TextVertex v[3] = {{-1, -1, 0.5f, c.nx, c.ny, 0, 0, 0},
                                 {-1, 3, 0.5f, c.nx, c.ny, 0, 0, 0},
                                 {3, -1, 0.5f, c.nx, c.ny, 0, 0, 0}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        UINT passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(fx->Pass(0), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TextVertex)), D3D_OK);
        ASSERT_EQ(fx->End(), D3D_OK);
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), c.expected, 2)) << c.nx << "," << c.ny;
        EXPECT_TRUE(near_color(pixel(0, 0), c.expected, 2)) << c.nx << "," << c.ny;
    }
}

TEST_F(EffectOnDevice, ShaderPairDrawsWithTheRowVectorMatrixRule)
{
    create(SHADER_PAIR_EFFECT);
    // Half size, then moved right by half the target: x' = 0.5 x + 0.5.
    const D3DXMATRIX wvp = {{{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}}};
    const D3DXVECTOR4 tint = {0, 0.25f, 0.5f, 0};
    ASSERT_EQ(fx->SetMatrix("WVP", &wvp), D3D_OK);
    ASSERT_EQ(fx->SetVector("tint", &tint), D3D_OK);
    ASSERT_EQ(fx->SetTexture("tex", tex), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    // uv (0.75, 0.75): the bottom-right texel, sampled again through r1 on stage 2.
    const UvVertex v[4] = {{-1, -1, 0.5f, 0.75f, 0.75f}, {1, -1, 0.5f, 0.75f, 0.75f}, {-1, 1, 0.5f, 0.75f, 0.75f},
                           {1, 1, 0.5f, 0.75f, 0.75f}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->Pass(0), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(UvVertex)), D3D_OK);
    ASSERT_EQ(fx->End(), D3D_OK);
    // (0x80, 0x40, 0x20) x2 x (1, 1, 0.5) + (0, 0.25, 0.5).
    EXPECT_TRUE(near_color(pixel(WIDTH * 3 / 4, HEIGHT / 2), 0xffc0a0, 3));
    EXPECT_TRUE(near_color(pixel(WIDTH - 1, 0), 0xffc0a0, 3));
    EXPECT_TRUE(near_color(pixel(WIDTH / 4, HEIGHT / 2), 0x000000, 0));
    EXPECT_TRUE(near_color(pixel(WIDTH / 2 - 2, HEIGHT / 2), 0x000000, 0));
}

TEST_F(EffectOnDevice, EndRestoresTheDeviceStatesTheTechniqueWrote)
{
    create(SHADER_PAIR_EFFECT);
    fx->SetTexture("tex", tex);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(fx->Pass(0), D3D_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
    IDirect3DVertexShader9* vs = nullptr;
    device->GetVertexShader(&vs);
    EXPECT_NE(vs, nullptr);
    if (vs)
        vs->Release();
    ASSERT_EQ(fx->End(), D3D_OK);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    device->GetSamplerState(2, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    device->GetTexture(2, &bound);
    EXPECT_EQ(bound, nullptr);
    vs = reinterpret_cast<IDirect3DVertexShader9*>(1);
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs, nullptr);
    IDirect3DPixelShader9* ps = reinterpret_cast<IDirect3DPixelShader9*>(1);
    device->GetPixelShader(&ps);
    EXPECT_EQ(ps, nullptr);
}

// Two textures over diffuse: in one pass, or in two with the second blended over the first.
const char TWO_TEXTURE_EFFECT[] =
    "TEXTURE tex1;\nTEXTURE tex2;\nDWORD coord0;\nDWORD coord1;\n"
    "TECHNIQUE T0 { PASS P0 {\n"
    "  Texture[0] = <tex1>; TexCoordIndex[0] = <coord0>; Texture[1] = <tex2>; TexCoordIndex[1] = <coord1>;\n"
    "  AddressU[0] = Wrap; AddressV[0] = Wrap; AddressU[1] = Wrap; AddressV[1] = Wrap;\n"
    "  MinFilter[0] = Linear; MagFilter[0] = Linear; MinFilter[1] = Linear; MagFilter[1] = Linear;\n"
    "  ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;\n"
    "  AlphaOp[0] = Modulate; AlphaArg1[0] = Texture; AlphaArg2[0] = Diffuse;\n"
    "  ColorOp[1] = Modulate; ColorArg1[1] = Texture; ColorArg2[1] = Current;\n"
    "  AlphaOp[1] = Modulate; AlphaArg1[1] = Texture; AlphaArg2[1] = Current;\n"
    "} }\n"
    "TECHNIQUE T1 {\n"
    " PASS P0 {\n"
    "  Texture[0] = <tex1>; TexCoordIndex[0] = <coord0>;\n"
    "  ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse;\n"
    "  AlphaOp[0] = Modulate; AlphaArg1[0] = Texture; AlphaArg2[0] = Diffuse;\n"
    "  ColorOp[1] = Disable; AlphaOp[1] = Disable;\n"
    " }\n"
    " PASS P1 {\n"
    "  AlphaBlendEnable = True; SrcBlend = DestColor; DestBlend = Zero;\n"
    "  Texture[0] = <tex2>; TexCoordIndex[0] = <coord1>;\n"
    "  ColorOp[0] = SelectArg1; ColorArg1[0] = Texture; AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;\n"
    " }\n"
    "}\n";

TEST_F(EffectOnDevice, TwoTextureTechniquesAgree)
{
    create(TWO_TEXTURE_EFFECT);
    IDirect3DTexture9* tex1 = texture(1, 1, D3DFMT_A8R8G8B8, {0xff80ff40u});
    IDirect3DTexture9* tex2 = texture(1, 1, D3DFMT_A8R8G8B8, {0xffff8080u});
    ASSERT_NE(tex1, nullptr);
    ASSERT_NE(tex2, nullptr);
    fx->SetTexture("tex1", tex1);
    fx->SetTexture("tex2", tex2);
    fx->SetInt("coord0", 0);
    fx->SetInt("coord1", 0);
    D3DXHANDLE first = nullptr;
    ASSERT_EQ(fx->FindNextValidTechnique(nullptr, &first), D3D_OK);
    EXPECT_STREQ(first, "T0");
    flat_2d();
    for (const char* technique : {"T0", "T1"}) {
        ASSERT_EQ(fx->SetTechnique(technique), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        UINT passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        for (UINT p = 0; p < passes; ++p) {
            ASSERT_EQ(fx->Pass(p), D3D_OK);
            ASSERT_EQ(quad(0, 0, WIDTH, HEIGHT, 0xffffff80u), D3D_OK);
        }
        ASSERT_EQ(fx->End(), D3D_OK);
        // (0x80, 0xff, 0x40) x (1, 1, 0.5) x (1, 0.5, 0.5)
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), 0x808010, 2)) << technique;
        DWORD blend = 1;
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        EXPECT_EQ(blend, 0u) << technique;
    }
    tex1->Release();
    tex2->Release();
}

TEST_F(EffectOnDevice, UnboundSamplersReadBlackInShadersAndWhiteInStages)
{
    const char text[] = "TEXTURE tex;\n"
                        "TECHNIQUE Shader { PASS P0 { Texture[0] = <tex>;\n"
                        "  PixelShader = asm { ps.1.4\n texld r0, t0\n add r0.rgb, r0, v0\n }; } }\n"
                        "TECHNIQUE Stages { PASS P0 { Texture[0] = <tex>; PixelShader = NULL;\n"
                        "  ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = Diffuse; } }\n";
    create(text);
    flat_2d();
    // The parameter is never set: stage 0 has no texture.
    const struct {
        const char* technique;
        DWORD expected;
    } cases[] = {{"Shader", 0x204060}, {"Stages", 0x204060}};
    for (const auto& c : cases) {
        ASSERT_EQ(fx->SetTechnique(c.technique), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        UINT passes = 0;
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(fx->Pass(0), D3D_OK);
        ASSERT_EQ(quad(0, 0, WIDTH, HEIGHT, 0xff204060u), D3D_OK);
        ASSERT_EQ(fx->End(), D3D_OK);
        // Black plus the colour, or white times the colour: the colour either way.
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), c.expected, 1)) << c.technique;
    }
}

TEST_F(EffectOnDevice, DeviceReportsTheShaderModelsTheEffectsNeed)
{
    D3DCAPS9 caps = {};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_GE(caps.VertexShaderVersion & 0xFFFF, 0x0101u);
    EXPECT_GE(caps.PixelShaderVersion & 0xFFFF, 0x0104u);
}

} // namespace
