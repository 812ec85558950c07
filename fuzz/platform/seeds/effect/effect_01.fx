TEXTURE tex;
MATRIX WORLD;
MATRIX VIEWPROJ;
VECTOR alpha;
DWORD transparent;

TECHNIQUE T0
{
  
  PASS P0
  {
    Texture[0] = <tex>;
    AlphaOp[0] = SelectArg2;
    ColorArg1[0] = Texture;
    TexCoordIndex[0] = 0;
    AlphaRef = 0x80;
    StencilMask = 0xffffffff;
    SrcBlend = invDestColor;
    AlphaBlendEnable = <transparent>;
    CullMode = CCW;
    MipFilter[1] = None;
    StencilPass = Incr;
    Zbias = 2;
    
    
    VertexShaderConstant4[0] = <WORLD>;
    VertexShaderConstant4[4] = <VIEWPROJ>;
    VertexShaderConstant1[8] = <alpha>;
    VertexShaderConstant1[13] = { 3.1416f,-0.1592f,6.2832f,4.7124f };
    
    VertexShader =
    decl
    {
    }
    asm
    {
      vs.1.1
      dcl_position v0
      dcl_texcoord0 v7
      m4x4 r0,v0,c0
      m4x4 oPos,r0,c4
      mov oT0,v7
    };
    
    PixelShader =
    asm
    {
      ps.1.4
      
      def  c0, 0.5000,0.5000,0.5000,0.5000
      
      texld r0,t0
      mul r0,r0,c0
    };
    
  }
}

