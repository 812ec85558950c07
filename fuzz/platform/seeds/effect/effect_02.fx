MATRIX m;
TECHNIQUE T0 { PASS P0 {
  Bogus = 1; } }