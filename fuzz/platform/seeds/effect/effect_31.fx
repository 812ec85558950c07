TECHNIQUE T0 { PASS P0 { VertexShader = asm { vs.1.1
 dcl_position v0
 dcl_normal v3
 dcl_texcoord1 v8
 m4x4 oPos, v0, c0
 mov oT0, v8
 mov oD0, v3
 }; } }