// Cost of turning effect text into passes and GLSL bodies (done at each
// D3DXCreateEffect), and of the matrix helpers the renderer calls per draw.
#include "platform/d3dx9/d3dx9_math.h"
#include "platform/d3dx9/effect_parse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The shape of an attached-script effect: constants, stage states and a vs.1.1 block.
std::string script_effect()
{
    std::string t = "TEXTURE tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR alpha;\nVECTOR color;\n\n"
                    "TECHNIQUE T0\n{\n  PASS P0\n  {\n    Texture[0] = <tex>;\n    ColorOp[0] = Modulate;\n"
                    "    ColorArg1[0] = Texture;\n    ColorArg2[0] = Diffuse;\n    AlphaOp[0] = SelectArg2;\n"
                    "    ZEnable = True;\n    CullMode = Ccw;\n"
                    "    VertexShaderConstant4[0] = <WORLD>;\n    VertexShaderConstant4[4] = <VIEWPROJ>;\n"
                    "    VertexShaderConstant1[11] = <alpha>;\n    VertexShaderConstant1[12] = <color>;\n"
                    "    VertexShaderConstant1[13] = { 3.1416f,0.1592f,6.2832f,4.7124f };\n"
                    "    VertexShader =\n    decl\n    {\n    }\n    asm\n    {\n      vs.1.1\n"
                    "      dcl_position v0\n      dcl_normal v3\n      dcl_texcoord0 v7\n"
                    "      m4x4 r0,v0,c0\n      m3x3 r1,v3,c0\n      mov r1.w,c13.x\n";
    for (int i = 0; i < 40; ++i)
        t += "      mad r2.xyz,r1.yzxw,r0.zxyw,-r2\n      dp3 r3.x,r2,r2\n      rsq r3.x,r3.x\n";
    t += "      m4x4 oPos,r0,c4\n      mul oD0,c11,c12\n      mov oT0,v7\n    };\n  }\n}\n";
    return t;
}

void BM_ParseAndTranslateScriptEffect(benchmark::State& state)
{
    const std::string text = script_effect();
    for (auto _ : state) {
        EffectDesc desc;
        std::string error;
        bool ok = effect_parse(text.data(), text.size(), &desc, &error);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndTranslateScriptEffect);

void BM_MatrixMultiplyAndInverse(benchmark::State& state)
{
    D3DXMATRIX view = {{{0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, 0.8f, 0, 3, -2, 10, 1}}};
    D3DXMATRIX proj, view_proj, inverse;
    D3DXMatrixPerspectiveFovLH(&proj, 0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
    for (auto _ : state) {
        D3DXMatrixMultiply(&view_proj, &view, &proj);
        benchmark::DoNotOptimize(D3DXMatrixInverse(&inverse, nullptr, &view));
        benchmark::DoNotOptimize(view_proj);
    }
}
BENCHMARK(BM_MatrixMultiplyAndInverse);

} // namespace
