// The two dialects of the built-in effect texts. Both bind vertex shader
// constants after the shader blocks and write pixel shaders as "ps.1.4";
// the Direct3D 9 dialect declares a vertex shader's inputs with dcl
// instructions in its program, the Direct3D 8 dialect lists them by stream
// in the declaration block ("decl { stream 0; float v0[3]; ... }").
#pragma once

#include <string>

enum class EffectDialect { direct3d9, direct3d8 };

// A text written in the Direct3D 9 dialect, in the dialect asked for: every
// vertex shader's dcl lines become its declaration block's entries.
std::string effect_text_in_dialect(const std::string& text, EffectDialect dialect);
