// Scripts written to break the compiler and the interpreter: each must
// compile or fail cleanly and run without reading or writing outside its
// storage (the suite runs under the sanitizers), within bounded time.
#include "script/description_file.h"
#include "script/script_errors.h"
#include "tests/script/script_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// A row marked ANY may also fail to load, because the test then skips the check that binding
// succeeded. INT32_MAX therefore cannot be used as a real expected value of r.
const int32_t ANY = INT32_MAX;   // the run only has to end safely

// The code lands at file level after the shared globals, so a row can add globals, structs and
// functions of its own and has to write LOOP itself.
struct HostileCase {
    const char* name;
    const char* code;   // between the globals and the end of the PROG block
    // Each count stands for two runs, one with an object and one without: 50 means 100 runs of
    // LOOP.
    int runs;
    int32_t r;          // expected value of global r, or ANY
};

class HostileScripts : public ::testing::TestWithParam<HostileCase> {};

// The program is loaded once and globals keep their values from run to run, so later runs start
// from the pointers and text that earlier ones left behind. r is compared after the last run.
TEST_P(HostileScripts, RunEndsSafely)
{
    const HostileCase& row = GetParam();
    ScriptProgram program;
    // s starts as a two-letter text, d has no block until a row calls malloc, and lo holds the
    // lowest int so that rows can divide it by -1.
    std::string code = std::string("int r;\nfloat f;\nint a[3];\nchar* s = \"ab\";\nchar* d;\nvector u;\nvector v;\n"
                                   "matrix m;\nint lo = -2147483648;\n") +
                       row.code;
    bool bound = load_script(&program, code);
    TestCreature creature;
    // Testing bound here keeps program.loop from being dereferenced after a failed load.
    for (int i = 0; i < row.runs && bound; i++) {
        program.loop->run(&creature);
        program.loop->run(nullptr);
    }
    if (row.r != ANY) {
        // A refused script stops here, so it is reported as a load failure and not as a wrong
        // value of r.
        ASSERT_TRUE(bound);
        EXPECT_EQ(global_int(program, "r"), row.r);
    }
}

// Expected values show what a bad access yields. In memset_and_memcpy_clamped the fill of 1000
// stops at the block's 4 bytes, the count of -1 changes nothing and the copy into s is cut, so r =
// 65 + 0 + 65 = 130. In long_text_argument the sum 97 is a single 'a': t[126] is still text, while
// t[127] and t[200] read 0. Both recursion rows expect 0 because reaching the depth limit ends the
// whole run, before LOOP can assign r.
const HostileCase HOSTILE_CASES[] = {
    {"endless_while_hits_the_budget", "void LOOP()\n{\nwhile (1 == 1)\n{\nr = 5;\n}\n}\n", 1, 5},
    {"endless_recursion_hits_the_depth_limit", "void g()\n{\ng();\n}\nvoid LOOP()\n{\ng();\nr = 1;\n}\n", 2, 0},
    {"mutual_recursion_in_expressions",
     "int p()\n{\nreturn q() + 1;\n}\nint q()\n{\nreturn p();\n}\nvoid LOOP()\n{\nr = p();\n}\n", 2, 0},
    {"seventeen_nested_for_loops",
     "void LOOP()\n{\nint i;\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\n"
     "for (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\n"
     "for (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\n"
     "for (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nfor (i=0;i<1;i++)\n{\nr = 3;\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n"
     "}\n}\n}\n}\n",
     1, 0},
    {"break_from_for_leaves_inner_while",
     "void LOOP()\n{\nint i;\nint k;\nfor (k=0;k<40;k++)\n{\nfor (i=0;i<3;i++)\n{\nwhile (i < 10)\n{\nbreak;\n}\n}\n}\n"
     "r = 7;\n}\n",
     3, 7},
    {"array_indexes_outside", "void LOOP()\n{\na[5] = 7;\na[0-1] = 7;\na[2147483647] = 1;\nr = a[3] + a[0-1] + a[2];\n}\n",
     2, 0},
    {"char_indexes_outside", "void LOOP()\n{\ns[100] = 1;\ns[2] = 1;\nr = s[100] + s[2] + d[0];\nd[0] = 4;\n}\n", 2,
     0},
    {"huge_and_negative_malloc", "void LOOP()\n{\nd = malloc(2000000000);\nmemset(d, 1, 100);\nd = malloc(0-5);\n"
                                 "r = d[0];\n}\n",
     2, 0},
    {"memset_and_memcpy_clamped",
     "void LOOP()\n{\nd = malloc(4);\nmemset(d, 65, 1000);\nmemset(d, 66, 0-1);\nmemcpy(s, d, 100);\n"
     "r = d[3] + d[4] + s[1];\n}\n",
     2, 130},
    {"malloc_every_run_does_not_leak", "void LOOP()\n{\nd = malloc(100);\nr = 1;\n}\n", 50, 1},
    {"count_that_frees_the_block",
     "int k()\n{\nfree(d);\nreturn 4;\n}\nvoid LOOP()\n{\nd = malloc(4);\nmemset(d, 65, k());\nd = malloc(4);\n"
     "memcpy(d, s, k());\nr = 1;\n}\n",
     2, 1},
    {"free_then_use", "void LOOP()\n{\nd = malloc(8);\nfree(d);\nmemset(d, 1, 8);\nr = d[0];\nfree(d);\n}\n", 2, 0},
    {"int_min_division_does_not_trap",
     "int dv()\n{\nreturn lo/(0-1);\n}\nint md()\n{\nreturn lo%(0-1);\n}\nint id(int x)\n{\nreturn x;\n}\n"
     "void LOOP()\n{\nswitch (id(lo/(0-1)) + md() + id(lo%(0-1)))\n{\ncase 0:\nr = 0;\nbreak;\n}\nr = dv();\n}\n",
     1, INT32_MIN},
    {"nan_and_infinity_to_int", "void LOOP()\n{\nr = sqrt(0-1) + 1/0.0;\n}\n", 1, INT32_MIN},
    {"unknown_names_are_zero", "void LOOP()\n{\nVelocity = 3;\nr = Foo + Count + 1;\nCount(3);\nGx = 2;\n}\n", 1, 1},
    {"this_without_object", "void LOOP()\n{\nTHIS.x = 1;\nTHIS.status = THIS.status + 1;\nr = 1;\n}\n", 2, 1},
    {"unknown_struct_type", "struct Nope n;\nvoid LOOP()\n{\nn.x = 1;\nr = n.x + 1;\n}\n", 1, 1},
    {"indexed_host_variable", "void LOOP()\n{\nDELTA_T[3] = 1;\nr = DELTA_T[5] + 1;\n}\n", 1, 1},
    {"too_many_arguments", "void g(int x)\n{\nr = x;\n}\nvoid LOOP()\n{\ng(1,2,3,4,5,6,7,8,9,10,11,12,13,14);\n}\n", 1, 1},
    {"struct_parameter_given_a_number", "void h(vector p)\n{\np.x = 5;\np.Init(1,2,3);\n}\nvoid LOOP()\n{\nh(r);\nh();\n}\n",
     1, 0},
    {"struct_value_into_a_float", "void LOOP()\n{\nu.Init(2,0,0);\nf = u ^ u;\nf = u;\nr = 4;\n}\n", 1, 4},
    {"method_with_many_arguments",
     "void LOOP()\n{\nm.Translation(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18);\nm.Scaling();\nr = m.a11;\n}\n", 1, 0},
    {"long_text_argument",
     "char* longtext = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\";\n"
     "void take(char* t)\n{\nr = t[126] + t[127] + t[200];\n}\nvoid LOOP()\n{\ntake(longtext);\n}\n",
     1, 97},
    {"long_literal_argument_is_refused",
     "void take(char* t)\n{\nr = 1;\n}\nvoid LOOP()\n{\ntake(\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\");\n}\n", 1, 0},
    {"text_parameter_passed_on", "void b1(char* t)\n{\nr = t[0] + 1;\n}\nvoid a1(char* t)\n{\nb1(t);\n}\n"
                                 "void LOOP()\n{\na1(\"x\");\n}\n",
     1, 'x' + 1},
    {"deep_parentheses", "void LOOP()\n{\nr = ((((((((((((1))))))))))));\n}\n", 1, 1},
    {"huge_arrays_refused", "int big[100000];\nint none[0];\nvoid LOOP()\n{\nr = big[5] + none[0] + 2;\n}\n", 1, 2},
    {"huge_local_array_fails_the_body", "void LOOP()\n{\nint big[100000];\nr = 1;\n}\n", 1, ANY},
    {"struct_member_array_bounds",
     "struct S\n{\nint k[2];\nfloat q;\n}\nstruct S ss[2];\nvoid LOOP()\n{\nss[1].k[5] = 3;\nss[7].q = 1;\nss[1].k[1] = 2;\n"
     "r = ss[1].k[1] + ss[1].k[9] + ss[9].k[0];\n}\n",
     1, 2},
    {"unterminated_array_initialiser", "void LOOP()\n{\nint z[3] = {1, 2", 1, ANY},
    {"case_and_switch_without_parentheses", "void LOOP()\n{\nswitch r\n{\ncase 1\nbreak;\n}\nr = 2;\n}\n", 1, 0},
    {"orphan_closing_braces", "void LOOP()\n{\n}\n}\n}\n}\nint x;\n", 1, 0},
};

// The row name becomes part of the test name, so it must be unique in the table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HostileScripts, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Deterministic noise over the language's own pieces, fed to the reader,
// the compiler, the binder and the interpreter.
TEST(HostileScripts, TokenNoiseNeverBreaksTheChain)
{
    // Lone quotes, unbalanced braces and a second PROG can end or reopen constructs at odd places.
    // The last two pieces are bytes above 127, which are negative where char is signed.
    static const char* const PIECES[] = {
        "PROG", "{", "}", "(", ")", "[", "]", ";", ",", "=", "==", "+", "-", "*", "/", "%", "^", "|", "&&", "||",
        "<", ">", "!", ".", ":", "\"", "'", "#", "\r\n", " ", "\t", "if", "else", "for", "while", "switch",
        "case", "break;", "return", "int", "float", "char*", "vector", "matrix", "struct", "void", "LOOP()",
        "OPEN()", "f()", "x", "y", "i", "THIS.x", "DELTA_T", "ANIM()", "LOOKAT(1,2)", "malloc(4)", "memset",
        "memcpy", "free", "0", "1", "7", "2.5", "99999999999", "-", "x++", "x--", "+=", "Init", "Rotation",
        "a[3]", "s.x", "sqrt", "abs", "\xff", "\x80",
    };
    const int count = static_cast<int>(sizeof(PIECES) / sizeof(PIECES[0]));
    // The seed is fixed but not reset for each round, so a failing round can be reproduced just by
    // running the rounds before it too.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // callers take a remainder.
        return seed >> 8;
    };
    static const SchemaEntry SCHEMA[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // No result is asserted: a round passes when it ends without a crash or a sanitizer report.
    for (int round = 0; round < 300; round++) {
        std::string text = "PROG\r\n{\r\nint x;\r\nfloat y;\r\nvoid LOOP()\r\n{\r\n";
        int length = 20 + static_cast<int>(next() % 200);
        for (int i = 0; i < length; i++)
            text += PIECES[next() % count];
        // Odd rounds close the function and the block; even rounds stop wherever the noise ends,
        // which covers unterminated input.
        if (round % 2)
            text += "\r\n}\r\n}\r\n";
        ScriptProgram program;
        // script_text_read takes no program argument, so this global supplies it. It is cleared
        // after reading because program dies at the end of the round and the pointer would dangle.
        g_script_program = &program;
        script_text_read(SCHEMA, text.data(), static_cast<uint32_t>(text.size()));
        g_script_program = nullptr;
        TestCreature creature;
        // Noise may leave the program without a usable LOOP, so loop is touched just when binding
        // succeeds.
        if (program.bind_host(TEST_HOST_TABLE, TEST_THIS_TABLE)) {
            program.loop->run(&creature);
            program.loop->run(nullptr);
        }
    }
}

} // namespace
