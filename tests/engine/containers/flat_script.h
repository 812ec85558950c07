// A shader script that draws a flat colour times a texture, placed by the
// world and view-projection matrices.
#pragma once

inline const char FLAT_SCRIPT[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
    "[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR color;\nCONST one=1.0,1.0,1.0,1.0;\nTEXTURE tex;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION]\ntPos=iPos*4WORLD;\noPos=tPos*4VIEWPROJ;\n"
    "[DIFFUSE]\noDiffuse=color;\noDiffuse.w=one.x;\n"
    "[MAPPING0]\noTexture0=iTexture0;\n"
    "[RENDER_STATE]\n"
    "Texture[0]\ttex\nColorOp[0]\tModulate\nColorArg1[0]\tTexture\nColorArg2[0]\tDiffuse\n"
    "AlphaOp[0]\tSelectArg2\nAlphaArg2[0]\tDiffuse\nColorOp[1]\tDisable\nAlphaOp[1]\tDisable\nCull\tNone\n"
    "ZBuffer\tFalse\nTextureCoordinate[0]\tTexCoo0\n"
    "[END]\n";
