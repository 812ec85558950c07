TECHNIQUE T0 { PASS P0 {
  ZEnable = True } }