/*
 * Supplies the scene shader scripts as plain text. The two environment-colour names are bound to
 * the 3D text's script, so a change there reaches both, while the edge script is joined from
 * literals around one shared block of states.
 */
#include "app/presentation_scripts.h"

#include "media/text/text_generator.h"

const char* const& ENV_COLOR_SCRIPT = TEXT3D_SCRIPT;
const char* const& TITLE_ENV_SCRIPT = TEXT3D_SCRIPT;

// The states both passes share; they differ only in culling.
#define EDGE_EXTRUSION_PASS_STATES                                                                     \
    "ShadeMode Smooth\nBlend True\nSrcBlend SrcAlpha\nDstBlend One\nTexture[0] tex\n"                 \
    "ColorOp[0] Modulate\nColorArg1[0] Texture\nColorArg2[0] Diffuse\nAlphaOp[0] SelectArg2\n"        \
    "AlphaArg2[0] Diffuse\nColorOp[1] Disable\nAlphaOp[1] Disable\nZBuffer False\nZBufferWrite False\n" \
    "TextureCoordinate[0] TexCoo0\n"

// s is 1 for a vertex facing away from Light and 0 otherwise. Scaling u by rsq(u|u) gives it unit
// length, so longueur alone sets the push. half-s leaves 0.5 on unmoved vertices and -0.5 on
// pushed ones.
const char* const EDGE_EXTRUSION_SCRIPT =
    "[VERTEXFORMAT] XYZ NORMAL TEX0\n"
    "[DEFINES]\n"
    "MATRIX WORLD; MATRIX VIEWPROJ; VECTOR longueur; VECTOR Light; VECTOR Decal;\n"
    "CONST zero=; CONST one=1.0,1.0,1.0,1.0; CONST half=0.5,0.5,0.5,0.5; TEXTURE tex;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos=iPos*4WORLD; tNorm=iNorm*3WORLD; u=tPos-Light; s=sge((u|tNorm),zero);\n"
    "u1=tPos+longueur*s*u*rsq(u|u); oPos=u1*4VIEWPROJ;\n"
    "[DIFFUSE] oDiffuse=half-s;\n"
    "[MAPPING0] oTexture0=iTexture0;\n"
    "[RENDER_STATE]\n" EDGE_EXTRUSION_PASS_STATES "Cull Ccw\n"
    "[PASS1]\n"
    "[RENDER_STATE]\n" EDGE_EXTRUSION_PASS_STATES "Cull Cw\n"
    "[END]\n";
