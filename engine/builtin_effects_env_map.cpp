// The environment-map effects: a sphere map looked up through the normal (or
// the reflected eye ray) seen from the light, over the object's own texture.
#include "engine/builtin_effects.h"

#include <string>

namespace {

// c0 world, c4 view-projection, c8 light frame, c12 light direction.
const char ENV_MAP[] = R"(TEXTURE texMap;
TEXTURE texEnvMap;
MATRIX matWorld;
MATRIX matViewProj;
MATRIX matLight;
VECTOR vecLight;
VECTOR posCamera;

TECHNIQUE T0
{
  PASS P0
  {
    Texture[0] = <texEnvMap>;
    Texture[1] = <texMap>;
    TexCoordIndex[0] = 0;
    TexCoordIndex[1] = 1;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = SelectArg2;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Add;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg2[1] = Current;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matLight>;
    VertexShaderConstant1[12] = <vecLight>;
    VertexShaderConstant1[13] = { 0.5f, -0.5f, 0.0f, 1.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      m3x3 r1.xyz, v3, c0
      mov r2.xyz, -r1.xyz
      mov r2.w, c13.z
      m3x3 r3.xyz, r2, c8
      mad oT0.xy, r3.xy, c13.yy, c13.xx
      mov oT1.xy, v7.xy
      dp3 r4.x, r2, c12
      mov oD0, r4.xxxx
    };
  }
}

TECHNIQUE T1
{
  PASS P10
  {
    Texture[0] = <texEnvMap>;
    TexCoordIndex[0] = 0;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = SelectArg2;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
    AlphaBlendEnable = False;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matLight>;
    VertexShaderConstant1[12] = <vecLight>;
    VertexShaderConstant1[13] = { 0.5f, -0.5f, 0.0f, 1.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      m3x3 r1.xyz, v3, c0
      mov r2.xyz, -r1.xyz
      mov r2.w, c13.z
      m3x3 r3.xyz, r2, c8
      mad oT0.xy, r3.xy, c13.yy, c13.xx
      dp3 r4.x, r2, c12
      mov oD0, r4.xxxx
    };
  }
  PASS P11
  {
    Texture[0] = <texMap>;
    TexCoordIndex[0] = 0;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = Texture;
    AlphaBlendEnable = True;
    SrcBlend = One;
    DestBlend = One;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oT0.xy, v7.xy
    };
  }
}
)";

// Lit form: c12, c14 the two light directions, c13 the camera, c15 ambient.
// The shared vertex code leaves the lit grey in oD0, the texture's
// coordinates in oT0 and the reflection's in oT1.
#define LIT_VERTEX_CODE \
    "      vs.1.1\n" \
    "      dcl_position v0\n" \
    "      dcl_normal v3\n" \
    "      dcl_texcoord0 v7\n" \
    "      m4x4 r0, v0, c0\n" \
    "      m4x4 oPos, r0, c4\n" \
    "      m3x3 r1.xyz, v3, c0\n" \
    "      mov r2.xyz, -r1.xyz\n" \
    "      dp3 r3.x, r2, c12\n" \
    "      max r3.x, r3.x, c15.x\n" \
    "      dp3 r3.y, r2, c14\n" \
    "      max r3.y, r3.y, c15.x\n" \
    "      add r3.x, r3.x, r3.y\n" \
    "      min r3.x, r3.x, c16.w\n" \
    "      mov oD0, r3.xxxx\n" \
    "      mov oT0.xy, v7.xy\n" \
    "      sub r4.xyz, r0.xyz, c13.xyz\n" \
    "      dp3 r4.w, r4, r4\n" \
    "      rsq r4.w, r4.w\n" \
    "      mul r4.xyz, r4.xyz, r4.www\n" \
    "      mad r5.xyz, r1.xyz, c16.zzz, r4.xyz\n" \
    "      dp3 r5.w, r5, r5\n" \
    "      rsq r5.w, r5.w\n" \
    "      mul r5.xyz, r5.xyz, -r5.www\n" \
    "      mov r5.w, c16.y\n" \
    "      m3x3 r6.xyz, r5, c8\n" \
    "      max r6.xy, r6.xy, c16.yy\n" \
    "      min r6.xy, r6.xy, c16.ww\n" \
    "      mad oT1.xy, r6.xy, c16.xx, c16.xx\n"

// A macro, so that its literals join those of ENV_MAP_LIT at compile time. The components of c16
// each have their use in the vertex code: x scales and shifts the map coordinates from -1..1 to
// 0..1, y and w are the clamps at -1 and 1, and z weights the normal in the eye ray sum. With N
// the world normal and E the unit ray from eye to vertex, the lookup direction is 2N - E,
// normalised. Seen head on, E = -N gives 3N, hence N itself.
#define LIT_CONSTANTS \
    "    VertexShaderConstant4[0] = <matWorld>;\n" \
    "    VertexShaderConstant4[4] = <matViewProj>;\n" \
    "    VertexShaderConstant4[8] = <matLight>;\n" \
    "    VertexShaderConstant1[12] = <vecLight>;\n" \
    "    VertexShaderConstant1[13] = <posCamera>;\n" \
    "    VertexShaderConstant1[14] = <vecLight2>;\n" \
    "    VertexShaderConstant1[15] = <ambient>;\n" \
    "    VertexShaderConstant1[16] = { 0.5f, -1.0f, -2.0f, 1.0f };\n"

// The ambient value is a floor for each light, not a term added once: with ambient 0.2 and dot
// products 0.5 and -0.3 the grey is 0.5 + 0.2 = 0.7, and with both lights behind it is 0.4. The
// sum is capped at 1. T0 yields texture x grey + map in one pass. T1 draws the opaque texture,
// then adds map x grey. Its second pass keeps the map on stage 1 because the shared vertex code
// puts those coordinates in oT1, and sharing that code also gives both passes equal depths.
const char ENV_MAP_LIT[] =
    "TEXTURE texMap;\nTEXTURE texEnvMap;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matLight;\n"
    "VECTOR vecLight;\nVECTOR vecLight2;\nVECTOR ambient;\nVECTOR posCamera;\n\n"
    "TECHNIQUE T0\n{\n  PASS P0\n  {\n"
    "    Texture[0] = <texMap>;\n    Texture[1] = <texEnvMap>;\n"
    "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n"
    "    ColorOp[0] = Modulate;\n    ColorArg1[0] = Texture;\n    ColorArg2[0] = Diffuse;\n"
    "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Texture;\n"
    "    ColorOp[1] = Add;\n    ColorArg1[1] = Texture;\n    ColorArg2[1] = Current;\n"
    "    AlphaOp[1] = SelectArg2;\n    AlphaArg2[1] = Current;\n"
    LIT_CONSTANTS
    "    VertexShader = decl { } asm {\n" LIT_VERTEX_CODE "    };\n"
    "  }\n}\n\n"
    "TECHNIQUE T1\n{\n  PASS P0\n  {\n"
    "    Texture[0] = <texMap>;\n    TexCoordIndex[0] = 0;\n"
    "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Texture;\n"
    "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Texture;\n"
    "    ColorOp[1] = Disable;\n    AlphaOp[1] = Disable;\n"
    "    AlphaBlendEnable = False;\n"
    LIT_CONSTANTS
    "    VertexShader = decl { } asm {\n" LIT_VERTEX_CODE "    };\n"
    "  }\n  PASS P1\n  {\n"
    "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Diffuse;\n"
    "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Diffuse;\n"
    "    Texture[1] = <texEnvMap>;\n"
    "    ColorOp[1] = Modulate;\n    ColorArg1[1] = Texture;\n    ColorArg2[1] = Current;\n"
    "    AlphaOp[1] = SelectArg2;\n    AlphaArg2[1] = Current;\n"
    "    AlphaBlendEnable = True;\n    SrcBlend = One;\n    DestBlend = One;\n"
    LIT_CONSTANTS
    "    VertexShader = decl { } asm {\n" LIT_VERTEX_CODE "    };\n"
    "  }\n}\n";

} // namespace

// Index 0 is the plain form, which looks the map up by the normal alone, and 1 the form with two
// lights, ambient and the eye. Neither renormalises the normal after the world matrix, so a scaled
// matWorld changes the brightness and the lookup. The light vectors count as pointing from the
// light to the surface, since their dot product is taken with the negated normal.
const char* env_map_effect_text(int index)
{
    // Both texts are converted on the first call, whatever index it passes, and kept for later
    // calls.
    static const std::string texts[2] = {effect_text_in_dialect(ENV_MAP, RENDER_EFFECT_DIALECT),
                                         effect_text_in_dialect(ENV_MAP_LIT, RENDER_EFFECT_DIALECT)};
    // Any other index gives null rather than a neighbouring text, so a caller that computes the
    // index has to check the result.
    if (index < 0 || index > 1)
        return nullptr;
    // The pointer belongs to the static string: it stays valid until the program ends and must not
    // be freed.
    return texts[index].c_str();
}
