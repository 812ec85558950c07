TEXTURE t;
TECHNIQUE T0 { PASS P0 {
  VertexShaderConstant4[0] = <t>; } }