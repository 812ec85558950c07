TEXTURE tex1;
TEXTURE tex2;
DWORD coord0;
DWORD coord1;

TECHNIQUE T0
{
  PASS P0
  {
    Texture[0] = <tex1>;
    TexCoordIndex[0] = <coord0>;
    Texture[1] = <tex2>;
    TexCoordIndex[1] = <coord1>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    AddressU[1] = Wrap;
    AddressV[1] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    MinFilter[1] = Linear;
    MagFilter[1] = Linear;
    ColorOp[0] = Add;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Add;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Add;
    ColorArg1[1] = Texture;
    ColorArg2[1] = Current;
    AlphaOp[1] = Modulate;
    AlphaArg1[1] = Texture;
    AlphaArg2[1] = Current;
  }
}

TECHNIQUE T1
{
  PASS P0
  {
    Texture[0] = <tex1>;
    TexCoordIndex[0] = <coord0>;
    AddressU[0] = Wrap;
    AddressV[0] = Wrap;
    MinFilter[0] = Linear;
    MagFilter[0] = Linear;
    ColorOp[0] = Add;
    ColorArg1[0] = Texture;
    ColorArg2[0] = Diffuse;
    AlphaOp[0] = Add;
    AlphaArg1[0] = Texture;
    AlphaArg2[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
  }
  PASS P1
  {
    AlphaBlendEnable = True;
    SrcBlend = One;
    DestBlend = One;
    Texture[0] = <tex2>;
    TexCoordIndex[0] = <coord1>;
    ColorOp[0] = SelectArg1;
    ColorArg1[0] = Texture;
    AlphaOp[0] = SelectArg1;
    AlphaArg1[0] = Diffuse;
    ColorOp[1] = Disable;
    AlphaOp[1] = Disable;
  }
}
