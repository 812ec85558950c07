TEXTURE texMap;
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
