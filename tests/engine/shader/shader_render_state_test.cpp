// Render-state blocks and the token helpers of the compiler.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/shader/render_state_table.h"
#include "engine/shader/shader_compiler.h"
#include "engine/shader/shader_text.h"

namespace {

// Checks the tables from both sides: the rows themselves, then the lookups by slot and by name
// that are built on them.
TEST(ShaderRenderStates, TablesAreComplete) {
    for (const RenderStateRow& row : RENDER_STATE_TABLE) EXPECT_NE(row.script_name, nullptr);
    int ids = 0;
    for (const StateValueRow& row : STATE_VALUE_TABLE) {
        ASSERT_NE(row.script_word, nullptr);
        // Ids start at 500 so that they cannot meet a value written in hex, which is 255 at most.
        EXPECT_GE(row.id, 500);
        EXPECT_LE(row.id, 569);
        ids++;
    }
    // 68 rows share a range of 70 numbers, so the ids have gaps and cannot be used as row indexes.
    EXPECT_EQ(ids, 68);
    // The slots have no gap from 0 to 62, unlike the value ids.
    for (int slot = 0; slot <= 62; slot++) EXPECT_NE(shader_state_name_by_slot(slot), nullptr) << slot;
    // The stage index is part of the name, so each stage of a state has a slot of its own.
    EXPECT_EQ(shader_state_slot_by_name("ADDRESSV[3]"), 47);
    EXPECT_STREQ(shader_state_effect_name("TEXTURECOORDINATE[2]"), "TexCoordIndex[2]");
    EXPECT_STREQ(shader_value_effect_word("INVDSTCOLOR"), "invDestColor");
    EXPECT_EQ(shader_state_value_text(545), "");
}

TEST(ShaderRenderStates, ValuesParseFromWordsAndHex) {
    // A hex word is read as two digits, high one first, and a missing or invalid digit counts as
    // 0. So 0X8 is 8*16 = 128 and not 8, 0X0A is 10, and 0XG1 is 0*16+1 = 1. An unknown word gives
    // -1.
    struct Case {
        const char* word;
        int value;
    } cases[] = {{"FALSE", 509}, {"CCW", 516},  {"0X8", 128},  {"0XFF", 255}, {"0X", 0},
                 {"0X0A", 10},   {"0XG1", 1},   {"SMOOTH", 547}, {"REPEAT", 569}, {"MODULTE", -1}};
    for (const Case& c : cases) EXPECT_EQ(shader_parse_state_value(c.word), c.value) << c.word;
    // The number alone decides the form: 128 is printed as hex, while an id such as 516 is printed
    // as its word.
    EXPECT_EQ(shader_state_value_text(128), "0x80");
    EXPECT_EQ(shader_state_value_text(516), "CCW");
}

struct Parsed {
    int ok;
    RenderStateBlock block;
    std::string error;
    // Where reading stopped, for checking what is left to the caller.
    size_t pos;
};

// A texture is stored as its index in the list of names, so with the default list "tex" is 0 and
// "bump" is 1.
Parsed parse(const std::string& text, std::vector<std::string> textures = {"tex", "bump"}) {
    Parsed p;
    // Parsing writes only the slots its text names, so the block has to be reset first for the
    // others to read as not set.
    shader_reset_render_state_block(p.block);
    p.pos = 0;
    p.ok = shader_parse_render_states(text, p.pos, textures, p.block, p.error);
    return p;
}

// State and value words match in either case, tabs and line ends count as blanks, and the unknown
// pair "Hello World" is passed over without an error.
TEST(ShaderRenderStates, PairsFillTheirSlots) {
    Parsed p = parse("ZBuffer False\n Cull\tCcw\r\nALPHAREF 0X8 Hello World Texture[1] bump\n[PASS1] Cull Cw");
    EXPECT_EQ(p.ok, 1);
    EXPECT_EQ(p.block.values[51], 509);
    // Still 516 from Ccw: the "Cull Cw" after [PASS1] belongs to the next pass and must not be
    // read here.
    EXPECT_EQ(p.block.values[60], 516);
    EXPECT_EQ(p.block.values[57], 128);
    EXPECT_EQ(p.block.textures[1], 1);
    // An unset texture is -1, while an unset state holds STATE_NOT_SET.
    EXPECT_EQ(p.block.textures[0], -1);
    EXPECT_EQ(p.block.values[0], STATE_NOT_SET);
    std::string token;
    size_t pos = p.pos;
    // Parsing stops in front of a word in brackets, so the caller still finds [PASS1] as its next
    // token.
    ASSERT_TRUE(shader_next_token("ZBuffer False\n Cull\tCcw\r\nALPHAREF 0X8 Hello World Texture[1] bump\n[PASS1] Cull Cw",
                                  pos, token));
    EXPECT_EQ(token, "[PASS1]");
}

TEST(ShaderRenderStates, FailuresNameTheWord) {
    // Errors give the word in capitals. Texture names are matched exactly, which is why "TEX"
    // fails where "tex" works, and a stage of 16 is reported by the state's name, not the value's.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"ColorOp[0] Modulte", "Error: RS:'MODULTE'"},
        {"Texture[0] TEX", "Error: RS:'TEX'"},
        {"Texture[16] tex", "Error: RS:'TEXTURE[16]'"},
        {"ZBuffer Stenzil", "Error: RS:'STENZIL'"},
    };
    for (const Case& c : cases) {
        // The good pair added at the end shows that a bad word does not stop the reading.
        Parsed p = parse(std::string(c.text) + " Cull Cw");
        EXPECT_EQ(p.ok, 0) << c.text;
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.block.values[60], 515) << "reading goes on after " << c.text;
    }
    EXPECT_EQ(parse("Texture[0] tex").block.textures[0], 0);
    EXPECT_EQ(parse("RenderTarget Stencil").ok, 1);
    // A word without an effect word is still a value of an ordinary state.
    Parsed plain = parse("ZBuffer Stencil");
    EXPECT_EQ(plain.ok, 1);
    EXPECT_EQ(plain.block.values[51], 530);
}

TEST(ShaderRenderStates, FailedBlockStopsLaterBlocks) {
    // Unlike the parser alone, the compiler drops a failed block whole and leaves the later ones
    // unread, while passes before it keep their states.
    ShaderScriptCompiler compiler;
    compiler.reset();
    int result = compiler.compile("[DEFINES] TEXTURE tex;\n[TECHNIQUE] x\n"
                                  "[PASS0] [RENDER_STATE] Blend True\n"
                                  "[PASS1] [RENDER_STATE] ColorOp[0] Modulte Cull Cw\n"
                                  "[PASS2] [RENDER_STATE] Cull Ccw\n",
                                  0x10002);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(compiler.render_state_error, "Error: RS:'MODULTE'");
    EXPECT_EQ(compiler.render_states[0][0].values[48], 508);
    // "Cull Cw" stood after the bad word in the same block, so nothing of that block was stored.
    EXPECT_EQ(compiler.render_states[0][1].values[60], STATE_NOT_SET);
    EXPECT_EQ(compiler.render_states[0][2].values[60], STATE_NOT_SET);
    std::string text = compiler.fetch_text(0);
    EXPECT_NE(text.find("PASS P2"), std::string::npos) << "the effect text is still complete";
    EXPECT_EQ(text.find("CullMode"), std::string::npos);
}

// Only blanks separate tokens, so "d;e" is one. Statements split at ';' and keep their blanks, and
// the blank after the last ';' comes out as a statement of its own.
TEST(ShaderText, TokensAndStatements) {
    const std::string text = "  ab\tc\n\nd;e f; ";
    std::vector<std::string> tokens;
    std::string token;
    for (size_t pos = 0; shader_next_token(text, pos, token);) tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "c", "d;e", "f;"}));
    std::vector<std::string> statements;
    for (size_t pos = 0; shader_next_statement(text, pos, token);) statements.push_back(token);
    EXPECT_EQ(statements, (std::vector<std::string>{"  ab\tc\n\nd", "e f", " "}));
}

TEST(ShaderText, SmallHelpers) {
    float v[4];
    // A part that is not a number and a part that is missing both read as 0, so four floats are
    // always written.
    shader_parse_vector4("0.5,x,-2", v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], -2.0f);
    EXPECT_FLOAT_EQ(v[3], 0.0f);
    std::string inside;
    // The content runs to the matching parenthesis, past the nested pair; without a match the call
    // returns false.
    EXPECT_TRUE(shader_paren_content("f(a,(b))+c", inside));
    EXPECT_EQ(inside, "a,(b)");
    EXPECT_FALSE(shader_paren_content("f(a", inside));
    EXPECT_TRUE(shader_bracket_content("x[i[2]].y", inside));
    EXPECT_EQ(inside, "i[2]");
    // A sign in front and the "1-" complement belong to the operand and do not make it an
    // expression; an empty operand counts as simple too.
    struct Simple {
        const char* operand;
        int simple;
    } simple[] = {{"-a.x", 1}, {"1-a", 1}, {"a-b", 0}, {"rsq(a)", 0}, {"a^b", 0}, {"", 1}};
    for (const Simple& s : simple) EXPECT_EQ(shader_is_simple_operand(s.operand), s.simple) << s.operand;
    // Splits at the first plus (2) or minus (1) outside brackets and leaves the rest whole on the
    // right, so the caller must carry on from the left: "a-b+c" gives "a" and "b+c" but means
    // (a-b)+c. A sign at the start or after another operator belongs to its operand.
    struct Split {
        const char* text;
        int op;
        const char* left;
        const char* right;
    } splits[] = {{"a-b+c", 1, "a", "b+c"}, {"-a+b", 2, "-a", "b"}, {"1-a", 0, "", ""}, {"a*-b", 0, "", ""},
                  {"x[i+1]+b", 2, "x[i+1]", "b"}, {"(a+b)", 0, "", ""}, {"a--b", 1, "a", "-b"}};
    for (const Split& s : splits) {
        std::string left, right;
        EXPECT_EQ(shader_split_additive(s.text, left, right), s.op) << s.text;
        // With op 0 nothing was split, so the two sides are not looked at.
        if (s.op) {
            EXPECT_EQ(left, s.left);
            EXPECT_EQ(right, s.right);
        }
    }
    // The empty argument is kept, so later arguments hold their positions.
    EXPECT_EQ(shader_split_arguments("a,b,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
    // Only a dot after the closing bracket counts; the one in "a0.x" belongs to the index.
    EXPECT_TRUE(shader_has_suffix("c[3+a0.x].y"));
    EXPECT_FALSE(shader_has_suffix("c[3+a0.x]"));
    EXPECT_EQ(shader_apply_modifier("r1", 2), "1-r1");
}

}  // namespace
