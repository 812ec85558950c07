TECHNIQUE T0 { PASS P0 {
  VertexShaderConstant1[96] = { 1, 2, 3, 4 }; } }