// Pieces of OperandCode: a letter and index bytes (index + 128).
#pragma once

#include <string>

inline char index_byte(int index)
{
    return static_cast<char>(static_cast<unsigned char>(index + 128));
}

// A code letter followed by one index byte.
inline std::string letter_code(char letter, char byte)
{
    std::string code;
    code += letter;
    code += byte;
    return code;
}
