MATRIX m;
TECHNIQUE T0 { PASS P0 {
  VertexShaderConstant4[93] = <m>; } }