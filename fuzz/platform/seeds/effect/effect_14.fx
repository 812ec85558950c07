TECHNIQUE T0 { PASS P0 {
  VertexShader = asm {
    vs.1.1
    m4x4 oPos, v0, c0
    mov r12, v0
  }; } }