/*
 * Runs vertex shader operations on the CPU. record turns the operand texts into register pointers,
 * signs, component selects and a store handler, and run then calls the handlers in recorded order.
 * A handler reads its sources through read_source, computes through SOFTWARE_OP_TABLE and writes
 * the destination register. Because pointers are resolved while recording, a constant must be set
 * before an operation names it directly; relative indices are resolved on each run.
 */
#include "engine/shader/software_vertex_program.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A select of one component replicates it; any other takes the vector.
void apply_select(const float* in, int select, float out[4]) {
    // Selects are bit masks with x = 1, y = 2, z = 4 and w = 8. Select 4 gives z in all four
    // places; select 3 or 15 passes the vector through unchanged, so the order of suffix letters
    // has no effect.
    int c = select == 1 ? 0 : select == 2 ? 1 : select == 4 ? 2 : select == 8 ? 3 : -1;
    for (int i = 0; i < 4; i++) out[i] = in[c < 0 ? i : c];
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void fill(float out[4], float v) { out[0] = out[1] = out[2] = out[3] = v; }

// The component that a one-component function reads: x for a full select,
// else the last that the select names.
float scalar_source(const SoftwareOp& op, const float* raw) {
    int select = op.source1_select;
    if (select == 15) return raw[0];
    // Searching from w down, select 6 (y and z) returns z. An empty select falls through to x.
    for (int c = 3; c >= 0; c--)
        if (select & (1 << c)) return raw[c];
    return raw[0];
}

void op_mov(const SoftwareOp&, const float* a, const float*, float out[4]) { std::memcpy(out, a, 16); }
void op_add(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] + b[i];
}
void op_sub(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] - b[i];
}
void op_mul(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] * b[i];
}
// Reads w. A one-component select has already been copied to all four places, so w then holds the
// chosen component; without one it is the register's own w. Zero gives an infinity.
void op_rcp(const SoftwareOp&, const float* a, const float*, float out[4]) { fill(out, 1.0f / a[3]); }
// The absolute value keeps a negative input from giving NaN.
void op_rsq(const SoftwareOp&, const float* a, const float*, float out[4]) {
    fill(out, 1.0f / std::sqrt(std::fabs(a[3])));
}
void op_sge(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] >= b[i] ? 1.0f : 0.0f;
}
void op_slt(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] < b[i] ? 1.0f : 0.0f;
}
// Multiplies a row vector by the matrix: element i * 4 + j is row i, column j, so elements 12 to
// 14 act as the translation when w is 1. The matrix must not be null; run skips the operation
// otherwise.
void op_m4x4(const SoftwareOp& op, const float* a, const float*, float out[4]) {
    for (int j = 0; j < 4; j++) {
        out[j] = 0.0f;
        for (int i = 0; i < 4; i++) out[j] += a[i] * op.matrix[i * 4 + j];
    }
}
// Uses the upper left 3x3 part only, so a translation in the matrix has no effect, and w becomes
// 0.
void op_m3x3(const SoftwareOp& op, const float* a, const float*, float out[4]) {
    for (int j = 0; j < 3; j++) out[j] = a[0] * op.matrix[j] + a[1] * op.matrix[4 + j] + a[2] * op.matrix[8 + j];
    out[3] = 0.0f;
}
void op_cross(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
}
// A comparison with NaN is false, so b is the result when either side is NaN; op_min behaves the
// same.
void op_max(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] > b[i] ? a[i] : b[i];
}
void op_min(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] < b[i] ? a[i] : b[i];
}
void op_dp3(const SoftwareOp&, const float* a, const float* b, float out[4]) { fill(out, dot3(a, b)); }

// F picks the function at compile time, 0 to 5 for sine, cosine, tangent and their inverses, with
// angles in radians. It expects the vector before any select, since scalar_source chooses the
// component itself.
template <int F>
void op_function(const SoftwareOp& op, const float* a, const float*, float out[4]) {
    float x = scalar_source(op, a);
    float v = F == 0 ? std::sin(x) : F == 1 ? std::cos(x) : F == 2 ? std::tan(x)
            : F == 3 ? std::asin(x) : F == 4 ? std::acos(x) : std::atan(x);
    fill(out, v);
}

void op_exp(const SoftwareOp&, const float* a, const float*, float out[4]) { fill(out, std::exp2(a[3])); }
// The base 2 logarithm of the magnitude of w. Zero gives a large finite negative number, so no
// infinity enters later sums.
void op_log(const SoftwareOp&, const float* a, const float*, float out[4]) {
    fill(out, a[3] == 0.0f ? -1e9f : std::log2(std::fabs(a[3])));
}
// Removes from a its part along b. The result is perpendicular to b only when b has unit length.
void op_tgt(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    float d = dot3(a, b);
    for (int i = 0; i < 3; i++) out[i] = a[i] - d * b[i];
    out[3] = 0.0f;
}
// Rounds toward zero: 1.7 gives 1 and -1.7 gives -1.
void op_floor(const SoftwareOp&, const float* a, const float*, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = std::trunc(a[i]);
}
void op_lit(const SoftwareOp&, const float* a, const float*, float out[4]) {
    // Limits the exponent to just under 128 in both directions before it reaches pow.
    float power = a[3] < -127.9961f ? -127.9961f : a[3] > 127.9961f ? 127.9961f : a[3];
    out[0] = 1.0f;
    out[1] = a[0] > 0.0f ? a[0] : 0.0f;
    // Both x and y must be positive, so a surface turned away from the light gets no highlight and
    // pow never sees a negative base.
    out[2] = a[0] > 0.0f && a[1] > 0.0f ? std::pow(a[1], power) : 0.0f;
    out[3] = 1.0f;
}
void op_plane(const SoftwareOp&, const float* a, const float* b, float out[4]) { fill(out, dot3(a, b) + b[3]); }
// Builds a plane from normal a through point b. Normal (0,1,0) and point (5,2,0) give (0,1,0,-2),
// and op_plane then returns 0 for that point.
void op_equation(const SoftwareOp&, const float* a, const float* b, float out[4]) {
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
    out[3] = -dot3(a, b);
}
void op_abs(const SoftwareOp&, const float* a, const float*, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = std::fabs(a[i]);
}

// Reads a source with its sign and select; a missing register reads zero.
void read_source(const SoftwareVertexProgram& program, const SoftwareOp& op, int which, float out[4]) {
    const float* reg = which == 1 ? op.source1 : op.source2;
    float sign = which == 1 ? op.source1_sign : op.source2_sign;
    if (op.relative == which) {
        // The offset is tested as a float first: NaN, infinities and huge
        // values have no int form and read zero like any index outside.
        const double offset = std::floor(static_cast<double>(program.fixed[SOFT_A0 - 3][0]) + 0.5);
        // Rounds to the nearest integer with halves going up: with A0.x at 2.5 the offset is 3,
        // and "c[10+a0.x]" reads constant 13.
        const double index = op.relative_number + offset;
        reg = nullptr;
        if (op.relative_kind == SOFT_CONST && index >= 0 && index < SOFTWARE_CONSTANTS)
            reg = program.constants[static_cast<int>(index)];
        if (op.relative_kind == SOFT_TEMP && index >= 0 && index < SOFTWARE_TEMPS)
            reg = program.temps[static_cast<int>(index)];
    }
    static const float ZERO[4] = {0, 0, 0, 0};
    if (!reg) reg = ZERO;
    apply_select(reg, which == 1 ? op.source1_select : op.source2_select, out);
    for (int i = 0; i < 4; i++) out[i] *= sign;
}

// Both sources are copied into a and b before the operation runs, so an operation may write a
// register that it also reads.
void compute(SoftwareVertexProgram& program, const SoftwareOp& op, float result[4]) {
    float a[4], b[4];
    read_source(program, op, 1, a);
    read_source(program, op, 2, b);
    const SoftwareOpRow& row = SOFTWARE_OP_TABLE[op.operation];
    // These are the rows SIN to ATAN of the table; moving them means changing this range.
    if ((op.operation >= 14 && op.operation <= 19)) {
        // One-component functions choose their component from the raw select.
        float raw[4];
        SoftwareOp plain = op;
        plain.source1_select = 15;
        // The sign still applies to the raw vector. The original op is passed on below, because
        // scalar_source needs its real select.
        read_source(program, plain, 1, raw);
        row.compute(op, raw, b, result);
        return;
    }
    row.compute(op, a, b, result);
}

void store_full(SoftwareVertexProgram& program, const SoftwareOp& op) {
    float result[4];
    compute(program, op, result);
    // A destination without storage drops the result.
    if (op.destination) std::memcpy(op.destination, result, sizeof result);
}

void store_masked(SoftwareVertexProgram& program, const SoftwareOp& op) {
    float result[4];
    compute(program, op, result);
    if (!op.destination) return;
    // Rows marked writes_all ignore the mask. For the others mask 5 writes x and z and leaves y
    // and w as they were.
    bool all = SOFTWARE_OP_TABLE[op.operation].writes_all;
    for (int i = 0; i < 4; i++)
        if (all || (op.destination_mask & (1 << i))) op.destination[i] = result[i];
}

}  // namespace

// The position of a row is its operation code. The CODES list in put, the matrix tests for 8 and 9
// and the range 14 to 19 in compute all rely on this order, and record on the size of 28.
const SoftwareOpRow SOFTWARE_OP_TABLE[28] = {
    {"MOV", op_mov, false},          {"ADD", op_add, false},          {"SUB", op_sub, false},
    {"MUL", op_mul, false},          {"RCP", op_rcp, false},          {"RSQ", op_rsq, false},
    {"SGE", op_sge, false},          {"SLT", op_slt, false},          {"M4X4", op_m4x4, false},
    {"M3X3", op_m3x3, false},        {"CROSS", op_cross, false},      {"MAX", op_max, false},
    {"MIN", op_min, false},          {"DP3", op_dp3, false},          {"SIN", op_function<0>, false},
    {"COS", op_function<1>, false},  {"TAN", op_function<2>, false},  {"ASIN", op_function<3>, false},
    {"ACOS", op_function<4>, false}, {"ATAN", op_function<5>, false}, {"EXP", op_exp, false},
    {"LOG", op_log, false},          {"TGT", op_tgt, false},          {"FLOOR", op_floor, false},
    {"lit", op_lit, true},           {"plane", op_plane, true},       {"equation", op_equation, true},
    {"abs", op_abs, true},
};

// Splits an operand into kind, number and component mask, with the sign folded into the kind.
// "-c12.xyz" gives minus SOFT_CONST, number 12 and mask 7. Without a suffix the default mask of
// SoftwareOperand stays.
SoftwareOperand software_parse_operand(const std::string& text) {
    SoftwareOperand result;
    std::string t = text;
    int sign = 1;
    if (!t.empty() && t[0] == '-') {
        sign = -1;
        t = t.substr(1);
    }
    size_t close = t.find(']');
    // Starting after ']' keeps the '.' in "c[4+a0.x]" from being taken for a suffix.
    size_t dot = t.find('.', close == std::string::npos ? 0 : close);
    if (dot != std::string::npos) {
        result.mask = 0;
        for (size_t i = dot + 1; i < t.size(); i++) {
            char c = t[i];
            if (c == 'x' || c == 'X') result.mask |= 1;
            if (c == 'y' || c == 'Y') result.mask |= 2;
            if (c == 'z' || c == 'Z') result.mask |= 4;
            if (c == 'w' || c == 'W') result.mask |= 8;
        }
    }
    // Parsing begins after the register letter and stops at the first character that is no digit,
    // so "r3.xy" gives 3.
    int number = std::atoi(t.c_str() + (t.empty() ? 0 : 1));
    int kind = SOFT_NONE;
    if (t.empty()) {
        kind = SOFT_NONE;
    } else if (t[0] == 'a') {
        kind = SOFT_A0;
        number = 0;
    } else if (t[0] == 'c') {
        kind = SOFT_CONST;
        // For an indexed constant the number comes from relative_number instead.
        if (close != std::string::npos) number = 0;
    } else if (t[0] == 'r') {
        kind = SOFT_TEMP;
    } else if (t[0] == 'v') {
        static const int V[10] = {SOFT_V0, SOFT_V1, SOFT_V2, SOFT_V3, SOFT_V4,
                                  SOFT_V5, SOFT_V6, SOFT_V7, SOFT_V8, SOFT_V9};
        kind = number >= 0 && number <= 9 ? V[number] : SOFT_NONE;
    } else if (t[0] == 'o') {
        std::string name = t.substr(0, dot);
        kind = name == "oPos" ? SOFT_OPOS : name == "oD0" ? SOFT_OD0 : name == "oD1" ? SOFT_OD1
             : name == "oT0" ? SOFT_OT0 : name == "oT1" ? SOFT_OT1 : name == "oT2" ? SOFT_OT2 : SOFT_NONE;
    }
    // Callers take the absolute value for the kind and test the sign separately.
    result.kind = kind * sign;
    result.number = number;
    return result;
}

SoftwareVertexProgram::SoftwareVertexProgram() {
    // Matrices start as identity: i % 5 is 0 at 0, 5, 10 and 15, the diagonal.
    for (int n = 0; n < SOFTWARE_MATRICES; n++)
        for (int i = 0; i < 16; i++) matrices[n][i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void SoftwareVertexProgram::set_constant(int index, float x, float y, float z, float w) {
    if (index < 0 || index >= SOFTWARE_CONSTANTS) return;
    constants[index][0] = x;
    constants[index][1] = y;
    constants[index][2] = z;
    constants[index][3] = w;
    // register_of returns a constant only when this mark is set. An index outside the range is
    // ignored and marks nothing.
    defined[index] = 1;
}

// Returns null for whatever has no storage; as a direct source that reads zero, as a destination
// it discards. The fixed registers are indexed by their distance from SOFT_V0, so the order of the
// kinds matters.
float* SoftwareVertexProgram::register_of(int kind, int number) {
    if (kind == SOFT_TEMP) return number >= 0 && number < SOFTWARE_TEMPS ? temps[number] : nullptr;
    if (kind == SOFT_CONST)
        return number >= 0 && number < SOFTWARE_CONSTANTS && defined[number] ? constants[number] : nullptr;
    if (kind >= SOFT_V0 && kind <= SOFT_V4) return fixed[kind - SOFT_V0];
    return nullptr;
}

float* SoftwareVertexProgram::matrix_of(int number) {
    return number >= 0 && number < SOFTWARE_MATRICES ? matrices[number] : nullptr;
}

// The register number written before '+' inside the brackets of "c[n+a0.x]".
static int relative_number(const std::string& text) {
    // The number has to come first in the brackets: "c[12+a0.x]" gives 12, while a text that
    // begins with the register gives 0.
    size_t open = text.find('[');
    return open == std::string::npos ? 0 : std::atoi(text.c_str() + open + 1);
}

bool SoftwareVertexProgram::record(int operation, const std::string& destination, const std::string& source1,
                                   const std::string& source2) {
    // A refused operation leaves the list unchanged.
    if (operation_count >= SOFTWARE_OP_CAPACITY || operation < 0 || operation >= 28) return false;
    SoftwareOp op;
    op.operation = operation;
    SoftwareOperand d = software_parse_operand(destination);
    op.destination = register_of(std::abs(d.kind), d.number);
    op.destination_mask = d.mask;
    SoftwareOperand a = software_parse_operand(source1);
    op.source1_sign = a.kind < 0 ? -1.0f : 1.0f;
    op.source1_select = a.mask;
    if (source1.find('[') == std::string::npos) {
        op.source1 = register_of(std::abs(a.kind), a.number);
    } else {
        // No pointer is stored, because the register depends on A0 at run time. An operation has
        // room for one relative source.
        op.relative = 1;
        op.relative_kind = std::abs(a.kind);
        op.relative_number = relative_number(source1);
    }
    if (!source2.empty()) {
        SoftwareOperand b = software_parse_operand(source2);
        op.source2_sign = b.kind < 0 ? -1.0f : 1.0f;
        op.source2_select = b.mask;
        int number = source2.find('[') == std::string::npos ? b.number : relative_number(source2);
        if (source2.find('[') != std::string::npos) {
            op.relative = 2;
            op.relative_kind = std::abs(b.kind);
            op.relative_number = number;
        }
        // A matrix product always takes its second operand as a matrix.
        float* reg = operation == 8 || operation == 9 ? nullptr : register_of(std::abs(b.kind), number);
        // Without a usable register the number selects a matrix instead. Operations 8 and 9 always
        // come this way, so "c1" as their second operand means matrix 1.
        if (reg && op.relative != 2) op.source2 = reg;
        else op.matrix = matrix_of(number);
    }
    // A full mask gets the plain copy, so the test of single components is made only for partial
    // writes.
    op.handler = d.mask == 15 ? store_full : store_masked;
    operations[operation_count++] = op;
    return true;
}

// Runs the whole list on the registers as they stand. Nothing is cleared first, so inputs must be
// loaded beforehand and temps keep their values from the previous run.
void SoftwareVertexProgram::run() {
    for (int i = 0; i < operation_count; i++) {
        const SoftwareOp& op = operations[i];
        // Both matrix products read op.matrix without a test, so a missing matrix has to be caught
        // here; the destination then keeps its old value.
        if ((op.operation == 8 || op.operation == 9) && !op.matrix) continue;
        op.handler(*this, op);
    }
}
