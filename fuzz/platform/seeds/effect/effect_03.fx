TECHNIQUE T0 { PASS P0 {

  CullMode = Sideways; } }