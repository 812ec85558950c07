// Scripts compiled from text, bound and run: each row checks one value.
#include "tests/script/script_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Rows rely on these values: a, b, c, d are 10, 3, 2, 1, and r and f start at zero, so a body can
// add to r without setting it first. big is 2^24 + 1, the smallest positive integer a float cannot
// hold.
const char* const DEFAULT_GLOBALS =
    "int r;\nfloat f;\nint a = 10;\nint b = 3;\nint c = 2;\nint d = 1;\nvector u;\nvector v;\nvector w;\n"
    "matrix m;\nint t[3] = {4,5,6};\nvector vs[3];\nint big = 16777217;\n";
// Helpers that put an expression into a chosen context. id passes its argument through an int
// parameter, so id(abs(-3.7)) gives 3, while half, divzero and root exercise the rules for return.
// The recursive ones hand their own parameters on to themselves, which goes wrong if a parameter
// is rebound before the remaining arguments are read.
const char* const DEFAULT_FUNCTIONS =
    "int id(int x)\n{\nreturn x;\n}\n"
    "int half()\n{\nreturn 7/2;\n}\n"
    "int divzero()\n{\nreturn 10/0;\n}\n"
    "int root()\n{\nreturn sqrt(8.9);\n}\n"
    "int silent()\n{\nf = 3;\n}\n"
    "void second(char* q)\n{\nr = q[1];\n}\n"
    "int fact(int n, int product)\n{\nif (n < 2)\n{\nreturn product;\n}\nreturn fact(n - 1, product * n);\n}\n"
    "void deep(vector p, int n)\n{\nif (n < 1)\n{\nf = p.x;\n}\nelse\n{\ndeep(p, n - 1);\n}\n}\n"
    "int deep_value(vector p, int n)\n{\nif (n < 1)\n{\nreturn p.y;\n}\nreturn deep_value(p, n - 1);\n}\n"
    "void spell(char* s, int n)\n{\nif (n < 1)\n{\nr = s[0] * 1000 + s[1];\n}\nelse\n{\nspell(s, n - 1);\n}\n}\n"
    "void swap_texts(char* s, char* q, int n)\n{\nif (n < 1)\n{\nr = s[0] * 1000 + q[0];\n}\nelse\n{\n"
    "swap_texts(q, s, n - 1);\n}\n}\n";

// The body goes inside LOOP, so it may declare locals but not functions. A double holds every
// 32-bit int exactly, so one field serves both int and float results.
struct ScriptValueCase {
    const char* name;
    const char* body;
    // The first letter also selects the comparison: 'r' is read as an int and compared exactly,
    // anything else is read as a float with a tolerance.
    const char* result;   // global holding the value
    double expected;
};

class ScriptValues : public ::testing::TestWithParam<ScriptValueCase> {};

TEST_P(ScriptValues, LoopLeavesExpectedValue)
{
    const ScriptValueCase& row = GetParam();
    // Host state is shared by the tests, so it is reset before each row. host_int_function depends
    // on this: two ANIM() calls add up to 3, an odd sum, so the calls return different values.
    g_test_host = TestHost();
    ScriptProgram program;
    std::string code = std::string(DEFAULT_GLOBALS) + DEFAULT_FUNCTIONS + "void LOOP()\n{\n" + row.body + "\n}\n";
    // Ends the row if loading fails, since the lines below dereference program.loop and read its
    // globals.
    ASSERT_TRUE(load_script(&program, code));
    TestCreature creature;
    program.loop->run(&creature);
    if (row.result[0] == 'r') {
        EXPECT_EQ(global_int(program, row.result), static_cast<int32_t>(row.expected)) << row.body;
    } else {
        EXPECT_NEAR(global_float(program, row.result), row.expected, 1e-4) << row.body;
    }
}

// Grouping differs from C. 12/2*3 is 12/(2*3) = 2 and 20%7*2 is 20%(7*2) = 6, while a-b-c+d is
// still 10-3-2+1 = 6. In a*-b the minus splits first, leaving a left side without a second factor
// that counts as 0, so the result is 0-3 = -3. Division by zero depends on context: 999999 as an
// int argument, 99999999 in a return. fact(5, 1) carries its product along as (4,5), (3,20),
// (2,60), (1,120) and returns 120.
const ScriptValueCase VALUE_CASES[] = {
    // Operators and their grouping.
    {"products_group_to_the_right", "r = 12/2*3;", "r", 2},
    {"remainder_groups_to_the_right", "r = 20%7*2;", "r", 6},
    {"int_target_truncates", "r = 7/2;", "r", 3},
    {"float_target_keeps_fraction", "f = 7/2;", "f", 3.5},
    {"remainder_by_zero", "r = 7%0;", "r", 0},
    {"int_tree_division_by_zero", "r = id(7/0);", "r", 999999},
    {"int_division_truncates_toward_zero", "r = id(-7/2);", "r", -3},
    {"remainder_keeps_sign_of_left", "r = id(-7%2);", "r", -1},
    {"subtraction_chain_then_add", "r = a-b-c+d;", "r", 6},
    {"subtraction_then_add", "r = a-b+c;", "r", 9},
    {"minus_after_times_splits_first", "r = a*-b;", "r", -3},
    {"parenthesised_negation", "r = a*(-b);", "r", -30},
    {"decimal_constant", "f = 2.50;", "f", 2.5},
    {"abs_float", "f = abs(-3.7);", "f", 3.7},
    {"abs_int_context", "r = id(abs(-3.7));", "r", 3},
    {"assignment_passes_through_float", "r = big;", "r", 16777216},
    {"char_literal", "r = 'A';", "r", 65},
    {"char_literal_zero", "r = '\\0' + 1;", "r", 1},
    {"builtin_by_containment", "f = cosine(0);", "f", 1},
    {"sqrt", "f = sqrt(16) + sin(0);", "f", 4},
    {"builtin_of_indexed_sum", "f = sqrt(t[c] + 10);", "f", 4},
    {"text_literal_argument", "second(\"AB\");", "r", 66},
    // Returns are evaluated with the text rules.
    {"return_divides_integers", "f = half();", "f", 3},
    {"return_division_by_zero", "switch (divzero())\n{\ncase 99999999:\nr = 1;\n}", "r", 1},
    {"return_sqrt_of_int", "r = root();", "r", 2},
    {"no_return_gives_zero", "r = silent() + 1;", "r", 1},
    // A call's arguments are evaluated before the callee's parameters are
    // bound, so a function can call itself with its own parameters (which
    // the inner run then changes: the product travels as an argument).
    {"recursive_factorial", "r = fact(5, 1);", "r", 120},
    // Every kind of argument: a struct parameter passed on to the same
    // function, in a statement and inside an expression, and char*
    // parameters passed on, also in swapped order.
    {"recursive_struct_parameter", "u.Init(7, 0, 0);\ndeep(u, 1);", "f", 7},
    {"recursive_struct_parameter_in_expression", "u.Init(0, 5, 0);\nr = deep_value(u, 2) + 1;", "r", 6},
    {"recursive_text_parameter", "spell(\"AB\", 2);", "r", 65 * 1000 + 66},
    {"recursive_text_parameters_swapped", "swap_texts(\"A\", \"B\", 1);", "r", 66 * 1000 + 65},
    // Host and THIS.
    {"host_variable", "f = DELTA_T * 2;", "f", 1.0},
    {"host_int_function", "r = ANIM() + ANIM();", "r", 3},
    {"host_float_function", "f = HALF(3);", "f", 1.5},
    {"host_function_arguments", "LOOKAT(1.5, 2.5);\nf = 1;", "f", 1},
    {"this_field", "THIS.x = 2.5;\nTHIS.status = 7;\nf = THIS.x + THIS.status;", "f", 9.5},
    // Arrays and structs.
    {"array_elements", "r = t[0] + t[1] + t[2];", "r", 15},
    {"array_index_expression", "r = t[a-9+1];", "r", 6},
    {"vector_members", "v.y = 4;\nf = v.y + v.x;", "f", 4},
    {"struct_array_member", "vs[2].y = 7;\nf = vs[2].y + vs[1].y;", "f", 7},
    {"cross_product", "u.Init(1,0,0);\nv.Init(0,1,0);\nw = u ^ v;\nf = w.z + w.x;", "f", 1},
    {"dot_product_into_float", "u.Init(1,2,3);\nv.Init(4,5,6);\nf = u | v;", "f", 32},
    {"vector_times_translation_moves", "m.Translation(1,2,3);\nv.Init(1,1,1);\nw = v * m;\nf = w.z;", "f", 4},
    {"translation_times_vector_does_not", "m.Translation(1,2,3);\nv.Init(1,1,1);\nw = m * v;\nf = w.z;", "f", 1},
    {"vector_sum", "u.Init(1,2,3);\nv.Init(1,1,1);\nw = u - v - v + u;\nf = w.x * 100 + w.z;", "f", 4},
    {"rotation_zero_is_identity", "m.Rotation(0,0,0);\nf = m.a11 + m.a22 + m.a33 + m.a44 + m.a12 + m.a41;", "f", 4},
    {"scaling", "m.Scaling(2,3,4);\nf = m.a22 * 10 + m.a44;", "f", 31},
    {"vector_zero", "v.Init(1,2,3);\nv.Zero();\nf = v.x + v.y + v.z;", "f", 0},
    {"local_array_initialiser", "float q[3] = {1.0, 2.0, 3.5};\nf = q[0] + q[1] + q[2];", "f", 6.5},
    {"local_vector_initialiser", "vector p = {1,2};\nf = p.x * 10 + p.y + p.z;", "f", 12},
    // Control flow.
    {"if_true", "if (a == 10)\n{\nr = 1;\n}\nelse\n{\nr = 2;\n}", "r", 1},
    {"if_false_runs_else", "if (a == 11)\n{\nr = 1;\n}\nelse\n{\nr = 2;\n}", "r", 2},
    {"single_line_if_else", "if (a == 11) r = 5;\nelse r = 6;", "r", 6},
    {"close_else_open_on_one_line", "if (a == 11)\n{\nr = 1;\n} else {\nr = 3;\n}", "r", 3},
    {"else_binds_to_inner_if", "if (a == 10) if (b == 4) r = 1;\nelse r = 2;", "r", 2},
    {"outer_false_skips_inner_else", "if (a == 11) if (b == 4) r = 1;\nelse r = 2;", "r", 0},
    {"for_up", "int i;\nfor (i = 0; i < 5; i++)\n{\nr = r + i;\n}", "r", 10},
    {"for_down", "int i;\nfor (i = 5; i > 0; i--)\n{\nr = r + 1;\n}", "r", 5},
    {"for_false_at_once", "int i;\nfor (i = 0; i < 0; i++)\n{\nr = 99;\n}\nr = r + 1;", "r", 1},
    {"float_loop_variable_starts_truncated", "float x;\nfor (x = 0.5; x < 3; x++)\n{\nr = r + 1;\n}", "r", 3},
    {"while_loop", "int i;\ni = 0;\nwhile (i < 4)\n{\ni++;\nr = r + 2;\n}", "r", 8},
    {"while_false_at_once", "while (a < 0)\n{\nr = 9;\n}\nr = r + 1;", "r", 1},
    {"switch_falls_through", "switch (d)\n{\ncase 1:\nr = r + 1;\ncase 2:\nr = r + 10;\nbreak;\ncase 3:\nr = r + 100;\n}",
     "r", 11},
    {"switch_second_case", "switch (c)\n{\ncase 1:\nr = r + 1;\ncase 2:\nr = r + 10;\nbreak;\ncase 3:\nr = r + 100;\n}",
     "r", 10},
    {"switch_without_match", "switch (a)\n{\ncase 1:\nr = 1;\nbreak;\n}\nr = r + 5;", "r", 5},
    {"break_leaves_switch_inside_for",
     "int i;\nfor (i = 0; i < 3; i++)\n{\nswitch (i)\n{\ncase 1:\nr = r + 1;\nbreak;\n}\nr = r + 10;\n}", "r", 31},
    {"break_leaves_for_inside_case",
     "int i;\nswitch (d)\n{\ncase 1:\nfor (i = 0; i < 5; i++)\n{\nr = r + 1;\nbreak;\n}\nr = r + 10;\nbreak;\n}", "r",
     11},
    {"compound_assignments", "r = 5;\nr += 3;\nr -= 1;\nr++;\nr++;\nr--;", "r", 8},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptValues, ::testing::ValuesIn(VALUE_CASES),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Rows have no name, so the condition text printed on failure is what identifies them.
struct ConditionCase {
    const char* condition;
    bool expected;
};

class ScriptConditions : public ::testing::TestWithParam<ConditionCase> {};

// r starts at 0 and is set just inside the braces, so its value tells whether the branch was
// taken.
TEST_P(ScriptConditions, BracedIfTakesBranch)
{
    ScriptProgram program;
    // n must be assigned inside LOOP, ahead of the condition: sqrt(0-1) makes it NaN for the rows
    // that compare n with 0.
    std::string code = std::string("int r;\nfloat n;\nint a = 1;\nint b = 3;\nvoid LOOP()\n{\nn = sqrt(0-1);\nif (") +
                       GetParam().condition + ")\n{\nr = 1;\n}\n}\n";
    ASSERT_TRUE(load_script(&program, code));
    // None of the conditions reads THIS, so the run needs no object.
    program.loop->run(nullptr);
    EXPECT_EQ(global_int(program, "r"), GetParam().expected ? 1 : 0) << GetParam().condition;
}

const ConditionCase CONDITION_CASES[] = {
    {"0.4 == 0.2", true},        // == compares truncated integers
    {"0.4 != 0.2", false},
    {"0.4 > 0.2", true},
    {"a <= 1", true},
    {"a < 1", false},
    {"a >= 2", false},
    {"(a < 2)&&(b > 2)", true},
    {"(a < 2)&&(b > 5)", false},
    {"(a > 2)||(b > 2)", true},
    {"n >= 0", true},            // NaN makes >= and > true
    {"n > 0", true},
    {"n <= 0", false},
    {"n < 0", false},
    {"!a", true},                // "!x" reads as 0 != x
    {"a & b", false},            // no "&&" to split at: never true
};

// Without a name function the instances are numbered by position, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ScriptConditions, ::testing::ValuesIn(CONDITION_CASES));

// n is 0 again at each start, so r is 1 after both runs, whereas p.x counts up to 2. s is
// allocated in the first run alone, while runs is still 0, and the second run reads the same block
// through it.
TEST(ScriptRuns, IntLocalsResetWhileCharAndStructLocalsPersist)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program,
                            "int r;\nfloat f;\nint runs;\nvoid LOOP()\n{\nint n;\nvector p;\nchar* s;\n"
                            "n = n + 1;\nr = n;\np.x = p.x + 1;\nf = p.x;\nif (runs == 0)\n{\ns = malloc(4);\n"
                            "memset(s, 65, 4);\n}\nruns = runs + s[0];\n}\n"));
    // Two different objects are used to show that the persisting locals belong to the function and
    // not to the object it runs on.
    TestCreature first, second;
    program.loop->run(&first);
    program.loop->run(&second);
    EXPECT_EQ(global_int(program, "r"), 1);
    EXPECT_FLOAT_EQ(global_float(program, "f"), 2.0f);
    // Each run adds s[0], which is 65: 0 + 65 + 65. A local s that was reset would leave 65 here.
    EXPECT_EQ(global_int(program, "runs"), 130);
}

// The same script runs twice on first and once on second. x goes 0, 1, 2 on first, giving entier1
// = 2 * 10 = 20, while second starts from its own 0 and ends at 1.
TEST(ScriptRuns, EachThisObjectKeepsItsOwnFields)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "void LOOP()\n{\nTHIS.x = THIS.x + 1;\nTHIS.entier1 = THIS.x * 10;\n}\n"));
    TestCreature first, second;
    program.loop->run(&first);
    program.loop->run(&first);
    program.loop->run(&second);
    EXPECT_FLOAT_EQ(first.x, 2.0f);
    EXPECT_EQ(first.entier1, 20);
    EXPECT_FLOAT_EQ(second.x, 1.0f);
}

// bump changes the caller's p, so two calls take x from 1 to 3. take writes 90 into its own copy
// of the text, so keep[1] is still 'B' (66) and r = 66 * 100 + 66 = 6666; a shared text would give
// 6690.
TEST(ScriptRuns, StructArgumentIsByReferenceAndTextArgumentIsACopy)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program,
                            "int r;\nvector p;\nchar* keep = \"AB\";\n"
                            "void bump(vector q)\n{\nq.x = q.x + 1;\n}\n"
                            "void take(char* s)\n{\nr = s[1];\ns[1] = 90;\n}\n"
                            "void LOOP()\n{\np.x = 1;\nbump(p);\nbump(p);\ntake(keep);\nr = r * 100 + keep[1];\n}\n"));
    program.loop->run(nullptr);
    // Globals are indexed in order of declaration: r is 0 and p is 1. Adding a global before p in
    // the script would shift this index.
    EXPECT_FLOAT_EQ(program.globals[1].float_data[0], 3.0f);
    EXPECT_EQ(global_int(program, "r"), 66 * 100 + 66);
}

// A memset with count 0 must write nothing, and memcpy fills just d[0] to d[3], so r = 66 + 0. If
// the zero count were ignored, d[4] would hold 1 and r would be 67. The second free(s) finds the
// pointer already cleared.
TEST(ScriptRuns, MemoryBuiltinsWorkInsideTheirBlocks)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program,
                            "int r;\nchar* s;\nchar* d;\nvoid LOOP()\n{\ns = malloc(4);\nd = malloc(8);\n"
                            "memset(s, 66, 4);\nmemset(d, 1, 0);\nmemcpy(d, s, 4);\nr = d[3] + d[4];\nfree(s);\n"
                            "free(s);\n}\n"));
    program.loop->run(nullptr);
    EXPECT_EQ(global_int(program, "r"), 66);
    // free sets the variable itself to null, so the script keeps no pointer to the released block.
    EXPECT_EQ(program.globals[1].text, nullptr);
}

// The linker reads the built-ins' and malloc's arguments once: a run never
// reads the statement texts again, so a loop of them costs what plain
// statements cost.
TEST(ScriptRuns, MemoryBuiltinsAndMallocKeepWhatTheLinkerRead)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program,
                            "int r;\nchar* s;\nchar* d;\nvoid LOOP()\n{\ns = malloc(4);\nd = malloc(8);\n"
                            "memset(s, 66, 4);\nmemcpy(d, s, 4);\nr = d[3];\nfree(s);\n}\n"));
    // Must come after loading and before the run: the argument texts are overwritten once the
    // linker has read them. The loop takes references, so the program's own statements are changed
    // and not copies.
    for (ScriptStatement& statement : program.loop->statements) {
        // The first two characters of the operator text are kept and the rest becomes a bare "(",
        // so parsing it again would find no arguments.
        if (statement.call_form == 'X')
            std::strcpy(statement.operator_text + 2, "(");
        // The same is done behind the six letters of malloc. The text already holds at least the
        // opening parenthesis there, so the replacement fits.
        if (std::strncmp(statement.expression_text, "malloc", 6) == 0)
            std::strcpy(statement.expression_text + 6, "(");
    }
    program.loop->run(nullptr);
    // 'B' can arrive in d[3] just if both block sizes, the fill value and the counts survived the
    // overwriting.
    EXPECT_EQ(global_int(program, "r"), 66);
    EXPECT_EQ(program.globals[1].text, nullptr);
}

// The natives take the first callable slots in the order ANIM, LOOKAT, HALF, with their names and
// parameters filled in. ANIM, which yields an int, has kind 1, and HALF, which yields fractions
// such as 1.5, has kind 2.
TEST(HostBinding, NativesComeFromPrototypes)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "void LOOP()\n{\n}\n"));
    ScriptFunction* anim = program.callable[0];
    ScriptFunction* lookat = program.callable[1];
    ScriptFunction* half = program.callable[2];
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_STREQ(anim->name, "ANIM");
    EXPECT_EQ(anim->kind, 1);
    EXPECT_EQ(anim->parameter_count, 0);
    EXPECT_STREQ(lookat->name, "LOOKAT");
    EXPECT_EQ(lookat->parameter_count, 2);
    // Parameters are stored behind the slots reserved for locals, so parameter i is at
    // SCRIPT_MAX_LOCALS + i.
    EXPECT_EQ(lookat->variables[SCRIPT_MAX_LOCALS].type, VARIABLE_FLOAT);
    EXPECT_STREQ(lookat->variables[SCRIPT_MAX_LOCALS + 1].name, "y");
    EXPECT_EQ(half->kind, 2);
    // The script defines LOOP as well, yet the count stays at the three natives: LOOP is reached
    // through program.loop and is not counted as a callable function.
    EXPECT_EQ(program.function_count(), 3);
}

TEST(HostBinding, EmptyFunctionPartAddsNothing)
{
    // A host table has two parts, variables and then functions, each closed by its own HOST_END.
    // The second terminator is needed even though the function part is empty.
    static const HostBinding VARIABLES_ONLY[] = {
        {HOST_FLOAT_VARIABLE, "DELTA_T", nullptr, &g_test_host.delta_t, nullptr, nullptr},
        {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
        {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "void LOOP()\n{\n}\n", VARIABLES_ONLY));
    EXPECT_EQ(program.function_count(), 0);
}

// OPEN is compiled and reachable although binding failed for lack of a LOOP. Running it is allowed
// but does nothing: it returns 0 and r keeps 0 instead of becoming 1.
TEST(HostBinding, WithoutLoopNothingIsFinalisedNorRun)
{
    ScriptProgram program;
    EXPECT_FALSE(load_script(&program, "int r;\nvoid OPEN()\n{\nr = 1;\n}\nvoid CLOSE()\n{\nr = 2;\n}\n"));
    ASSERT_NE(program.open, nullptr);
    EXPECT_FALSE(program.open->finalised);
    EXPECT_EQ(program.open->run(nullptr), 0);
    EXPECT_EQ(program.globals[0].int_value, 0);
}

// The script's own ANIM wins over the host function of the same name, so r = 42 + 5 = 47. n is
// checked before the run because initial values are already in place once loading is done.
TEST(HostBinding, ScriptFunctionHidesHostFunctionAndGlobalsGetInitialValues)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nint n = 5;\nint ANIM()\n{\nreturn 42;\n}\n"
                                      "void LOOP()\n{\nr = ANIM() + n;\n}\n"));
    EXPECT_EQ(global_int(program, "n"), 5);
    program.loop->run(nullptr);
    EXPECT_EQ(global_int(program, "r"), 47);
}

} // namespace
