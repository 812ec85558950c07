// Shader assembly text (vs.1.1, ps.1.4) split into instructions and operands.
// The parser knows the syntax only; each translator checks what its model allows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class AsmRegister : unsigned char {
    Temp,     // rN
    Input,    // vN
    Const,    // cN, c[N], c[a0.x+N]
    Address,  // a0
    Texture,  // tN
    OutPos,   // oPos
    OutColor, // oDN
    OutTex,   // oTN
    Other,    // any other name: the translator refuses it
};

struct AsmOperand {
    AsmRegister reg = AsmRegister::Other;
    std::string name;         // register text as written, for messages
    int index = 0;
    bool relative = false;    // c[a0.x + index]
    unsigned char swizzle[4] = {0, 1, 2, 3};
    unsigned char mask = 0xF; // destination write mask, bit 0 = x
    bool negate = false;
    bool complement = false;  // 1-x
    bool bias_x2 = false;     // _bx2
};

struct AsmInstruction {
    std::string opcode;                 // lower case, modifiers removed
    std::vector<std::string> modifiers; // "_sat", "_x2"... lower case, without the '_'
    std::string dcl_usage;              // dcl_ suffix, lower case: "position0", "texcoord"
    std::vector<AsmOperand> operands;   // destination first
    float values[4] = {0, 0, 0, 0};     // def literals
    int line = 0;
};

struct AsmProgram {
    std::string version;                // "vs.1.1" as written, lower case
    std::vector<AsmInstruction> instructions;
};

// Parses text whose first line is line first_line of the enclosing file.
// On failure returns false and sets error to "(line): message".
bool asm_parse(const char* text, size_t length, int first_line, AsmProgram* out, std::string* error);

// "(line): message"
std::string asm_error_at(int line, const std::string& message);
