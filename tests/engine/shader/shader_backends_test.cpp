// The ARB text and software program back ends.
#include <gtest/gtest.h>

#include <cmath>

#include "app/presentation_scripts.h"
#include "tests/engine/shader/shader_test_scripts.h"

namespace {

// Compiles small scripts for two targets and compares the results with fixed expectations. For the
// ARB target the program text is split into lines, which are looked up by content. For the
// software target the result is a SoftwareVertexProgram: constants, matrices and inputs are set
// first, run() then executes the recorded operations, and temps and fixed are read afterwards.
// Some tests record operations by hand and so exercise the program without the compiler. The ARB
// helper drops the result of compile, so a script that fails to compile shows up as missing lines.
std::vector<std::string> arb_lines(const std::string& script, int pass = 0) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    compiler.compile(script, SHADER_ARB_TEXT);
    return test_lines(compiler.fetch_text(pass));
}

// Compares whole lines, so "OUTPUT oDiffuse = result.color;" does not match the longer
// "result.color.primary;" form. Neither the position nor the number of matches is checked.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

TEST(ShaderArb, ProgramTextHasItsFrame) {
    std::vector<std::string> lines = arb_lines(EDGE_EXTRUSION_SCRIPT);
    // Stops here on short output, because front() and back() on an empty vector are undefined.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "!!ARBvp1.0");
    EXPECT_EQ(lines.back(), "END");
    // The header and END carry no semicolon and are left out. Writing i + 1 < size() avoids
    // subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        if (!lines[i].empty()) {
            EXPECT_EQ(lines[i].back(), ';') << lines[i];
        }
    }
    // A sample of the program, not all of it. Matrices and vectors are numbered apart: WORLD and
    // VIEWPROJ take program matrices 0 and 1, while longueur still starts at env[0].
    const std::vector<std::string> expected = {
        "PARAM WORLD[4] = { state.matrix.program[0] };",
        "PARAM VIEWPROJ[4] = { state.matrix.program[1] };",
        "PARAM longueur = program.env[0];",
        "PARAM Light = program.env[1];",
        "PARAM Decal = program.env[2];",
        "PARAM zero = { 0.0000,0.0000,0.0000,0.0000 };",
        "TEMP r0;",
        "ATTRIB iPos = vertex.attrib[0];",
        "ATTRIB iNorm = vertex.attrib[2];",
        "ATTRIB iTexture0 = vertex.attrib[8];",
        "OUTPUT oPos = result.position;",
        "OUTPUT oDiffuse = result.color;",
        "OUTPUT oTexture0 = result.texcoord[0];",
        "ADDRESS A0;",
        "DP4 r0.x,iPos,WORLD[0];",
        "DP4 r0.w,iPos,WORLD[3];",
        "DP3 r1.z,iNorm,WORLD[2];",
        "MOV r1.w,trigo_cst.x;",
        "SUB r2,r0,Light;",
        "SGE r3,r3,zero;",
        "RSQ r9,r8.w;",
        "DP4 oPos.y,r4,VIEWPROJ[1];",
        "SUB oDiffuse,half,r3;",
        "MOV oTexture0,iTexture0;",
    };
    for (const std::string& l : expected) EXPECT_TRUE(has_line(lines, l)) << l;
    // Pass 1 repeats pass 0's code; there is no pass 2.
    EXPECT_EQ(arb_lines(EDGE_EXTRUSION_SCRIPT, 1), lines);
    // Asking for a pass the script does not have gives the bare frame, not an empty string.
    EXPECT_EQ(arb_lines(EDGE_EXTRUSION_SCRIPT, 2), (std::vector<std::string>{"!!ARBvp1.0", "END"}));
}

// The name bound to oDiffuse depends on its neighbours: result.color when it is the only colour,
// result.color.primary once oSpecular is written too. An output whose block is missing is not
// declared, hence no oPos in the first case.
TEST(ShaderArb, OutputsFollowTheBlocksOfThePass) {
    struct Case {
        const char* blocks;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"[DIFFUSE] oDiffuse=iDiffuse; [SPECULAR] oSpecular=iSpecular;",
         {"OUTPUT oDiffuse = result.color.primary;", "OUTPUT oSpecular = result.color.secondary;"},
         {"OUTPUT oDiffuse = result.color;", "OUTPUT oPos = result.position;"}},
        {"[DIFFUSE] oDiffuse=iDiffuse;", {"OUTPUT oDiffuse = result.color;"}, {"OUTPUT oSpecular = result.color.secondary;"}},
        {"[MAPPING4] oTexture4=iTexture1;", {"OUTPUT oTexture4 = result.texcoord[4];", "MOV oTexture4,iTexture1;"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines =
            arb_lines(std::string("[VERTEXFORMAT] DIFFUSE SPECULAR TEX1 [TECHNIQUE] t [PASS0] ") + c.blocks);
        for (const std::string& l : c.present) EXPECT_TRUE(has_line(lines, l)) << c.blocks << " / " << l;
        for (const std::string& l : c.absent) EXPECT_FALSE(has_line(lines, l)) << c.blocks << " / " << l;
    }
}

// Env slots are handed out in declaration order. k takes 0..2, bones takes 2 matrices of 4 rows,
// so 3..10, and v follows at 11. Row 0 of bones[1] is therefore element 1 * 4 = 4, and its four
// DP4 lines run from bones[4] to bones[7]. A constant index is written directly, while an index
// held in a temporary must first go through ARL into A0.x.
TEST(ShaderArb, ArraysAreDeclaredWholeAndIndexed) {
    std::vector<std::string> lines =
        arb_lines("[DEFINES] VECTOR k[3]; MATRIX bones[2]; VECTOR v; DWORD d; CONST c=1,2;\n"
                  "[TECHNIQUE] t [PASS0] [POSITION] i=k[2]; j=k[i.x]; oPos=iPos*4bones[1];");
    for (const char* l : {"PARAM k[3] = { program.env[0..2] };", "PARAM bones[8] = { program.env[3..10] };",
                          "PARAM v = program.env[11];", "PARAM d;", "PARAM c = { 1.0000,2.0000,0.0000,0.0000 };",
                          "MOV r0,k[2];", "ARL A0.x,r0.x;", "MOV r1,k[A0.x];", "DP4 oPos.x,iPos,bones[4];",
                          "DP4 oPos.w,iPos,bones[7];"})
        EXPECT_TRUE(has_line(lines, l)) << l;
}

// The prefix is left open so that a row number can be added to it. "bones[4]" gives "bones[" and
// 4, so row 3 is bones[7]; a relative index ends in "+" for the same purpose.
TEST(ShaderArb, MatrixOperandsSplitIntoPrefixAndRow) {
    struct Case {
        const char* operand;
        const char* prefix;
        int offset;
    } cases[] = {{"WORLD", "WORLD[", 0}, {"bones[4]", "bones[", 4}, {"bones[A0.x]", "bones[A0.x+", 0}};
    for (const Case& c : cases) {
        std::string prefix;
        // Starts at -1 so that an offset left unwritten cannot pass for the expected 0.
        int offset = -1;
        shader_index_prefix(c.operand, prefix, offset);
        EXPECT_EQ(prefix, c.prefix) << c.operand;
        EXPECT_EQ(offset, c.offset) << c.operand;
    }
}

TEST(ShaderSoftware, RecordedOperationsRunOverTheRegisterFile) {
    SoftwareVertexProgram p;
    p.set_constant(3, 1, 2, 3, 4);
    ASSERT_TRUE(p.record(0, "r0", "c3"));
    ASSERT_TRUE(p.record(0, "r1", "c3"));
    // The source repeats w, negated, as -4, and the mask lets only x and y through. z and w keep
    // the 3 and 4 of the full move recorded just before, so the order of these two records
    // matters.
    ASSERT_TRUE(p.record(0, "r1.xy", "-c3.w"));
    ASSERT_TRUE(p.record(8, "r2", "c3", "c10"));  // no value on c10: matrix 10, the identity
    ASSERT_TRUE(p.record(24, "r3.x", "c3"));       // lit writes all four components
    // A destination without a suffix has all four component bits set.
    EXPECT_EQ(p.operations[0].destination_mask, 15);
    EXPECT_NE(p.operations[0].handler, p.operations[2].handler);
    p.run();
    EXPECT_EQ(std::vector<float>(p.temps[0], p.temps[0] + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(p.temps[1], p.temps[1] + 4), (std::vector<float>{-4, -4, 3, 4}));
    EXPECT_EQ(std::vector<float>(p.temps[2], p.temps[2] + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(p.temps[3][0], 1.0f);
    EXPECT_EQ(p.temps[3][1], 1.0f);
    // For the input (1, 2, 3, 4) the third component is y to the power w, 2^4 = 16.
    EXPECT_FLOAT_EQ(p.temps[3][2], std::pow(2.0f, 4.0f));
    EXPECT_EQ(p.temps[3][3], 1.0f);
}

// The sources name no component. The sine and cosine rows then read x, while operations 5, 20 and
// 21 read w. Edge cases held here: 21 takes the magnitude, so -8 gives 3, and zero gives -1e9
// instead of an infinity; 5 gives 1/sqrt(4) = 0.5 for -4; 24 clamps an exponent of 200 to
// 127.9961; 23 cuts toward zero, so -1.5 becomes -1.
TEST(ShaderSoftware, HandlersComputeTheirFunctions) {
    struct Case {
        int operation;
        float x, y, z, w;
        float expected[4];
    } cases[] = {
        {14, 0.5f, 0, 0, 0, {std::sin(0.5f), std::sin(0.5f), std::sin(0.5f), std::sin(0.5f)}},
        {15, 2.0f, 0, 0, 0, {std::cos(2.0f), std::cos(2.0f), std::cos(2.0f), std::cos(2.0f)}},
        {21, 0, 0, 0, 0.0f, {-1e9f, -1e9f, -1e9f, -1e9f}},
        {21, 0, 0, 0, -8.0f, {3, 3, 3, 3}},
        {20, 0, 0, 0, 3.0f, {8, 8, 8, 8}},
        {24, -1.0f, 2.0f, 0, 3.0f, {1, 0, 0, 1}},
        {24, 0.5f, 2.0f, 0, 200.0f, {1, 0.5f, std::pow(2.0f, 127.9961f), 1}},
        {23, -1.5f, 2.7f, -0.2f, 3.0f, {-1, 2, 0, 3}},
        {27, -1.5f, 2.0f, -0.0f, -3.0f, {1.5f, 2, 0, 3}},
        {5, 0, 0, 0, -4.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        // A new program for each case, so that no earlier operation or temporary takes part in the
        // run.
        SoftwareVertexProgram p;
        p.set_constant(0, c.x, c.y, c.z, c.w);
        ASSERT_TRUE(p.record(c.operation, "r0", "c0"));
        p.run();
        for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(p.temps[0][i], c.expected[i]) << c.operation << " " << i;
    }
    SoftwareVertexProgram p;
    // y and z differ and x is zero, so reading the wrong component gives a different tangent.
    p.set_constant(0, 0.0f, 0.3f, 0.7f, 0.0f);
    ASSERT_TRUE(p.record(16, "r0", "c0.z"));  // tan of the named component
    p.run();
    EXPECT_FLOAT_EQ(p.temps[0][0], std::tan(0.7f));
}

TEST(ShaderSoftware, CompileRecordsOnePassProgram) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    ASSERT_EQ(compiler.compile("[DEFINES] MATRIX m; VECTOR a; CONST two=2,2,2,2;\n"
                               "[TECHNIQUE] t [PASS0] [POSITION] x=sin(a)*two; oPos=iPos*4m; y=a^two; z=x/two;",
                               SHADER_SOFTWARE),
              1);
    EXPECT_EQ(compiler.fetch_text(0), "");
    // The compiler owns the program, so p is valid only while the compiler keeps it.
    SoftwareVertexProgram* p = compiler.software[0].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(compiler.software[1], nullptr);
    // The matrix m fills constants 0 to 3, which puts a at 4 and two at 5.
    EXPECT_TRUE(p->defined[4]);  // a, a vector without value, reads zero
    EXPECT_FLOAT_EQ(p->constants[5][0], 2.0f);
    p->set_constant(4, 0.5f, 0.5f, 0.5f, 0.5f);
    // Vectors are rows here, so elements 12 to 14 are added for an input w of 1: x becomes 1 + 10
    // = 11.
    p->matrices[0][12] = 10.0f;  // translation row of m
    float* v0 = p->register_of(SOFT_V0, 0);
    v0[0] = 1;
    v0[1] = 2;
    v0[2] = 3;
    v0[3] = 1;
    p->run();
    EXPECT_FLOAT_EQ(p->temps[0][0], 2.0f * std::sin(0.5f));
    // The fixed array is indexed by the register kind less 3.
    float* pos = p->fixed[SOFT_OPOS - 3];
    EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{11, 2, 3, 1}));
    EXPECT_FLOAT_EQ(p->temps[1][0], 0.0f);  // a x two with equal components
    // x, y and z take temporaries 0, 1 and 2 in order of first use. Dividing 2 sin(0.5) by two
    // gives sin(0.5) back.
    EXPECT_FLOAT_EQ(p->temps[2][2], std::sin(0.5f));
}

// An address register holding NaN, an infinity or a number past the int
// range reads zero, as any index outside the registers does.
TEST(ShaderSoftware, NonFiniteOrHugeAddressReadsZero) {
    // 3e9 lies above 2147483647, the largest 32-bit int. Converting such a float, or a NaN, to int
    // is undefined in C++, so the range has to be tested on the float.
    const float cases[] = {NAN, INFINITY, -INFINITY, 3e9f, -3e9f, 1e30f};
    for (float a0 : cases) {
        SoftwareVertexProgram p;
        // With each constant filled, a read that lands on a real register returns 1, 2, 3, 4, so
        // zeros can only come from the out-of-range rule.
        for (int i = 0; i < SOFTWARE_CONSTANTS; i++) p.set_constant(i, 1, 2, 3, 4);
        ASSERT_TRUE(p.record(0, "r0", "c[2+a0.x]"));
        // A stale value, so that a run which leaves r0 untouched fails.
        p.temps[0][0] = 9;
        p.fixed[SOFT_A0 - 3][0] = a0;
        p.run();
        EXPECT_EQ(std::vector<float>(p.temps[0], p.temps[0] + 4), (std::vector<float>{0, 0, 0, 0})) << a0;
    }
    SoftwareVertexProgram p;
    p.set_constant(3, 5, 6, 7, 8);
    ASSERT_TRUE(p.record(0, "r0", "c[2+a0.x]"));
    p.fixed[SOFT_A0 - 3][0] = 0.7f;  // rounds to 1
    p.run();
    EXPECT_EQ(std::vector<float>(p.temps[0], p.temps[0] + 4), (std::vector<float>{5, 6, 7, 8}));

    // Found by fuzzing: x/+ leaves NaN in a0 before the indexed read.
    ShaderScriptCompiler compiler;
    compiler.reset();
    compiler.compile("[DEFINES] VECTOR k[4];[TECHNIQUE] [POSITION] W=k[x/+];", SHADER_SOFTWARE);
    ASSERT_NE(compiler.software[0], nullptr);
    compiler.software[0]->run();
    EXPECT_TRUE(std::isnan(compiler.software[0]->fixed[SOFT_A0 - 3][0]));
}

// A program that is too long is dropped whole: compile returns 0, refused is set and no program is
// kept, so a shortened one can never run.
TEST(ShaderSoftware, ProgramsPastTheirCapacityAreRefused) {
    std::string statements;
    for (int i = 0; i < 130; i++) statements += "x=iPos;";
    ShaderScriptCompiler compiler;
    compiler.reset();
    EXPECT_EQ(compiler.compile("[TECHNIQUE] t [PASS0] [POSITION] " + statements, SHADER_SOFTWARE), 0);
    EXPECT_TRUE(compiler.refused);
    EXPECT_EQ(compiler.software[0], nullptr);
}

}  // namespace
