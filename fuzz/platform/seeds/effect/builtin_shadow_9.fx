MATRIX matWorld;
MATRIX matViewProj;
VECTOR Light;
VECTOR Len;
VECTOR Interpolant;

TECHNIQUE T0
{
  PASS P0
  {
    AlphaBlendEnable = True;
    SrcBlend = Zero;
    DestBlend = One;
    ColorOp[0] = Disable;
    AlphaOp[0] = Disable;
    ZWriteEnable = False;
    ShadeMode = Flat;
    StencilEnable = True;
    StencilRef = 1;
    StencilMask = 0xffffffff;
    StencilWriteMask = 0xffffffff;
    StencilFunc = Always;
    StencilFail = Keep;
    ZEnable = True;
    StencilPass = Keep;
    CullMode = Cw;
    StencilZFail = Incr;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant1[16] = <Light>;
    VertexShaderConstant1[17] = <Len>;
    VertexShaderConstant1[19] = <Interpolant>;
    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      dcl_position1 v1
      dcl_normal1 v4
      sub r0, v1, v0
      mad r0, r0, c19.xxxx, v0
      sub r1.xyz, v4.xyz, v3.xyz
      mad r1.xyz, r1.xyz, c19.xxx, v3.xyz
      m4x4 r2, r0, c0
      m3x3 r3.xyz, r1, c0
      sub r4.xyz, r2.xyz, c16.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      dp3 r5.x, r4, r3
      slt r5.y, r5.x, c20.y
      mul r6.xyz, r4.xyz, c17.xyz
      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz
      m4x4 oPos, r2, c4
      mov oD0, c20.yyyy
    };
  }
  PASS P1
  {
    AlphaBlendEnable = True;
    SrcBlend = Zero;
    DestBlend = One;
    ColorOp[0] = Disable;
    AlphaOp[0] = Disable;
    ZWriteEnable = False;
    ShadeMode = Flat;
    StencilEnable = True;
    StencilRef = 1;
    StencilMask = 0xffffffff;
    StencilWriteMask = 0xffffffff;
    StencilFunc = Always;
    StencilFail = Keep;
    ZEnable = True;
    StencilPass = Keep;
    CullMode = Ccw;
    StencilZFail = Decr;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant1[16] = <Light>;
    VertexShaderConstant1[17] = <Len>;
    VertexShaderConstant1[19] = <Interpolant>;
    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      dcl_position1 v1
      dcl_normal1 v4
      sub r0, v1, v0
      mad r0, r0, c19.xxxx, v0
      sub r1.xyz, v4.xyz, v3.xyz
      mad r1.xyz, r1.xyz, c19.xxx, v3.xyz
      m4x4 r2, r0, c0
      m3x3 r3.xyz, r1, c0
      sub r4.xyz, r2.xyz, c16.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      dp3 r5.x, r4, r3
      slt r5.y, r5.x, c20.y
      mul r6.xyz, r4.xyz, c17.xyz
      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz
      m4x4 oPos, r2, c4
      mov oD0, c20.yyyy
    };
  }
}

