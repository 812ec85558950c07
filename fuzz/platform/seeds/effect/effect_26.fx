TEXTURE tex1;
TEXTURE tex2;
MATRIX matWorld;
VECTOR vecLight;
DWORD coord0;
DWORD transparent;
TECHNIQUE T0 { PASS P0 {
  Texture[0] = <tex1>; Texture[3] = <tex2>;
  PixelShader = asm { ps.1.4
 texld r0, t0
 };
} }
TECHNIQUE T1 { PASS P0 {
  Texture[0] = <tex1>; ColorOp[0] = SelectArg1;
} PASS P1 {
  Texture[1] = <tex2>; ColorOp[1] = DotProduct3; ZFunc = Equal;
} }
TECHNIQUE T2 { PASS P0 {
  TwoSidedStencilMode = True; CullMode = None;
} }
TECHNIQUE T3 { PASS P0 {
  ColorOp[0] = Modulate;
} }
