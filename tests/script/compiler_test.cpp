// Declarations, statement lists, OperandCode and linking, checked on the
// compiled records.
#include "tests/script/script_test_support.h"

#include "script/description_file.h"
#include "script/script_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives one letter for each statement by using its kind as an index into LETTERS, so the order of
// the letters must follow the numeric values of the kinds. Kind 1 gives 'O' and kind 2 gives 'C';
// kind 0 and a kind past the table give '?', which makes a comparison fail visibly instead of
// reading out of bounds.
std::string kinds_of(const ScriptFunction& function)
{
    static const char LETTERS[] = "?OCRAFLNSBKZEWX";
    std::string out;
    // sizeof counts the terminating null as well, so one is taken off: the 15 letters accept kinds
    // 0 to 14.
    for (const ScriptStatement& s : function.statements)
        out += s.kind < sizeof(LETTERS) - 1 ? LETTERS[s.kind] : '?';
    return out;
}

// ---- statement lists ---------------------------------------------------

struct BodyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold letters,
    // digits and underscores alone.
    const char* name;
    // Placed between the braces of LOOP, after the int globals x, y, a, b and i; a row that needs
    // another variable has to declare it itself.
    const char* body;
    const char* kinds;   // O operation, C condition, R return, A call, F end of if, L for, N next,
                         // S switch, B break, K case, Z end of switch, E else, W while, X end of while
    bool compiles;
};

// Shares its name with the plain TESTs of the statement lists below; the rows run under the prefix
// "Table", which keeps the two apart.
class StatementLists : public ::testing::TestWithParam<BodyCase> {};

// Reads the body without binding it, so the kinds are those the reader recorded, before linking.
TEST_P(StatementLists, BodyGivesStatementKinds)
{
    const BodyCase& row = GetParam();
    ScriptProgram program;
    read_script(&program, std::string("int x;\nint y;\nint a;\nint b;\nint i;\nvoid LOOP()\n{\n") + row.body + "\n}\n");
    // LOOP must exist for the failing rows too: a body that fails leaves its function in place
    // with body_failed set.
    ASSERT_NE(program.loop, nullptr);
    EXPECT_EQ(!program.loop->body_failed, row.compiles) << row.body;
    // The kinds of a body that failed are left unchecked, so the empty string in those rows claims
    // nothing about the statements read before the failure.
    if (row.compiles) {
        EXPECT_EQ(kinds_of(*program.loop), row.kinds) << row.body;
    }
}

// Rows pin down how lines are split and matched. In "CCOEOFF" the E stands before both F's, so the
// else belongs to the inner if and both ifs close after it. In "CBOF" the F comes after x=2: a
// break alone on its line does not end the single-statement body. "if (a) break;" on one line
// gives just B. Keywords are found inside names: "points" contains "int" and is taken as a
// declaration, "diff" contains "if" and fails for want of parentheses.
const BodyCase BODY_CASES[] = {
    {"if_else_on_two_lines", "if (a) x=1;\nelse y=2;", "COEOF", true},
    {"else_binds_to_nearest_if", "if (a) if (b) x=1;\nelse y=2;", "CCOEOFF", true},
    {"close_and_else_on_one_line", "if (a)\n{\nx=1;\n} else {\ny=2;\n}", "COEOF", true},
    {"break_does_not_close_single_body", "if (a)\nbreak;\nx=2;", "CBOF", true},
    {"break_before_if_in_containment_order", "if (a) break;\nx=2;", "BO", true},
    {"case_drops_rest_of_line", "switch (a)\n{\ncase 3: x=1;\n}", "SKZ", true},
    {"for_block", "for (i = 0; i < 3; i++)\n{\nx = 1;\n}", "LON", true},
    {"while_block", "while (a < 1)\n{\nx = 1;\n}", "WOX", true},
    {"points_is_a_declaration_of_nothing", "points = 3;", "", true},
    {"statement_without_semicolon_ignored", "x = 3", "", true},
    {"call_without_semicolon", "x = f(3)", "A", true},
    {"declaration_then_assignment", "int k;\nk = 1;", "O", true},
    {"return_keeps_text", "return x;", "R", true},
    {"if_inside_name_without_parentheses", "diff = 2;", "", false},
    {"header_inside_body", "int g()", "", false},
    {"for_header_without_two_semicolons", "for (i = 0; i < 3)\n{\n}", "", false},
    {"for_header_without_start", "for (; i < 3; i += 1)\n{\nx = 1;\n}", "", false},
    {"for_header_without_start_assignment", "for (i; i < 3; i = i + 1)\n{\nx = 1;\n}", "", false},
    {"else_without_if", "else x = 1;", "", false},
    {"else_after_single_break", "if (a)\nbreak;\nelse x=1;", "", false},
};

INSTANTIATE_TEST_SUITE_P(Table, StatementLists, ::testing::ValuesIn(BODY_CASES),
                         [](const auto& row_info) { return std::string(row_info.param.name); });

// Checks how much of the text around an expression is cut. The '(' directly after return goes with
// the keyword, so "return(x);" keeps "x)", while blanks and the ';' or ':' are trimmed: "case  -1
// :" keeps "-1".
TEST(StatementLists, ReturnAndCaseTexts)
{
    ScriptProgram program;
    read_script(&program, "int x;\nvoid LOOP()\n{\nreturn(x);\nreturn  x ;\nswitch (x)\n{\ncase  -1 :\n}\n}\n");
    // An assertion rather than an expectation, since the lines below index four statements.
    ASSERT_EQ(kinds_of(*program.loop), "RRSKZ");
    EXPECT_STREQ(program.loop->statements[0].expression_text, "x)");
    EXPECT_STREQ(program.loop->statements[1].expression_text, "x");
    EXPECT_STREQ(program.loop->statements[2].operator_text, "x");
    EXPECT_STREQ(program.loop->statements[3].operator_text, "-1");
}

// The text stops inside LOOP, with neither the function's nor the block's closing brace. It goes
// straight to script_text_read so that the end of the input is exactly where the literal ends.
TEST(StatementLists, MissingFinalBraceFailsTheBody)
{
    static const SchemaEntry SCHEMA[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    ScriptProgram program;
    std::string text = crlf("PROG\n{\nvoid LOOP()\n{\nx = 1;\n");
    // The reader puts the functions it finds into the program this global points to. It is cleared
    // after the read because the program is a local of the test.
    g_script_program = &program;
    script_text_read(SCHEMA, text.data(), static_cast<uint32_t>(text.size()));
    g_script_program = nullptr;
    ASSERT_NE(program.loop, nullptr);
    EXPECT_TRUE(program.loop->body_failed);
    // Holds if binding is refused, and also if binding succeeds but leaves LOOP unfinalised; in
    // both cases run must return 0 without executing x = 1.
    EXPECT_FALSE(program.bind_host(TEST_HOST_TABLE, TEST_THIS_TABLE) && program.loop->finalised);
    EXPECT_EQ(program.loop->run(nullptr), 0);
}

// A for header whose only '=' lies after its ';'s: found by fuzzing the
// reader with a 19-byte description file.
TEST(StatementLists, UnsplittableForHeaderIsASyntaxErrorOnItsLine)
{
    static const SchemaEntry SCHEMA[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    struct Case {
        std::string text;
        const char* message;
    };
    // The first text has bare carriage returns and a '(' line as its function header, and its
    // message is matched without a line number. In the second the lines count from the start of
    // the text: PROG is 1, the for header is 6. Its first '=' is the one in "i += 1", behind both
    // semicolons, so the header has no start assignment to split off.
    const Case cases[] = {
        {"PROG\n{\r(\r{\rfor(;;=)", "\"for(;;=)\" -> syntax error..."},
        {crlf("PROG\n{\nint i;\nvoid LOOP()\n{\nfor (; i < 3; i += 1)\n{\n}\n}\n}\n"),
         "In line 6, \"for (; i < 3; i += 1)\" -> syntax error..."},
    };
    for (const Case& row : cases) {
        ScriptProgram program;
        // Emptied for each row, so that the count of one message below belongs to this row alone.
        script_messages_init();
        // Messages are collected in script_messages() in this mode; it has to be set before the
        // read and is turned off right after it.
        script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
        g_script_program = &program;
        script_text_read(SCHEMA, row.text.data(), static_cast<uint32_t>(row.text.size()));
        g_script_program = nullptr;
        script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
        ASSERT_EQ(script_messages().size(), 1u) << row.text;
        EXPECT_NE(script_messages()[0].find(row.message), std::string::npos) << script_messages()[0];
        // LOOP is held in program.loop and other functions in program.functions, so the failed
        // body is looked for in whichever of the two exists.
        ASSERT_TRUE(program.loop || program.functions) << row.text;
        EXPECT_TRUE(program.loop ? program.loop->body_failed : program.functions[0].body_failed) << row.text;
    }
    // Leaves no messages behind for tests that run later in the same process.
    script_messages_init();
}

// Nests ifs to a given depth and closes them all again, so that depth is the only possible reason
// for a failure. A depth equal to SCRIPT_BLOCK_STACK must still compile; one more must fail.
TEST(StatementLists, BlockStackIsBounded)
{
    // The two depths lie on either side of the limit only while SCRIPT_BLOCK_STACK is 31; if it
    // changes, these numbers have to move with it.
    for (int depth : {31, 32}) {
        std::string body;
        for (int i = 0; i < depth; i++)
            body += "if (a == 1)\n{\n";
        body += "x = 1;\n";
        for (int i = 0; i < depth; i++)
            body += "}\n";
        ScriptProgram program;
        read_script(&program, "int a;\nint x;\nvoid LOOP()\n{\n" + body + "}\n");
        EXPECT_EQ(program.loop->body_failed, depth > SCRIPT_BLOCK_STACK) << depth;
    }
}

// ---- declarations and the data model -----------------------------------

TEST(Declarations, GlobalForms)
{
    ScriptProgram program;
    read_script(&program,
                "int a1, b1, c1;\nint s = 1, t;\nfloat fa[3], fb[3];\nvector p = {1,2};\nchar* txt = \"abc\";\n"
                "matrix mm = {1,2,3};\nvoid LOOP()\n{\n}\n");
    // Ten names are written but nine globals result: an initialiser ends its list, so t after "s =
    // 1" is dropped and fa follows s at index 4.
    ASSERT_EQ(program.global_count, 9);
    EXPECT_STREQ(program.globals[2].name, "c1");
    EXPECT_STREQ(program.globals[3].name, "s");
    EXPECT_EQ(program.globals[3].initial_int, 1);
    EXPECT_EQ(program.globals[3].int_value, 0);   // given at binding
    // An array's name keeps its brackets as written; the element count is stored separately in
    // count.
    EXPECT_STREQ(program.globals[4].name, "fa[3]");
    EXPECT_EQ(program.globals[4].type, VARIABLE_FLOAT_ARRAY);
    EXPECT_EQ(program.globals[4].count, 3);
    const float* p = program.globals[6].float_data;
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    // Members without a value in the initialiser stay zero.
    EXPECT_FLOAT_EQ(p[2], 0.0f);
    EXPECT_STREQ(program.globals[7].text, "abc");
    // The matrix initialiser has no effect on the data: its first element stays 0, not 1.
    EXPECT_FLOAT_EQ(program.globals[8].float_data[0], 0.0f);
    // Binding copies initial_int into int_value, whereas the vector's values above were in place
    // before it.
    program.bind_host(TEST_HOST_TABLE, TEST_THIS_TABLE);
    EXPECT_EQ(program.globals[3].int_value, 1);
}

// Three arrays of three elements get three, two and four values. The fitting one is silent; the
// short and the long one report a message each, hence two messages.
TEST(Declarations, LocalArrayInitialisersAreBoundedAndCounted)
{
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    script_messages_init();
    ScriptProgram program;
    read_script(&program, "void LOOP()\n{\nfloat v[3] = {1.0, 2.0, 3.0};\nfloat w[3] = {1.0, 2.0};\n"
                          "int z[3] = {1, 2, 3, 4};\n}\n");
    script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
    const ScriptFunction& loop = *program.loop;
    ASSERT_EQ(loop.local_count, 3);
    EXPECT_FLOAT_EQ(loop.variables[0].float_data[2], 3.0f);
    // initial_data_size counts bytes: 3 floats give 12, the 2 given for w give 8, and the 4 ints
    // for z are cut to the 3 that fit, again 12.
    EXPECT_EQ(loop.variables[0].initial_data_size, 12);
    EXPECT_FLOAT_EQ(loop.variables[1].float_data[1], 2.0f);
    EXPECT_EQ(loop.variables[1].initial_data_size, 8);
    EXPECT_EQ(loop.variables[2].int_data[2], 3);
    EXPECT_EQ(loop.variables[2].initial_data_size, 12);
    ASSERT_EQ(script_messages().size(), 2u);
    EXPECT_NE(script_messages()[0].find("number of data do not match definition..."), std::string::npos);
}

// A '{' on the struct's header line becomes part of its name, "S{", and the block that opens on a
// line of its own supplies the members, so j is kept and k is not. Similarly, a function whose
// name merely contains LOOP is taken as the entry.
TEST(Declarations, HeaderContainmentAndStructNames)
{
    ScriptProgram structs;
    read_script(&structs, "struct S {\nint k;\n}\n{\nint j;\n}\n");
    // Every program starts with vector and matrix at indexes 0 and 1, so the first struct of a
    // script is number 2.
    ASSERT_EQ(structs.struct_type_count, 3);
    EXPECT_STREQ(structs.struct_types[2].name, "S{");
    ASSERT_EQ(structs.struct_types[2].member_count, 1);
    EXPECT_STREQ(structs.struct_types[2].member_names[0], "j");

    ScriptProgram entry;
    read_script(&entry, "int GetLOOPCount()\n{\nreturn 1;\n}\n");
    ASSERT_NE(entry.loop, nullptr);
    // The entry function is held in loop and not counted among the functions.
    EXPECT_EQ(entry.function_count(), 0);
}

// BLOC lies inside the PROG block. When the body of LOOP compiles, BLOC is passed over as part of
// the code and n stays 0. When it fails, the code block ends there and the remaining lines are
// matched against the schema again, so N=4 is stored.
TEST(Declarations, FailedBodyEndsTheBlockAndTheRestIsRescanned)
{
    int32_t n = 0;
    const SchemaEntry schema[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Block, "BLOC", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "N", nullptr, &n, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "BLOC", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    for (const char* body : {"x = 1;", "diff = 2;"}) {
        ScriptProgram program;
        std::string text = crlf(std::string("PROG\n{\nint x;\nvoid LOOP()\n{\n") + body + "\n}\nBLOC\n{\nN=4\n}\n}\n");
        // The schema holds the address of n, so it is reset before each read.
        n = 0;
        g_script_program = &program;
        script_text_read(schema, text.data(), static_cast<uint32_t>(text.size()));
        g_script_program = nullptr;
        // The first character tells the bodies apart: 'd' of "diff = 2;" is the one that fails.
        EXPECT_EQ(n, body[0] == 'd' ? 4 : 0) << body;
    }
}

TEST(DataModel, FreshProgramHoldsVectorAndMatrix)
{
    ScriptProgram program;
    ASSERT_EQ(program.struct_type_count, 2);
    const ScriptStructType& vector = program.struct_types[0];
    EXPECT_STREQ(vector.name, "vector");
    EXPECT_EQ(vector.member_count, 3);
    EXPECT_EQ(vector.size, 12);
    // Offsets count four-byte members, not bytes, while size is in bytes: the third member of a
    // vector is at 2 and the whole takes 12.
    EXPECT_EQ(vector.member_offsets[2], 2);
    const ScriptStructType& matrix = program.struct_types[1];
    EXPECT_EQ(matrix.member_count, 16);
    EXPECT_EQ(matrix.size, 64);
    EXPECT_STREQ(matrix.member_names[0], "a11");
    EXPECT_STREQ(matrix.member_names[15], "a44");
    EXPECT_EQ(program.functions, nullptr);
    EXPECT_EQ(program.global_count, 0);

    ASSERT_TRUE(load_script(&program, "struct T\n{\nint k;\n}\nint g;\nvoid LOOP()\n{\n}\n"));
    // clear must bring the program back to its fresh state, with the two built-in types kept and
    // the script's own struct T, global g and LOOP gone, so that the same object can load another
    // script.
    program.clear();
    EXPECT_EQ(program.struct_type_count, 2);
    EXPECT_EQ(program.global_count, 0);
    EXPECT_EQ(program.loop, nullptr);
    ASSERT_TRUE(load_script(&program, "int h;\nvoid LOOP()\n{\n}\n"));
    EXPECT_STREQ(program.globals[0].name, "h");
}

// A second function of the same name is appended to the list, but a lookup gives index 0, the
// first one. A struct variable has one block of storage, reached as ints or as floats.
TEST(DataModel, StructVariablesAndDuplicateFunctions)
{
    ScriptProgram program;
    ScriptFunction* first = program.add_function("f", 1);
    ScriptFunction* second = program.add_function("f", 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->find_function("f"), 0);
    ASSERT_EQ(first->declare_struct_local("p", "vector", 3), 0);
    const ScriptVariable& p = first->variables[0];
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(static_cast<void*>(p.int_data), static_cast<void*>(p.float_data));
    // Three vectors of 12 bytes make 36 bytes, or nine floats with 8 as the last index. A smaller
    // allocation would show here as an overflow under AddressSanitizer.
    p.float_data[8] = 1.5f;   // the last of 36 bytes
    // An unknown type still takes a slot: the call returns index 1 and the variable is recorded
    // with type -1 and no data, so code using such a variable must expect a null pointer.
    EXPECT_EQ(first->declare_struct_local("q", "nothing", 1), 1);
    EXPECT_EQ(first->variables[1].struct_type, -1);
    EXPECT_EQ(first->variables[1].int_data, nullptr);
}

// Goes past each limit and checks that what fits is kept and the surplus dropped.
TEST(DataModel, CapacitiesAreRefused)
{
    ScriptProgram program;
    std::string globals;
    for (int i = 0; i < SCRIPT_MAX_GLOBALS + 1; i++)
        globals += "int g" + std::to_string(i) + ";\n";
    std::string structs;
    // With the two built-in types already present, this many structs is two more than fit.
    for (int i = 0; i < SCRIPT_MAX_STRUCT_TYPES; i++)
        structs += "struct S" + std::to_string(i) + "\n{\nint k;\n}\n";
    read_script(&program, globals + structs + "void LOOP()\n{\n}\n");
    EXPECT_EQ(program.global_count, SCRIPT_MAX_GLOBALS);
    EXPECT_EQ(program.struct_type_count, SCRIPT_MAX_STRUCT_TYPES);

    ScriptFunction* f = program.add_function("p", 0);
    // Thirteen parameters: the call reports failure but the ones up to the limit remain in
    // parameter_count.
    EXPECT_FALSE(f->parse_parameters("int a,int b,int c,int d,int e,int f,int g,int h,int i,int j,int k,int l,int m"));
    EXPECT_EQ(f->parameter_count, SCRIPT_MAX_PARAMETERS);
    for (int i = 0; i < SCRIPT_MAX_STATEMENTS; i++)
        ASSERT_TRUE(f->add_statement(TYPE_BREAK, "", "", ""));
    EXPECT_FALSE(f->add_statement(TYPE_BREAK, "", "", ""));
    EXPECT_EQ(f->statements.size(), static_cast<size_t>(SCRIPT_MAX_STATEMENTS));
}

// ---- OperandCode and linking --------------------------------------------

const char* const LINK_GLOBALS = "int a;\nint b;\nint c;\nint q[4];\nvector v;\nmatrix m;\nchar* s;\n"
                                 "int g(int x)\n{\nreturn x;\n}\n";

// Compiles and binds LOOP with the given body; returns its statements.
const ScriptFunction& link_body(ScriptProgram* program, const std::string& body)
{
    // The order of declaration fixes the index bytes the table below expects: globals a, b, c, q,
    // v, m, s are 0 to 6, and the locals i and w are 0 and 1. The reference returned points into
    // the program, which must outlive it.
    load_script(program, std::string(LINK_GLOBALS) + "void LOOP()\n{\nint i;\nvector w;\n" + body + "\n}\n");
    return *program->loop;
}

// Takes ints so that index bytes from 128 up can be written beside letters; 129, for example,
// becomes the one byte 0x81.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

struct CodeCase {
    const char* statement;
    int text;   // 0 target, 1 operator, 2 expression
    std::string expected;
};

class OperandCodes : public ::testing::TestWithParam<CodeCase> {};

// Looks at the first statement alone, so a row's statement must come first in its body; for an if
// row that is the condition.
TEST_P(OperandCodes, StatementTextBecomesCode)
{
    ScriptProgram program;
    const ScriptFunction& loop = link_body(&program, GetParam().statement);
    ASSERT_GE(loop.statements.size(), 1u);
    const ScriptStatement& s = loop.statements[0];
    // The order must match the numbers of CodeCase::text.
    const char* texts[] = {s.target_text, s.operator_text, s.expression_text};
    EXPECT_EQ(std::string(texts[GetParam().text]), GetParam().expected) << GetParam().statement;
}

// Starting at 128 keeps index bytes clear of the ASCII letters, digits and operators they stand
// among.
const int G = 128;   // index byte of entry 0
// 'G' and an index byte name a global, 'V' a local, and '~' with an index selects a member: w.y is
// local 1, member 1. An array index follows ':' in parentheses. Comparisons shrink to one letter,
// such as "!=" to 'a' and "<=" to 'c', and "&&" to '&'. Character constants become numbers, 'A'
// being 65. An unknown name turns into "0", but an unknown call keeps its source text, semicolon
// included. An assignment to a char* has its own form, "malloc()" when the right side is no
// malloc.
const CodeCase CODE_CASES[] = {
    {"a = a-b-c;", 2, bytes({'G', G, '-', 'G', G + 1, '-', 'G', G + 2})},
    {"a = (a+b)*c;", 2, bytes({'(', 'G', G, '+', 'G', G + 1, ')', '*', 'G', G + 2})},
    {"a = -b;", 2, bytes({'-', 'G', G + 1})},
    {"a = w.y;", 2, bytes({'V', G + 1, '~', G + 1})},
    {"a = q[i+1];", 2, bytes({'G', G + 3, ':', '(', 'V', G, '+', '1', ')'})},
    {"a = cosine(i);", 2, bytes({'Z', '(', 'V', G, ')'})},
    {"a = THIS.x;", 2, bytes({'C', G})},
    {"a = 'A' + '\\\\';", 2, "65+92"},
    {"a = Velocity;", 2, "0"},
    {"LOOKAT(a, g(b));", 1, bytes({'F', G, G + 2, '(', 'G', G, ',', 'F', G, G, '(', 'G', G + 1, ')', ')'})},
    {"free(s);", 1, bytes({'X', '2', '(', 'G', G + 6, ')'})},
    {"m.Rotation(a, b, c);", 1, bytes({'M', G + 1, ':', 'G', G + 5, '(', 'G', G, ',', 'G', G + 1, ',', 'G', G + 2, ')'})},
    {"nothing(1);", 1, "nothing(1);"},
    {"if (a != b)\n{\n}", 1, bytes({'G', G, 'a', 'G', G + 1})},
    {"if (a<=b)\n{\n}", 1, bytes({'G', G, 'c', 'G', G + 1})},
    {"if ((a<1)&&(b>2))\n{\n}", 1, bytes({'(', 'G', G, 'e', '1', ')', '&', '(', 'G', G + 1, 'f', '2', ')'})},
    {"s = malloc(a+1);", 2, bytes({'m', 'a', 'l', 'l', 'o', 'c', '(', 'G', G, '+', '1', ')'})},
    {"s = b;", 2, "malloc()"},
};

// Instances are numbered, because statement texts contain characters a test name may not have.
INSTANTIATE_TEST_SUITE_P(Table, OperandCodes, ::testing::ValuesIn(CODE_CASES));

// Jumps are indexes into the statement list. The inner condition at 1 goes to 4, the first
// statement of its else; the else at 3 is reached after the true branch and goes to 6, past the
// closing F at 5. The while at 12 goes to 15, one past the last statement, so a jump may equal the
// size of the list.
TEST(Linking, JumpTargets)
{
    ScriptProgram program;
    const ScriptFunction& loop = link_body(&program,
                                           "if (a == 1)\n{\nif (b == 1)\n{\nc = 1;\n}\nelse\n{\nc = 2;\n}\n}\n"
                                           "else\n{\nc = 3;\n}\nfor (i = 0; i < 3; i++)\n{\na = 1;\n}\n"
                                           "while (a < 1)\n{\na = 1;\n}");
    ASSERT_EQ(kinds_of(loop), "CCOEOFEOFLONWOX");
    EXPECT_EQ(loop.statements[0].jump, 7);
    EXPECT_EQ(loop.statements[1].jump, 4);
    EXPECT_EQ(loop.statements[3].jump, 6);
    EXPECT_EQ(loop.statements[6].jump, 9);
    EXPECT_EQ(loop.statements[9].jump, 12);
    EXPECT_EQ(loop.statements[9].step, 1);
    EXPECT_EQ(loop.statements[12].jump, 15);
}

// An assignment to a whole struct is marked struct_assign, whether its right side is a plain
// variable or a sum, and the plain copy builds no first tree. Assigning one member is an ordinary
// assignment with trees for target and expression.
TEST(Linking, AssignmentClasses)
{
    ScriptProgram program;
    const ScriptFunction& loop = link_body(&program, "w = v;\nw.x = v.y;\nv = w + v;");
    ASSERT_EQ(loop.statements.size(), 3u);
    EXPECT_EQ(loop.statements[0].struct_assign, 1);
    EXPECT_EQ(loop.statements[0].first_tree, nullptr);
    EXPECT_EQ(loop.statements[1].struct_assign, 0);
    EXPECT_NE(loop.statements[1].first_tree, nullptr);
    EXPECT_NE(loop.statements[1].third_tree, nullptr);
    EXPECT_EQ(loop.statements[2].struct_assign, 1);
}

// The built-in free compiles to a call starting with 'X', as in the table above; a script function
// of that name must take precedence and give 'F'.
TEST(Linking, ScriptFunctionNamedFreeWins)
{
    ScriptProgram program;
    load_script(&program, "char* s;\nvoid free(char* t)\n{\n}\nvoid LOOP()\n{\nfree(s);\n}\n");
    EXPECT_EQ(program.loop->statements[0].operator_text[0], 'F');
    EXPECT_EQ(program.loop->statements[0].call_form, 'F');
}

// An unresolved call keeps its source text, and these names begin with F, X, M and N, letters that
// also mark resolved calls. call_form 0 is what shows them to be unresolved; run must pass over
// them and still reach r = 5.
TEST(Linking, UnresolvedCallsAreInertEvenWithCallLetters)
{
    ScriptProgram program;
    load_script(&program, "int r;\nvoid LOOP()\n{\nFoo(1);\nXylophone(2);\nMore(3);\nNone(4);\nr = 5;\n}\n");
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(program.loop->statements[i].call_form, 0);
    program.loop->run(nullptr);
    EXPECT_EQ(program.globals[0].int_value, 5);
}

// The sum is 161 characters long, too long for its code. The script still loads, but that
// statement is left with empty text and no tree, so r keeps the 2 of the statement before it.
TEST(Linking, TooLongCodeMakesTheStatementInert)
{
    std::string sum = "r = 1";
    for (int i = 0; i < 80; i++)
        sum += "+1";
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nvoid LOOP()\n{\nr = 2;\n" + sum + ";\n}\n"));
    const ScriptStatement& s = program.loop->statements[1];
    EXPECT_EQ(s.operator_text[0], 0);
    EXPECT_EQ(s.first_tree, nullptr);
    program.loop->run(nullptr);
    EXPECT_EQ(program.globals[0].int_value, 2);
}

// Init belongs to a vector and Rotation to a matrix, and the target must be a whole variable. The
// element vs[1], Rotation on a vector and Init on a matrix therefore stay unresolved, and just the
// last call takes effect.
TEST(Linking, MethodsNeedAWholeVariableOfTheirType)
{
    ScriptProgram program;
    load_script(&program, "vector vs[3];\nvector v;\nmatrix m;\nvoid LOOP()\n{\nvs[1].Init(1,2,3);\nv.Rotation(1,2,3);\n"
                          "m.Init(1,2,3);\nv.Init(1,2,3);\n}\n");
    const ScriptFunction& loop = *program.loop;
    EXPECT_EQ(loop.statements[0].call_form, 0);
    EXPECT_EQ(loop.statements[1].call_form, 0);
    EXPECT_EQ(loop.statements[2].call_form, 0);
    EXPECT_EQ(loop.statements[3].call_form, 'N');
    program.loop->run(nullptr);
    EXPECT_FLOAT_EQ(program.globals[1].float_data[2], 3.0f);
    // Float 3 of vs is the first member of vs[1], which the refused call would have set to 1.
    EXPECT_FLOAT_EQ(program.globals[0].float_data[3], 0.0f);
}

} // namespace
