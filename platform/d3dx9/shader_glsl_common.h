// GLSL text helpers shared by the vs.1.1 and ps.1.4 translators.
#pragma once

#include "platform/d3dx9/shader_asm.h"

#include <map>
#include <string>

// ".xyzw" letters of a write mask, "" for the full mask.
std::string glsl_mask_suffix(unsigned char mask);

// The source as a vec4 expression over base (the register's GLSL text):
// swizzle, then _bx2, then negation or 1-x.
std::string glsl_source(const AsmOperand& op, const std::string& base);

// The selected scalar of a source for scalar instructions: the last swizzle
// component, so ".x" picks x and no swizzle picks w.
std::string glsl_scalar(const AsmOperand& op, const std::string& base);

// "dst.mask = (expr).mask;" with the instruction's scale and saturation.
std::string glsl_assign(const std::string& dst, unsigned char mask, const std::string& expr, float scale,
                        bool saturate);

// A float literal that GLSL reads back as the same value.
std::string glsl_float(float v);

// The lines both shader models read alike: "def" gives a constant register a
// literal value (in defs) and "nop" does nothing. Returns false for any other
// line; otherwise *ok says whether the line was accepted and *why the reason
// when it was not.
bool glsl_common_line(const AsmInstruction& ins, int constant_count, std::map<int, std::string>& defs, bool* ok,
                      std::string* why);
