TEXTURE texMap;
TEXTURE texEnvMap;
MATRIX matWorld;
MATRIX matViewProj;
MATRIX matLight;
VECTOR vecLight;
VECTOR vecLight2;
VECTOR ambient;
VECTOR posCamera;

TECHNIQUE T0
{
  PASS P0
  {
    Texture[0] = <texMap>;
    Texture[1] = <texEnvMap>;
    TexCoordIndex[0] = 0;
    TexCoordIndex[1] = 1;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = Texture;
    ColorOp[1] = Add;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg2[1] = Current;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matLight>;
    VertexShaderConstant1[12] = <vecLight>;
    VertexShaderConstant1[13] = <posCamera>;
    VertexShaderConstant1[14] = <vecLight2>;
    VertexShaderConstant1[15] = <ambient>;
    VertexShaderConstant1[16] = { 0.5f, -1.0f, -2.0f, 1.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      m3x3 r1.xyz, v3, c0
      mov r2.xyz, -r1.xyz
      dp3 r3.x, r2, c12
      max r3.x, r3.x, c15.x
      dp3 r3.y, r2, c14
      max r3.y, r3.y, c15.x
      add r3.x, r3.x, r3.y
      min r3.x, r3.x, c16.w
      mov oD0, r3.xxxx
      mov oT0.xy, v7.xy
      sub r4.xyz, r0.xyz, c13.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      mad r5.xyz, r1.xyz, c16.zzz, r4.xyz
      dp3 r5.w, r5, r5
      rsq r5.w, r5.w
      mul r5.xyz, r5.xyz, -r5.www
      mov r5.w, c16.y
      m3x3 r6.xyz, r5, c8
      max r6.xy, r6.xy, c16.yy
      min r6.xy, r6.xy, c16.ww
      mad oT1.xy, r6.xy, c16.xx, c16.xx
    };
  }
}

TECHNIQUE T1
{
  PASS P0
  {
    Texture[0] = <texMap>;
    TexCoordIndex[0] = 0;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = Texture;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
    AlphaBlendEnable = False;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matLight>;
    VertexShaderConstant1[12] = <vecLight>;
    VertexShaderConstant1[13] = <posCamera>;
    VertexShaderConstant1[14] = <vecLight2>;
    VertexShaderConstant1[15] = <ambient>;
    VertexShaderConstant1[16] = { 0.5f, -1.0f, -2.0f, 1.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      m3x3 r1.xyz, v3, c0
      mov r2.xyz, -r1.xyz
      dp3 r3.x, r2, c12
      max r3.x, r3.x, c15.x
      dp3 r3.y, r2, c14
      max r3.y, r3.y, c15.x
      add r3.x, r3.x, r3.y
      min r3.x, r3.x, c16.w
      mov oD0, r3.xxxx
      mov oT0.xy, v7.xy
      sub r4.xyz, r0.xyz, c13.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      mad r5.xyz, r1.xyz, c16.zzz, r4.xyz
      dp3 r5.w, r5, r5
      rsq r5.w, r5.w
      mul r5.xyz, r5.xyz, -r5.www
      mov r5.w, c16.y
      m3x3 r6.xyz, r5, c8
      max r6.xy, r6.xy, c16.yy
      min r6.xy, r6.xy, c16.ww
      mad oT1.xy, r6.xy, c16.xx, c16.xx
    };
  }
  PASS P1
  {
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Diffuse;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = Diffuse;
    Texture[1] = <texEnvMap>;
    ColorOp[1] = Modulate;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg2[1] = Current;
    AlphaBlendEnable = True;
    SrcBlend = One;
    DestBlend = One;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matLight>;
    VertexShaderConstant1[12] = <vecLight>;
    VertexShaderConstant1[13] = <posCamera>;
    VertexShaderConstant1[14] = <vecLight2>;
    VertexShaderConstant1[15] = <ambient>;
    VertexShaderConstant1[16] = { 0.5f, -1.0f, -2.0f, 1.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      m3x3 r1.xyz, v3, c0
      mov r2.xyz, -r1.xyz
      dp3 r3.x, r2, c12
      max r3.x, r3.x, c15.x
      dp3 r3.y, r2, c14
      max r3.y, r3.y, c15.x
      add r3.x, r3.x, r3.y
      min r3.x, r3.x, c16.w
      mov oD0, r3.xxxx
      mov oT0.xy, v7.xy
      sub r4.xyz, r0.xyz, c13.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      mad r5.xyz, r1.xyz, c16.zzz, r4.xyz
      dp3 r5.w, r5, r5
      rsq r5.w, r5.w
      mul r5.xyz, r5.xyz, -r5.www
      mov r5.w, c16.y
      m3x3 r6.xyz, r5, c8
      max r6.xy, r6.xy, c16.yy
      min r6.xy, r6.xy, c16.ww
      mad oT1.xy, r6.xy, c16.xx, c16.xx
    };
  }
}
