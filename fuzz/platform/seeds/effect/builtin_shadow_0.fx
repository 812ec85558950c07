MATRIX matWorld;
MATRIX matViewProj;
MATRIX matView;
MATRIX matProjNearPlane;
VECTOR Light;
VECTOR Len;
VECTOR ZNear;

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
    CullMode = None;
    TwoSidedStencilMode = True;
    StencilPass = Incr;
    CCW_StencilPass = Decr;
    StencilZFail = Keep;
    CCW_StencilZFail = Keep;
    CCW_StencilFunc = Always;
    CCW_StencilFail = Keep;
    ZFunc = Less;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matView>;
    VertexShaderConstant4[12] = <matProjNearPlane>;
    VertexShaderConstant1[16] = <Light>;
    VertexShaderConstant1[17] = <Len>;
    VertexShaderConstant1[18] = <ZNear>;
    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      mov r0, v0
      mov r1.xyz, v3.xyz
      m4x4 r2, r0, c0
      m3x3 r3.xyz, r1, c0
      sub r4.xyz, r2.xyz, c16.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      dp3 r5.x, r4, r3
      slt r5.y, r5.x, c20.y
      sge r5.z, v7.x, c20.x
      mul r5.y, r5.y, r5.z
      mul r6.xyz, r4.xyz, c17.xyz
      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz
      m4x4 r7, r2, c8
      slt r8.x, r7.z, c18.x
      mul r9, r2.xxxx, c12
      mad r9, r2.yyyy, c13, r9
      mad r9, r2.zzzz, c14, r9
      mad r9, r2.wwww, c15, r9
      sub r9, r9, r2
      mad r2, r9, r8.xxxx, r2
      m4x4 oPos, r2, c4
      mov oD0, c20.yyyy
    };
  }
}

TECHNIQUE T1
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
    TwoSidedStencilMode = False;
    CullMode = Ccw;
    StencilPass = Decr;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matView>;
    VertexShaderConstant4[12] = <matProjNearPlane>;
    VertexShaderConstant1[16] = <Light>;
    VertexShaderConstant1[17] = <Len>;
    VertexShaderConstant1[18] = <ZNear>;
    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      mov r0, v0
      mov r1.xyz, v3.xyz
      m4x4 r2, r0, c0
      m3x3 r3.xyz, r1, c0
      sub r4.xyz, r2.xyz, c16.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      dp3 r5.x, r4, r3
      slt r5.y, r5.x, c20.y
      sge r5.z, v7.x, c20.x
      mul r5.y, r5.y, r5.z
      mul r6.xyz, r4.xyz, c17.xyz
      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz
      m4x4 r7, r2, c8
      slt r8.x, r7.z, c18.x
      mul r9, r2.xxxx, c12
      mad r9, r2.yyyy, c13, r9
      mad r9, r2.zzzz, c14, r9
      mad r9, r2.wwww, c15, r9
      sub r9, r9, r2
      mad r2, r9, r8.xxxx, r2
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
    TwoSidedStencilMode = False;
    CullMode = Cw;
    StencilPass = Incr;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShaderConstant4[8] = <matView>;
    VertexShaderConstant4[12] = <matProjNearPlane>;
    VertexShaderConstant1[16] = <Light>;
    VertexShaderConstant1[17] = <Len>;
    VertexShaderConstant1[18] = <ZNear>;
    VertexShaderConstant1[20] = { 1.0f, 0.0f, 0.0f, 0.0f };
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_normal v3
      dcl_texcoord0 v7
      mov r0, v0
      mov r1.xyz, v3.xyz
      m4x4 r2, r0, c0
      m3x3 r3.xyz, r1, c0
      sub r4.xyz, r2.xyz, c16.xyz
      dp3 r4.w, r4, r4
      rsq r4.w, r4.w
      mul r4.xyz, r4.xyz, r4.www
      dp3 r5.x, r4, r3
      slt r5.y, r5.x, c20.y
      sge r5.z, v7.x, c20.x
      mul r5.y, r5.y, r5.z
      mul r6.xyz, r4.xyz, c17.xyz
      mad r2.xyz, r6.xyz, r5.yyy, r2.xyz
      m4x4 r7, r2, c8
      slt r8.x, r7.z, c18.x
      mul r9, r2.xxxx, c12
      mad r9, r2.yyyy, c13, r9
      mad r9, r2.zzzz, c14, r9
      mad r9, r2.wwww, c15, r9
      sub r9, r9, r2
      mad r2, r9, r8.xxxx, r2
      m4x4 oPos, r2, c4
      mov oD0, c20.yyyy
    };
  }
}

