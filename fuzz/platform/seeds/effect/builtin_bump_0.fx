TEXTURE tex;
TEXTURE lightmap;
TEXTURE vectors;
TEXTURE bump;
DWORD transparent;
MATRIX matWorld;
MATRIX matViewProj;

TECHNIQUE T0
{
  PASS P0
  {
    Texture[0] = <lightmap>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    Texture[1] = <tex>;
    AddressU[1] = Wrap;
    AddressV[1] = Wrap;
    MinFilter[1] = Linear;
    MagFilter[1] = Linear;
    ColorOp[1] = Modulate;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg1[1] = Texture;
    AlphaArg2[1] = Current;
    Texture[2] = <vectors>;
    AddressU[2] = Wrap;
    AddressV[2] = Wrap;
    MinFilter[2] = Linear;
    MagFilter[2] = Linear;
    ColorOp[2] = SelectArg1;
    ColorArg1[2] = Texture;
    ColorArg2[2] = Current;
    AlphaOp[2] = SelectArg2;
    AlphaArg1[2] = Texture;
    AlphaArg2[2] = Current;
    Texture[3] = <bump>;
    AddressU[3] = Wrap;
    AddressV[3] = Wrap;
    MinFilter[3] = Linear;
    MagFilter[3] = Linear;
    ColorOp[3] = SelectArg1;
    ColorArg1[3] = Texture;
    ColorArg2[3] = Current;
    AlphaOp[3] = SelectArg2;
    AlphaArg1[3] = Texture;
    AlphaArg2[3] = Current;
    AlphaBlendEnable = <transparent>;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
      mov oT1.xy, v8.xy
      mov oT2.xy, v9.xy
      mov oT3.xy, v7.xy
    };
    PixelShader = asm {
      ps.1.4
      texld r0, t0
      texld r1, t1
      texld r2, t2
      texld r3, t3
      mul r0, r0, r1
      mul r0, r0, v0
      dp3_sat r4, r2_bx2, r3_bx2
      mul_x2 r0.rgb, r0, r4
    };
  }
}

TECHNIQUE T1
{
  PASS P0
  {
    Texture[0] = <lightmap>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    Texture[1] = <tex>;
    AddressU[1] = Wrap;
    AddressV[1] = Wrap;
    MinFilter[1] = Linear;
    MagFilter[1] = Linear;
    ColorOp[1] = Modulate;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg1[1] = Texture;
    AlphaArg2[1] = Current;
    ColorOp[2] = Disable;
    AlphaOp[2] = Disable;
    AlphaBlendEnable = <transparent>;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
      mov oT1.xy, v8.xy
    };
  }
  PASS P1
  {
    Texture[0] = <vectors>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    Texture[1] = <bump>;
    AddressU[1] = Wrap;
    AddressV[1] = Wrap;
    MinFilter[1] = Linear;
    MagFilter[1] = Linear;
    ColorOp[1] = DotProduct3;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg1[1] = Texture;
    AlphaArg2[1] = Current;
    ColorOp[2] = Disable;
    AlphaOp[2] = Disable;
    ZFunc = Equal;
    AlphaBlendEnable = True;
    SrcBlend = DestColor;
    DestBlend = SrcColor;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v9.xy
      mov oT1.xy, v7.xy
    };
  }
}

TECHNIQUE T2
{
  PASS P0
  {
    Texture[0] = <lightmap>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    Texture[1] = <tex>;
    AddressU[1] = Wrap;
    AddressV[1] = Wrap;
    MinFilter[1] = Linear;
    MagFilter[1] = Linear;
    ColorOp[1] = Modulate2x;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = SelectArg2;
    AlphaArg1[1] = Texture;
    AlphaArg2[1] = Current;
    ColorOp[2] = Disable;
    AlphaOp[2] = Disable;
    AlphaBlendEnable = <transparent>;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
      mov oT1.xy, v8.xy
    };
  }
}

TECHNIQUE T3
{
  PASS P0
  {
    Texture[0] = <lightmap>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
    AlphaBlendEnable = <transparent>;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
    };
  }
  PASS P1
  {
    Texture[0] = <tex>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
    ZFunc = Equal;
    AlphaBlendEnable = True;
    SrcBlend = DestColor;
    DestBlend = SrcColor;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v8.xy
    };
  }
}

TECHNIQUE T4
{
  PASS P0
  {
    Texture[0] = <lightmap>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Modulate;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Modulate;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
    AlphaBlendEnable = <transparent>;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
    };
  }
}

TECHNIQUE T5
{
  PASS P0
  {
    AlphaBlendEnable = True;
    SrcBlend = Zero;
    DestBlend = One;
    ShadeMode = Flat;
    ColorOp[0] = Disable;
    AlphaOp[0] = Disable;
    VertexShaderConstant4[0] = <matWorld>;
    VertexShaderConstant4[4] = <matViewProj>;
    VertexShader = decl { } asm {
      vs.1.1
      dcl_position v0
      dcl_color v5
      dcl_texcoord0 v7
      dcl_texcoord1 v8
      dcl_texcoord2 v9
      m4x4 r0, v0, c0
      m4x4 oPos, r0, c4
      mov oD0, v5
      mov oT0.xy, v7.xy
    };
  }
}

