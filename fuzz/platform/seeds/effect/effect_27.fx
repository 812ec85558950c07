TEXTURE tex;
MATRIX WORLD;
VECTOR color;
DWORD transparent;
DWORD coord;
TECHNIQUE T0 {
 PASS P0 {
  Texture[0] = <tex>; TexCoordIndex[0] = <coord>; AlphaBlendEnable = <transparent>;
  MinFilter[0] = Linear; ZWriteEnable = False; CullMode = None;
  VertexShaderConstant4[0] = <WORLD>; VertexShaderConstant1[4] = <color>;
  VertexShaderConstant1[5] = { 1.0f, -2.5f, 0.25f, 8.0f };
  PixelShaderConstant1[2] = <color>;
  VertexShader = decl { } asm { vs.1.1
 dcl_position v0
 m4x4 oPos, v0, c0
 };
 }
 PASS P1 {
  CullMode = Cw; Texture[1] = <tex>; VertexShader = NULL;
 }
}
