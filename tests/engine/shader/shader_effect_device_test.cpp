// The compiler's effect texts created by D3DXCreateEffect on a real device,
// drawn and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3dx9/d3dx9.h"
#include "app/presentation_scripts.h"
#include "tests/engine/shader/shader_test_scripts.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

// Colour of a quad from the sine of a parameter, through the stage combiner.
const char* const SINE_SCRIPT =
    "[VERTEXFORMAT] XYZ NORMAL TEX0\n"
    "[DEFINES] MATRIX VIEWPROJ; VECTOR angle; CONST one=1,1,1,1;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION] oPos=iPos*4VIEWPROJ;\n"
    "[DIFFUSE] v=sin(angle.x); if(v<SCALAR_ZERO){v=-v;} oDiffuse.xyz=v; oDiffuse.w=one.x;\n"
    "[RENDER_STATE]\n"
    "ColorOp[0] SelectArg1\nColorArg1[0] Diffuse\nAlphaOp[0] SelectArg1\nAlphaArg1[0] Diffuse\n"
    "ColorOp[1] Disable\nCull None\nZBuffer False\n"
    "[END]\n";

// A pixel shader pass: the texture through ps.1.4, scaled by a constant.
const char* const PIXEL_SCRIPT =
    "[VERTEXFORMAT] XYZ NORMAL TEX0\n"
    "[DEFINES] MATRIX VIEWPROJ; PSCONST scale=0.5,1,0.25,1; TEXTURE tex;\n"
    "[TECHNIQUE] pixel SHADERS\n"
    "[PASS0]\n"
    "[POSITION] oPos=iPos*4VIEWPROJ;\n"
    "[MAPPING0] oTexture0=iTexture0;\n"
    "[SHADER] t=sample(0,Tex0); Out=mul(t,scale);\n"
    "[RENDER_STATE] Texture[0] tex Cull None ZBuffer False MIN[0] LINEAR\n"
    "[END]\n";

// The field order and the size of 8 floats, 32 bytes, must agree with the FVF set in draw, which
// uses sizeof as the stride. Direct3D expects position, then normal, then texture coordinates.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Used for the matrices so that the positions given in draw are already clip coordinates.
const D3DXMATRIX IDENTITY = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// A test calls create, sets the effect's parameters, clears the target, calls draw and then reads
// pixels. The fixture owns fx and white.
class CompiledEffect : public DeviceFixture {
protected:
    ID3DXEffect* fx = nullptr;
    IDirect3DTexture9* white = nullptr;

    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_NE(device, nullptr);
        // A single white texel multiplies by one, so the colour read back comes from the shader
        // and the stage states alone.
        white = texture(1, 1, D3DFMT_A8R8G8B8, {0xffffffffu});
        ASSERT_NE(white, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    void TearDown() override {
        // The effect and the texture belong to the device, so they go before the base class tears
        // it down.
        if (fx) fx->Release();
        if (white) white->Release();
        DeviceFixture::TearDown();
    }

    // Compiles with every capability and creates the effect; "" on success.
    std::string create(const char* script) {
        if (fx) fx->Release();
        // Some tests call create in a loop. Without the reset, a refused script would leave a
        // pointer to the released effect, and TearDown would release it again.
        fx = nullptr;
        ShaderScriptCompiler compiler;
        compiler.reset();
        if (!compiler.compile(script, 0x10002 | 0x3800)) return "compile: " + compiler.refusal;
        std::string text = compiler.fetch_text(0);
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCreateEffect(device, text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0,
                                      nullptr, &fx, &errors);
        // Copied into a string because the buffer is released on the next line.
        std::string message = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors) errors->Release();
        // The effect text goes on a new line after the message, which lets a test look at the
        // first line alone.
        if (hr != D3D_OK || !fx) return "create: " + message + "\n" + text;
        // The compiler writes the technique it chose under the name T0, whatever the script calls
        // it.
        D3DXHANDLE t0 = fx->GetTechniqueByName("T0");
        if (!t0 || fx->SetTechnique(t0) != D3D_OK) return "no technique T0";
        return "";
    }

    // A triangle over the whole target, every vertex with the normal n.
    void draw(float nx, float ny, float nz) {
        // The long edge runs along x + y = 2 and meets the square from -1 to 1 only at its corner
        // (1, 1), so one triangle covers the target.
        const MeshVertex v[3] = {{-1, -1, 0.5f, nx, ny, nz, 0.5f, 0.5f},
                                 {-1, 3, 0.5f, nx, ny, nz, 0.5f, 0.5f},
                                 {3, -1, 0.5f, nx, ny, nz, 0.5f, 0.5f}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        UINT passes = 0;
        // A failed ASSERT here returns from draw only, and the caller still goes on to its pixel
        // checks.
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        for (UINT p = 0; p < passes; p++) {
            ASSERT_EQ(fx->Pass(p), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(MeshVertex)), D3D_OK);
        }
        ASSERT_EQ(fx->End(), D3D_OK);
    }
};

TEST_F(CompiledEffect, TestScriptsCreateEffects) {
    for (const char* script : {TEST_REFLECT_SCRIPT, EDGE_EXTRUSION_SCRIPT, SINE_SCRIPT, PIXEL_SCRIPT}) {
        std::string error = create(script);
        EXPECT_EQ(error, "") << script;
        D3DXHANDLE valid = nullptr;
        if (fx) {
            // The device itself must accept the technique; parsing the text is not enough.
            EXPECT_EQ(fx->FindNextValidTechnique(nullptr, &valid), D3D_OK);
            EXPECT_EQ(valid, fx->GetTechniqueByName("T0"));
        }
    }
}

// The compiler writes temporaries and constants past what vs.1.1 and ps.1.4
// hold as the language says; creating such an effect fails with the register
// named, while the last register of each model is accepted.
TEST_F(CompiledEffect, RegistersPastTheShaderModelsFailTheEffect) {
    // Each statement takes a temporary of its own. vs.1.1 has r0 to r11, so n0 to n11 fit and n12
    // asks for r12. In the pixel cases r0 is the output of ps.1.4, so a to e reach r5 and f asks
    // for r6.
    std::string names;
    for (int i = 0; i < 13; i++) {
        names += 'n';
        names += std::to_string(i);
        names += "=iPos*4VIEWPROJ;";
    }
    // "last" on c95 and "past" on c96 in the script with many constants.
    const std::string head = "[VERTEXFORMAT] XYZ NORMAL TEX0\n[DEFINES] MATRIX VIEWPROJ; TEXTURE tex;\n"
                             "[TECHNIQUE] t SHADERS\n[PASS0]\n[POSITION] ";
    // The matrices take 23 * 4 = 92 registers, c0 to c91, and pad takes c92 to c94. This block has
    // to come before head, whose own VIEWPROJ would otherwise shift the numbers by four.
    const std::string many = "[DEFINES] MATRIX m[23]; VECTOR pad[3]; VECTOR last; VECTOR past;\n";
    const struct {
        std::string script;
        const char* error;  // "" when the effect is made
    } cases[] = {
        {head + names.substr(0, names.find("n12=")) + "oPos=n11;", ""},
        {head + names + "oPos=n12;", "r12"},
        {head + "oPos=iPos*4VIEWPROJ; [SHADER] a=Diffuse;b=a;c=b;d=c;e=d;Out=e;", ""},
        {head + "oPos=iPos*4VIEWPROJ; [SHADER] a=Diffuse;b=a;c=b;d=c;e=d;f=e;Out=f;", "r6"},
        {many + head + "oPos=last+iPos;", ""},
        {many + head + "oPos=past+iPos;", "c96"},
    };
    for (const auto& c : cases) {
        const std::string error = create(c.script.c_str());
        if (c.error[0] == '\0') {
            EXPECT_EQ(error, "") << c.script;
        } else {
            // The "create:" prefix proves that the compiler accepted the script and that the
            // failure came from D3DXCreateEffect.
            EXPECT_EQ(error.compare(0, 7, "create:"), 0) << c.script << "\n" << error;
            // Only the first line is searched, since the effect text after it names the same
            // register.
            EXPECT_NE(error.substr(0, error.find('\n')).find(c.error), std::string::npos) << error;
        }
    }
}

TEST_F(CompiledEffect, FinsShowOnlyWhereTheFaceLooksAtTheLight) {
    ASSERT_EQ(create(EDGE_EXTRUSION_SCRIPT), "");
    const D3DXVECTOR4 light = {0, 0, -10, 0};
    // A zero length keeps the extrusion from moving any vertex, so the triangle covers the target
    // in both cases.
    const D3DXVECTOR4 length = {0, 0, 0, 0};
    fx->SetMatrix("WORLD", &IDENTITY);
    fx->SetMatrix("VIEWPROJ", &IDENTITY);
    fx->SetVector("Light", &light);
    fx->SetVector("longueur", &length);
    fx->SetTexture("tex", white);
    // The shader takes position minus Light, whose z is 0.5 + 10 = 10.5, and dots it with the
    // normal. For nz = -1 that is -10.5, the sge gives 0 and the diffuse is 0.5 in all channels;
    // blending adds 0.5 * 0.5 = 0.25, or 0x40. The two passes cull opposite windings, so only one
    // of them draws the triangle; both together would give 0x80.
    struct Case {
        float nz;
        DWORD expected;
    } cases[] = {
        {-1.0f, 0x404040},  // facing the light: half diffuse, blended by its half alpha
        {1.0f, 0x000000},   // facing away: diffuse 0.5 - 1 clamps to nothing
    };
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        draw(0, 0, c.nz);
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), c.expected, 3)) << c.nz;
        EXPECT_TRUE(near_color(pixel(3, HEIGHT - 3), c.expected, 3)) << c.nz;
    }
}

TEST_F(CompiledEffect, SineSeriesAndSelectRunOnTheDevice) {
    ASSERT_EQ(create(SINE_SCRIPT), "");
    fx->SetMatrix("VIEWPROJ", &IDENTITY);
    // 4.0 and -1.0 have negative sines and reach the branch that flips the sign. 9.0 is more than
    // one turn, so it must be reduced before the series.
    for (float angle : {0.3f, 1.2f, 2.5f, 4.0f, -1.0f, 9.0f}) {
        const D3DXVECTOR4 value = {angle, 0, 0, 0};
        fx->SetVector("angle", &value);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        draw(0, 0, -1);
        // The same rounding to a byte as the target: 0.3 gives 0.2955 * 255 = 75.4, so 75, and the
        // product below repeats it in red, green and blue.
        int grey = static_cast<int>(std::fabs(std::sin(angle)) * 255.0f + 0.5f);
        DWORD expected = static_cast<DWORD>(grey * 0x010101);
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), expected, 4)) << angle;
    }
}

TEST_F(CompiledEffect, PixelShaderScalesTheTexture) {
    ASSERT_EQ(create(PIXEL_SCRIPT), "");
    fx->SetMatrix("VIEWPROJ", &IDENTITY);
    fx->SetTexture("tex", white);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    draw(0, 0, -1);
    // White times the scale 0.5, 1, 0.25 is 127.5, 255 and 63.75, which round to 80, ff and 40 in
    // hex.
    EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), 0x80ff40, 3));
}

}  // namespace
