// Runs the compiled series and selects on a vs.1.1 interpreter and compares
// them with the C library: a wrong operand or swizzle in any step shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/shader/shader_text.h"
#include "tests/engine/shader/shader_test_scripts.h"
#include "tests/engine/shader/vs11_interpreter.h"

namespace {

// Compiles "[DEFINES] VECTOR a; VECTOR b;" with the statements and runs the
// code with a = (x, x, x, x), b = (y, y, y, y); returns the machine.
Vs11Machine run_block(const std::string& statements, float x, float y = 0.0f) {
    // This compile only supplies the constant values. The instructions come from test_block_code
    // below, which gets the same declarations and statements so that both agree on the register
    // numbers.
    ShaderScriptCompiler compiler;
    compiler.reset();
    compiler.compile("[DEFINES] VECTOR a; VECTOR b;\n[TECHNIQUE] t [PASS0] [POSITION]\n" + statements, 0x10002);
    Vs11Machine m;
    for (int i = 0; i < compiler.register_count; i++) {
        // Declarations without a value, such as a and b, have nothing to load; the trigo constants
        // do, and the series read them.
        if (compiler.constant_values[i].empty()) continue;
        float v[4];
        shader_parse_vector4(compiler.constant_values[i], v);
        m.reg('c' + std::to_string(i)) = {v[0], v[1], v[2], v[3]};
    }
    // a and b are declared first and so sit in c0 and c1; a declaration put in front of them would
    // break this.
    m.reg("c0") = {x, x, x, x};
    m.reg("c1") = {y, y, y, y};
    std::vector<std::string> code = test_block_code("VECTOR a; VECTOR b;", statements);
    // ASSERT_TRUE cannot be used in a function that returns a value, so an instruction the machine
    // rejects is reported and the run goes on.
    for (const std::string& line : code) EXPECT_TRUE(m.run(line)) << line;
    return m;
}

TEST(ShaderNumeric, SeriesFollowTheLibraryFunctions) {
    // The bounds keep each series where it is accurate enough for its tolerance: tan and atan stay
    // within 0.6 of zero, asin and acos within 0.4.
    struct Case {
        const char* name;
        std::function<double(double)> f;
        double low, high, tolerance;
    } cases[] = {
        {"sin", [](double v) { return std::sin(v); }, -10.0, 10.0, 1e-2},
        {"cos", [](double v) { return std::cos(v); }, -10.0, 10.0, 1e-2},
        {"tan", [](double v) { return std::tan(v); }, -0.6, 0.6, 1e-2},
        {"atan", [](double v) { return std::atan(v); }, -0.6, 0.6, 1e-2},
        // The arcsine series shares the sine's coefficients: close to asin near 0.
        {"asin", [](double v) { return std::asin(v); }, -0.4, 0.4, 1e-2},
        {"acos", [](double v) { return std::acos(v); }, -0.4, 0.4, 1e-2},
        {"floor", [](double v) { return std::floor(v); }, -3.0, 3.0, 1e-5},
    };
    for (const Case& c : cases) {
        const std::string statement = std::string("x=") + c.name + "(a);";
        // x is filled from b first, so the components the masked call must leave alone hold a
        // known value.
        const std::string masked = std::string("x=b;x.y=") + c.name + "(a.x);";
        // 53 steps keep the points off round numbers: for floor the step is 6/53, and only the two
        // ends of the range fall on integers.
        for (double step = c.low; step <= c.high; step += (c.high - c.low) / 53.0) {
            // Rounds to float first so that the library gets exactly the number the machine gets.
            // Near 3 this decides the result: a double just below 3 has floor 2, but as a float it
            // may already be 3.
            const double v = static_cast<float>(step);
            Vs11Machine whole = run_block(statement, static_cast<float>(v));
            // asin and acos write only the x component; the other functions copy their result into
            // all four.
            int written = c.name == std::string("asin") || c.name == std::string("acos") ? 1 : 4;
            for (int i = 0; i < written; i++)
                EXPECT_NEAR(whole.reg("r0")[i], c.f(v), c.tolerance) << c.name << "(" << v << ") component " << i;
            Vs11Machine part = run_block(masked, static_cast<float>(v), 7.0f);
            EXPECT_NEAR(part.reg("r0")[1], c.f(v), c.tolerance) << c.name << "(" << v << ") masked";
            // Compared exactly, since an untouched component must still be the 7 that came from b.
            EXPECT_EQ(part.reg("r0")[0], 7.0f);
            EXPECT_EQ(part.reg("r0")[2], 7.0f);
        }
    }
}

TEST(ShaderNumeric, ExpressionsComputeTheirValues) {
    // Products and quotients group from the right: a/b*b with 6 and 2 is 6/(2*2) = 1.5. Sums go
    // from the left, so a-b+a is 10. The dot product uses three components: normalise(a) with 2 is
    // 2/sqrt(12), or 1/sqrt(3), and tgt(1, 0.5) is 1-1.5*0.5 = 0.25.
    struct Case {
        const char* statements;
        float x, y;
        float expected;  // r0.x after the block
    } cases[] = {
        {"x=a/b*b;", 6.0f, 2.0f, 1.5f},
        {"x=a-b+a;", 6.0f, 2.0f, 10.0f},
        {"x=a-(b+a);", 6.0f, 2.0f, -2.0f},
        {"x=a;if(a>b){x=b;}else{x=a*a;}", 6.0f, 2.0f, 2.0f},
        {"x=a;if(a>b){x=b;}else{x=a*a;}", 1.0f, 2.0f, 1.0f},
        {"x=a;if(a<b){x=b;}", 1.0f, 2.0f, 2.0f},
        {"x=a;if(a<b){x=b;}", 3.0f, 2.0f, 3.0f},
        {"x=rsq(a|a)*a;", 3.0f, 0.0f, 1.0f / std::sqrt(3.0f)},
        {"x=normalise(a);", 2.0f, 0.0f, 1.0f / std::sqrt(3.0f)},
        {"x=norme(a);", 2.0f, 0.0f, 2.0f * std::sqrt(3.0f)},
        {"x=abs(-a);", 2.5f, 0.0f, 2.5f},
        {"x=max(a,b)-min(a,b);", 2.5f, -1.0f, 3.5f},
        {"x=tgt(a,b);", 1.0f, 0.5f, 1.0f - 1.5f * 0.5f},
    };
    for (const Case& c : cases) {
        Vs11Machine m = run_block(c.statements, c.x, c.y);
        EXPECT_NEAR(m.reg("r0")[0], c.expected, 1e-5) << c.statements << " x=" << c.x << " y=" << c.y;
    }
}

// A branch without braces is the one statement after its condition or else:
// the statements after it still run, and a later braced if keeps its own
// condition.
TEST(ShaderNumeric, BranchesWithoutBracesTakeOneStatement) {
    // From {1, 2, 0, 1} the test 1>2 fails, so x keeps iPos unless an else replaces it. In the
    // last case 2<1 fails and the else doubles x to {4, 2, 0, 2}.
    struct Case {
        const char* statements;
        std::vector<float> position, normal, expected;  // iPos, iNorm, then oPos
    } cases[] = {
        {"x=iPos;if(x.x>x.y)x=iNorm;oPos=x;if(x.z<x.w){y=iPos;}", {2, 1, 0, 1}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {"x=iPos;if(x.x>x.y)x=iNorm;oPos=x;if(x.z<x.w){y=iPos;}", {1, 2, 0, 1}, {5, 6, 7, 8}, {1, 2, 0, 1}},
        {"x=iPos;if(x.x>x.y)x=iNorm;else x=-iNorm;oPos=x;", {1, 2, 0, 1}, {5, 6, 7, 8}, {-5, -6, -7, -8}},
        {"x=iPos;if(x.x<x.y){x=iNorm;}else x=x+x;oPos=x;", {2, 1, 0, 1}, {5, 6, 7, 8}, {4, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        Vs11Machine m;
        m.reg("v0") = c.position;
        m.reg("v3") = c.normal;
        for (const std::string& line : test_block_code("", c.statements)) ASSERT_TRUE(m.run(line)) << line;
        // Exact comparison works because the selects multiply small whole numbers by 0 or 1.
        EXPECT_EQ(m.reg("oPos"), c.expected) << c.statements << " from x " << c.position[0];
    }
}

TEST(ShaderNumeric, CrossProductAndMatrices) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    // The three targets become r0, r1 and r2 in this order, which the checks at the end rely on.
    const char* statements = "x=a^b;y=a*4m;z=a*3m;";
    compiler.compile(std::string("[DEFINES] VECTOR a; VECTOR b; MATRIX m;\n[TECHNIQUE] t [PASS0] [POSITION]\n") +
                         statements,
                     0x10002);
    Vs11Machine m;
    float v[4];
    // With a in c0, b in c1 and m in c2 to c5, trigo_mod is c6 and trigo_cst is c7. It is needed
    // because a*3m takes the 0 for its w component from there.
    shader_parse_vector4(compiler.constant_values[7], v);  // trigo_cst
    m.reg("c7") = {v[0], v[1], v[2], v[3]};
    m.reg("c0") = {1, 2, 3, 1};
    m.reg("c1") = {4, 5, 6, 1};
    // The columns of a matrix with rows (1 0 0 0) (0 2 0 0) (0 0 3 0) (10 20 30 1).
    m.reg("c2") = {1, 0, 0, 10};
    m.reg("c3") = {0, 2, 0, 20};
    m.reg("c4") = {0, 0, 3, 30};
    m.reg("c5") = {0, 0, 0, 1};
    for (const std::string& line : test_block_code("VECTOR a; VECTOR b; MATRIX m;", statements))
        ASSERT_TRUE(m.run(line)) << line;
    // The cross product of (1,2,3) and (4,5,6): 2*6-3*5 = -3, 3*4-1*6 = 6, 1*5-2*4 = -3.
    EXPECT_EQ(m.reg("r0")[0], -3.0f);
    EXPECT_EQ(m.reg("r0")[1], 6.0f);
    EXPECT_EQ(m.reg("r0")[2], -3.0f);
    // Each component is the dot product of a with one column, so x is 1*1+1*10 = 11; the w of 1
    // brings in the translation.
    EXPECT_EQ(m.reg("r1"), (std::vector<float>{11, 24, 39, 1}));
    // The 3m form leaves the translation out, so x is 1 instead of 11, and sets w to 0.
    EXPECT_EQ(m.reg("r2"), (std::vector<float>{1, 4, 9, 0}));
}

}  // namespace
