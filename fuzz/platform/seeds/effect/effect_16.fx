TECHNIQUE T0 { PASS P0 {
  VertexShader = asm {
    vs.1.1
