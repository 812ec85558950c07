TECHNIQUE T0 { PASS P0 {
  VertexShaderConstant1[0] = { 1, 2, 3 }; } }