TECHNIQUE T0 { PASS P0 {
  Texture[0] = <missing>; } }