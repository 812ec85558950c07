TECHNIQUE T0 { PASS P0 {
  PixelShader = asm {
    ps.1.4

    add r6, r0, r1
  }; } }