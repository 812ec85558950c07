// The D3DX8 effect on the facade: techniques described by name, validation
// against the device's caps, DWORD parameters, textures handed over as
// facade objects, and a two-stream declaration block.
#include <cstring>

#include "platform/d3dx8/d3dx8.h"
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace {

using Effect8 = Device8Fixture;

const char TWO_TECHNIQUES[] =
    "DWORD transparent;\n"
    "TEXTURE tex;\n"
    "technique T0 {\n"
    "  pass P0 {\n"
    "    Texture[0] = <tex>;\n"
    "    AlphaBlendEnable = <transparent>;\n"
    "    PixelShader = asm {\n"
    "      ps.1.4\n"
    "      texld r0, t0\n"
    "    };\n"
    "  }\n"
    "}\n"
    "technique T1 {\n"
    "  pass P0 { ColorOp[0] = SelectArg2; ColorArg2[0] = Diffuse; }\n"
    "  pass P1 { ColorOp[0] = SelectArg1; ColorArg1[0] = Texture; }\n"
    "}\n";

ID3DXEffect8* make_effect(IDirect3DDevice8* device, const char* text)
{
    ID3DXEffect8* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = D3DXCreateEffect(device, text, static_cast<UINT>(std::strlen(text)), &effect, &errors);
    if (errors) {
        ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    EXPECT_EQ(result, D3D_OK);
    return effect;
}

TEST_F(Effect8, TechniqueDescriptionsRoundTripByName)
{
    ID3DXEffect8* effect = make_effect(device, TWO_TECHNIQUES);
    ASSERT_NE(effect, nullptr);
    D3DXTECHNIQUE_DESC desc = {};
    ASSERT_EQ(effect->GetTechniqueDesc("T1", &desc), D3D_OK);
    EXPECT_STREQ(desc.Name, "T1");
    EXPECT_EQ(effect->SetTechnique(desc.Name), D3D_OK);
    D3DXTECHNIQUE_DESC again = {};
    effect->GetTechniqueDesc("T1", &again);
    EXPECT_EQ(again.Name, desc.Name) << "the effect's own copy";
    D3DXTECHNIQUE_DESC untouched = {"before"};
    EXPECT_NE(effect->GetTechniqueDesc("T9", &untouched), D3D_OK);
    EXPECT_STREQ(untouched.Name, "before");
    EXPECT_NE(effect->SetTechnique("T9"), D3D_OK);
    EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(Effect8, NextValidTechniqueFollowsTheDeviceCaps)
{
    struct Case {
        DWORD pixel_shader_version;
        const char* after;
        HRESULT result;
        const char* next;
    } cases[] = {
        {D3DPS_VERSION(1, 4), nullptr, D3D_OK, "T0"},
        {D3DPS_VERSION(1, 4), "T0", D3D_OK, "T1"}, // strictly after the named one
        {D3DPS_VERSION(1, 4), "T1", D3DERR_NOTFOUND, nullptr},
        {D3DPS_VERSION(1, 3), nullptr, D3D_OK, "T1"},
    };
    IDirect3D9* real = Direct3DCreate9(D3D_SDK_VERSION);
    D3D9TestAdapter adapter;
    real->GetDeviceCaps(0, D3DDEVTYPE_HAL, &adapter.caps);
    real->Release();
    for (const Case& c : cases) {
        adapter.caps.PixelShaderVersion = c.pixel_shader_version;
        reopen(&adapter);
        ID3DXEffect8* effect = make_effect(device, TWO_TECHNIQUES);
        ASSERT_NE(effect, nullptr);
        D3DXTECHNIQUE_DESC desc = {nullptr};
        EXPECT_EQ(effect->FindNextValidTechnique(c.after, &desc), c.result);
        if (c.next)
            EXPECT_STREQ(desc.Name, c.next);
        else
            EXPECT_EQ(desc.Name, nullptr);
        effect->Release();
    }
}

TEST_F(Effect8, DwordParameterDrivesARenderStateAndTexturesAreHandedOver)
{
    ID3DXEffect8* effect = make_effect(device, TWO_TECHNIQUES);
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(effect->SetTexture("tex", texture), D3D_OK);
    EXPECT_NE(effect->SetDword("tex", 1), D3D_OK) << "a texture is not a DWORD";
    effect->SetTechnique("T0");
    for (DWORD transparent : {1u, 0u}) {
        EXPECT_EQ(effect->SetDword("transparent", transparent), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        EXPECT_EQ(passes, 1u);
        effect->Pass(0);
        DWORD value = 99;
        device9()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, transparent);
        IDirect3DBaseTexture8* bound = nullptr;
        device->GetTexture(0, &bound);
        EXPECT_EQ(bound, texture);
        if (bound)
            bound->Release();
        effect->End();
    }
    effect->SetTexture("tex", nullptr);
    effect->Release();
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(Effect8, TwoStreamDeclarationDrawsTheSecondPosition)
{
    // The shader draws stream 1's position in the colour bound after the
    // shader block; stream 0 holds a square on the left, stream 1 one on the
    // right.
    const char text[] =
        "VECTOR colour;\n"
        "technique T0 {\n"
        "  pass P0 {\n"
        "    ColorOp[0] = SelectArg2; ColorArg2[0] = Diffuse;\n"
        "    CullMode = None; ZEnable = False; Lighting = False;\n"
        "    VertexShader = decl { stream 0; float v0[3]; stream 1; float v1[3]; }\n"
        "    asm {\n"
        "      vs.1.1\n"
        "      mov oPos, v1\n"
        "      mov oD0, c4\n"
        "    };\n"
        "    VertexShaderConstant1[4] = <colour>;\n"
        "  }\n"
        "}\n";
    ID3DXEffect8* effect = make_effect(device, text);
    ASSERT_NE(effect, nullptr);
    const float left[4][3] = {{-1, -0.25f, 0.5f}, {-0.5f, -0.25f, 0.5f}, {-1, 0.25f, 0.5f}, {-0.5f, 0.25f, 0.5f}};
    float right[4][3];
    std::memcpy(right, left, sizeof left);
    for (auto& v : right)
        v[0] += 1.5f;
    IDirect3DVertexBuffer8* streams[2] = {};
    const void* contents[2] = {left, right};
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(device->CreateVertexBuffer(sizeof left, 0, 0, D3DPOOL_MANAGED, &streams[s]), D3D_OK);
        BYTE* data = nullptr;
        streams[s]->Lock(0, 0, &data, 0);
        std::memcpy(data, contents[s], sizeof left);
        streams[s]->Unlock();
    }
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_STREAM(1),
                                 D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_END()};
    DWORD handle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &handle, 0), D3D_OK);
    const D3DXVECTOR4 green = {0, 1, 0, 1};
    ASSERT_EQ(effect->SetVector("colour", &green), D3D_OK);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetVertexShader(handle);
    device->SetStreamSource(0, streams[0], 12);
    device->SetStreamSource(1, streams[1], 12);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->Pass(0);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    effect->End();
    const std::vector<DWORD> pixels = back_buffer_pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH * HEIGHT));
    const UINT row = HEIGHT / 2 * WIDTH;
    EXPECT_EQ(pixels[row + WIDTH * 7 / 8], 0x00ff00u) << "stream 1's square";
    EXPECT_EQ(pixels[row + WIDTH / 8], 0u) << "stream 0's square is not drawn";

    device->DeleteVertexShader(handle);
    streams[0]->Release();
    streams[1]->Release();
    effect->Release();
}

} // namespace
