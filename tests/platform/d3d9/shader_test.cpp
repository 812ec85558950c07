#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

using Shaders = DeviceFixture;

const char* VERTEX_BODY =
    "layout(location = 0) in vec4 v0;\n"
    "layout(location = 1) in vec4 v1;\n"
    "layout(location = 2) in vec4 v2;\n"
    "void main() {\n"
    "  vec4 p = vec4(v0.xyz, 1.0);\n"
    "  oD0 = v1 * c[4];\n"
    "  oD1 = vec4(0.0);\n"
    "  oT0 = v2; oT1 = vec4(0.0); oT2 = vec4(0.0); oT3 = vec4(0.0);\n"
    "  oT4 = vec4(0.0); oT5 = vec4(0.0); oT6 = vec4(0.0); oT7 = vec4(0.0);\n"
    "  d3d_set_position(vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3])));\n"
    "}\n";

const D3DGLSLVertexInput VERTEX_INPUTS[] = {
    {D3DDECLUSAGE_POSITION, 0, 0}, {D3DDECLUSAGE_COLOR, 0, 1}, {D3DDECLUSAGE_TEXCOORD, 0, 2}};

const char* PIXEL_BODY =
    "void main() {\n"
    "  vec4 r0 = texture(s0, oT0.xy) * oD0 + cp[1];\n"
    "  d3d_write_color(r0);\n"
    "}\n";

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// One triangle over the whole target.
void draw_full(IDirect3DDevice9* device, D3DCOLOR color, DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)
{
    Vertex v[3] = {{-1, -1, 0.5f, color, 0, 0}, {3, -1, 0.5f, color, 0, 0}, {-1, 3, 0.5f, color, 0, 0}};
    device->SetFVF(fvf);
    if (fvf & D3DFVF_DIFFUSE) {
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex));
        return;
    }
    struct Bare {
        float x, y, z, u, v;
    } bare[3];
    for (int i = 0; i < 3; ++i)
        bare[i] = {v[i].x, v[i].y, v[i].z, v[i].u, v[i].v};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, bare, sizeof(Bare));
}

class ShaderFixture : public DeviceFixture {
protected:
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_EQ(device->CreateVertexShaderGLSL(VERTEX_BODY, VERTEX_INPUTS, 3, &vs), D3D_OK);
        ASSERT_EQ(device->CreatePixelShaderGLSL(PIXEL_BODY, &ps), D3D_OK);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->SetVertexShaderConstantF(0, identity, 4);
        device->SetVertexShaderConstantF(4, half, 1);
        const float add[4] = {0.0f, 0.0f, 0.25f, 0.0f};
        device->SetPixelShaderConstantF(1, add, 1);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    }

    void TearDown() override
    {
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        if (vs)
            vs->Release();
        if (ps)
            ps->Release();
        DeviceFixture::TearDown();
    }
};

TEST_F(ShaderFixture, ShaderSidesPairWithEachOtherAndWithTheFixedFunctionSides)
{
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_X8R8G8B8, {0x00ff8000});
    device->SetTexture(0, texture);
    struct Case {
        const char* name;
        bool vertex_shader, pixel_shader, bound;
        DWORD expected;
    } cases[] = {
        // vertex colour (200, 100, 60) halved by c[4], times the texture (255, 128, 0), plus cp[1].b
        {"both", true, true, true, 0x641940},
        // the device combiner (MODULATE) on the shader's oD0
        {"vertex shader only", true, false, true, 0x641900},
        // the generated vertex side's oD0 into the pixel shader
        {"pixel shader only", false, true, true, 0xc83240},
        // an unbound sampler reads (0, 0, 0, 1)
        {"unbound sampler", true, true, false, 0x000040},
    };
    for (const Case& c : cases) {
        device->SetVertexShader(c.vertex_shader ? vs : nullptr);
        device->SetPixelShader(c.pixel_shader ? ps : nullptr);
        device->SetTexture(0, c.bound ? texture : nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        draw_full(device, 0xffc8643c);
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), c.expected, 2)) << c.name;
    }
    // A stream without the colour the shader reads gives opaque white.
    device->SetVertexShader(vs);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw_full(device, 0, D3DFVF_XYZ | D3DFVF_TEX1);
    EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), 0x808080, 2));
    texture->Release();
}

TEST_F(ShaderFixture, PixelShaderOutputPassesTheAlphaTest)
{
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    IDirect3DTexture9* texture = this->texture(1, 1, D3DFMT_A8R8G8B8, {0xffffffff});
    device->SetTexture(0, texture);
    // The shader's alpha is the vertex alpha (c[4].a and the texel are 1).
    for (DWORD ref : {0x7fu, 0x80u}) {
        device->SetRenderState(D3DRS_ALPHAREF, ref);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        draw_full(device, 0xffffffff);
        EXPECT_NE(pixel(WIDTH / 2, HEIGHT / 2), 0u) << ref;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw_full(device, 0x80ffffff);
    EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), 0u);
    texture->Release();
}

TEST_F(ShaderFixture, CreationChecksTheBodyAndConstantRanges)
{
    IDirect3DVertexShader9* bad = nullptr;
    EXPECT_EQ(device->CreateVertexShaderGLSL("void main() { undefined_call(); }", nullptr, 0, &bad),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);
    IDirect3DPixelShader9* bad_pixel = nullptr;
    EXPECT_EQ(device->CreatePixelShaderGLSL("void main() { d3d_write_color(1); }", &bad_pixel), D3DERR_INVALIDCALL);
    const D3DGLSLVertexInput out_of_range = {D3DDECLUSAGE_POSITION, 0, 16};
    EXPECT_EQ(device->CreateVertexShaderGLSL(VERTEX_BODY, &out_of_range, 1, &bad), D3DERR_INVALIDCALL);
    float four[8] = {};
    EXPECT_EQ(device->SetVertexShaderConstantF(95, four, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantF(94, four, 2), D3D_OK);
    EXPECT_EQ(device->SetPixelShaderConstantF(7, four, 2), D3DERR_INVALIDCALL);
    float read[4] = {1, 1, 1, 1};
    EXPECT_EQ(device->GetPixelShaderConstantF(1, read, 1), D3D_OK);
    EXPECT_EQ(read[2], 0.25f);
}

TEST_F(ShaderFixture, ShadersAreCountedAndStayWhileBound)
{
    device->SetVertexShader(vs);
    IDirect3DVertexShader9* got = nullptr;
    ASSERT_EQ(device->GetVertexShader(&got), D3D_OK);
    EXPECT_EQ(got, vs);
    EXPECT_EQ(got->Release(), 1u);
    EXPECT_EQ(vs->Release(), 0u);  // still bound: it keeps drawing
    vs = nullptr;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw_full(device, 0xffffffff);
    EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), 0x808080, 2));
    device->SetVertexShader(nullptr);  // now it goes, with its programs
    draw_full(device, 0xffffffff);
    EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), 0xffffffu);
}

}  // namespace
