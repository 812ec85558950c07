// Shader scripts of our own making for the compiler tests, and helpers.
#pragma once

#include <string>
#include <vector>

#include "engine/shader/shader_compiler.h"

// Textured, lit-by-normal mesh: world transform, a reflection-style mapping
// read back from the world normal.
inline const char* const TEST_REFLECT_SCRIPT =
    "[VERTEXFORMAT]\r\nXYZ NORMAL TEX0\r\n"
    "[DEFINES]\r\n"
    "MATRIX WORLD;\nMATRIX VIEWPROJ;\nCONST zero;\nCONST one=1.0,1.0,1.0,1.0;\nCONST half=0.5;\n"
    "VECTOR alpha;\nVECTOR color;\nTEXTURE tex;\n"
    "[TECHNIQUE] All cards\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "tPos=iPos*4WORLD;\ntNorm.xyz=iNorm.xyz;\ntNorm.w=zero.x;\ntNorm=tNorm*3WORLD;\noPos=tPos*4VIEWPROJ;\n"
    "[DIFFUSE]\nc=color;\noDiffuse=alpha*c;\noDiffuse.w=one.x;\n"
    "[MAPPING0]\noTexture0.x=half.x+half.x*tNorm.x;\noTexture0.y=half.x+half.x*tNorm.y;\n"
    "[RENDER_STATE]\n"
    "ShadeMode\tSmooth\nTexture[0]\ttex\nColorOp[0]\tModulate\nColorArg1[0]\tTexture\nColorArg2[0]\tDiffuse\n"
    "AlphaOp[0]\tSelectArg2\nAlphaArg2[0]\tDiffuse\nColorOp[1]\tDisable\nAlphaOp[1]\tDisable\nCull\tCcw\n"
    "ZBuffer\tTrue\nZBufferWrite\tTrue\nTextureCoordinate[0]\tTexCoo0\n"
    "[END]\n";

// Splits a text into its lines (without the line feeds).
inline std::vector<std::string> test_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The instruction lines that one code block compiles to, for a script with
// the given declarations (vertex code; pixel code with pixel = true).
inline std::vector<std::string> test_block_code(const std::string& defines, const std::string& statements,
                                                bool pixel = false, int* result = nullptr) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    std::string script = "[VERTEXFORMAT] XYZ NORMAL TEX0\n[DEFINES]\n" + defines + "\n[TECHNIQUE] t\n[PASS0]\n" +
                         (pixel ? "[SHADER]\n" : "[POSITION]\n") + statements + "\n[END]\n";
    int ok = compiler.compile(script, 0x10002);
    if (result) *result = ok;
    std::vector<std::string> code;
    const std::vector<std::string>& out = compiler.output;
    size_t i = 0;
    const char* start = pixel ? "ps.1.4" : "vs.1.1";
    while (i < out.size() && out[i] != start) i++;
    i++;
    if (pixel) i++;  // empty line after the header
    while (i < out.size() && out[i].compare(0, 4, "dcl_") == 0) i++;
    while (pixel && i < out.size() && (out[i].compare(0, 3, "def") == 0 || out[i].empty())) i++;
    for (; i < out.size() && out[i] != "};"; i++) code.push_back(out[i]);
    return code;
}
