TECHNIQUE T0 { PASS P0 {
  ColorOp[8] = Add; } }