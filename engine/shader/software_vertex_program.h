// A vertex program recorded as operations over an in-memory register file:
// the software back end of the shader script compiler.
#pragma once

#include <cstdint>
#include <string>

constexpr int SOFTWARE_OP_CAPACITY = 128;
constexpr int SOFTWARE_FIXED_REGISTERS = 18;
constexpr int SOFTWARE_MATRICES = 128;
constexpr int SOFTWARE_CONSTANTS = 128;
constexpr int SOFTWARE_TEMPS = 12;

// Register kinds of register_of: 1 temporary, 2 constant, 3..20 the fixed
// registers v0 v3 v5 v6 v7 v8 v9 oPos (unnamed) oD0 oD1 oT0 oT1 oT2 v1 v2 a0 v4.
enum SoftwareRegisterKind {
    SOFT_NONE = 0,
    SOFT_TEMP = 1,
    SOFT_CONST = 2,
    SOFT_V0 = 3, SOFT_V3, SOFT_V5, SOFT_V6, SOFT_V7, SOFT_V8, SOFT_V9,
    SOFT_OPOS = 10, SOFT_UNNAMED, SOFT_OD0, SOFT_OD1, SOFT_OT0, SOFT_OT1, SOFT_OT2,
    SOFT_V1 = 17, SOFT_V2, SOFT_A0, SOFT_V4,
};

struct SoftwareVertexProgram;
struct SoftwareOp;
typedef void (*SoftwareHandler)(SoftwareVertexProgram& program, const SoftwareOp& op);

struct SoftwareOp {
    int32_t operation = 0;
    SoftwareHandler handler = nullptr;
    float* destination = nullptr;
    float* source1 = nullptr;
    float* source2 = nullptr;
    float* matrix = nullptr;
    int32_t destination_mask = 15;
    int32_t source1_select = 15;
    int32_t source2_select = 15;
    int32_t relative = 0;  // 0 none, 1 first source, 2 second source, through a0.x
    // Sources may be negated in the script; kept here so that running applies it.
    float source1_sign = 1.0f;
    float source2_sign = 1.0f;
    // Register file and number of a relative source, resolved when running.
    int32_t relative_kind = 0;
    int32_t relative_number = 0;
};

struct SoftwareOpRow {
    const char* name;
    // Computes the result of the operation from the selected sources.
    void (*compute)(const SoftwareOp& op, const float* a, const float* b, float out[4]);
    bool writes_all;  // writes all four components whatever the mask
};

extern const SoftwareOpRow SOFTWARE_OP_TABLE[28];

// Operand text parsed into register kind (negative when negated), number, mask.
struct SoftwareOperand {
    int kind = 0;
    int number = 0;
    int mask = 15;
};
SoftwareOperand software_parse_operand(const std::string& text);

struct SoftwareVertexProgram {
    SoftwareOp operations[SOFTWARE_OP_CAPACITY];
    int32_t operation_count = 0;
    float fixed[SOFTWARE_FIXED_REGISTERS][4] = {};
    float matrices[SOFTWARE_MATRICES][16];
    float constants[SOFTWARE_CONSTANTS][4] = {};
    float temps[SOFTWARE_TEMPS][4] = {};
    uint8_t defined[SOFTWARE_CONSTANTS] = {};

    SoftwareVertexProgram();

    // Appends one operation; false when the program is full or an operation
    // number is outside the table.
    bool record(int operation, const std::string& destination, const std::string& source1,
                const std::string& source2 = std::string());
    void set_constant(int index, float x, float y, float z, float w);
    float* register_of(int kind, int number);
    float* matrix_of(int number);
    // Runs the recorded operations once over the register file.
    void run();
};
