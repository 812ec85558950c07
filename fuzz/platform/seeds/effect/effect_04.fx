TECHNIQUE T0 { PASS P0 {
  SrcBlend = Incr; } }