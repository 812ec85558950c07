TECHNIQUE T0 { PASS P0 {
  VertexShader = decl {} asm {
    vs.1.1
    mov r0, null
  }; } }