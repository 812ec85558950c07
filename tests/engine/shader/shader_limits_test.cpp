// Scripts past a limit of the compiler, or that it cannot make sense of, are
// refused whole: compile returns 0 and the text has no technique.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/presentation_scripts.h"
#include "tests/engine/shader/shader_test_scripts.h"

namespace {

// Joins n copies with nothing between them, so a piece has to carry its own ';' or newline; n of 0
// gives an empty string.
std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += piece;
    return out;
}

// Each statement assigns a new name, so n statements take n temporaries: many_names(2) is
// "n0=iPos;n1=iPos;". The closing ';' lets the result stand before or after other statements.
std::string many_names(int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        s += 'n';
        s += std::to_string(i);
        s += "=iPos;";
    }
    return s;
}

TEST(ShaderLimits, RefusedScriptsKeepDeclarationsAndLoseTheTechnique) {
    // Each script breaks one rule, and what names it in the failure message.
    struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"fifth technique", repeat("[TECHNIQUE] t [PASS0] [POSITION] oPos=iPos;\n", 5)},
        {"129 registers", "[DEFINES] MATRIX m[31]; VECTOR v[1]; [TECHNIQUE] t [PASS0] [POSITION] oPos=iPos;"},
        {"huge array", "[DEFINES] VECTOR v[99999999]; [TECHNIQUE] t [PASS0]"},
        {"array without size", "[DEFINES] VECTOR v[x]; [TECHNIQUE] t [PASS0]"},
        {"17 textures", "[DEFINES] " + repeat("TEXTURE t;", 17) + "[TECHNIQUE] t [PASS0]"},
        {"9 pixel constants", "[DEFINES] " + repeat("PSCONST p=1;", 9) + "[TECHNIQUE] t [PASS0]"},
        {"nameless declaration", "[DEFINES] VECTOR ; [TECHNIQUE] t [PASS0]"},
        {"12 named values, then ifelse", "[TECHNIQUE] t [PASS0] [POSITION] " + many_names(12) + "if(n0>n1){n2=n3;}"},
        {"ifelse, then 12 named values", "[TECHNIQUE] t [PASS0] [POSITION] if(n0>n1){n2=n3;}" + many_names(12)},
        {"long statement", "[TECHNIQUE] t [PASS0] [POSITION] x=iPos" + repeat("+iPos", 300) + ";"},
        {"deep nesting", "[TECHNIQUE] t [PASS0] [POSITION] x=" + repeat("(", 5000) + "iPos" + repeat(")", 5000) + ";"},
        {"sample stage 6", "[TECHNIQUE] t [PASS0] [SHADER] Out=sample(6,Tex0);"},
        {"sample stage word", "[TECHNIQUE] t [PASS0] [SHADER] Out=sample(x,Tex0);"},
        {"too few arguments", "[TECHNIQUE] t [PASS0] [POSITION] x=max(iPos);"},
        {"interpolation of four", "[TECHNIQUE] t [PASS0] [POSITION] x=interpolation(iPos,iPos,iPos,iPos);"},
        {"call without parenthesis close", "[TECHNIQUE] t [PASS0] [POSITION] x=sin(iPos;"},
        {"index on a temporary", "[TECHNIQUE] t [PASS0] [POSITION] i=iPos;x=y[i];"},
        {"condition without a comparison", "[TECHNIQUE] t [PASS0] [POSITION] if(a==b){x=a;}"},
        {"unclosed condition", "[TECHNIQUE] t [PASS0] [POSITION] if(a>b{x=a;}"},
        {"if inside a branch", "[TECHNIQUE] t [PASS0] [POSITION] if(a>b){if(a<b){x=a;}y=b;}"},
        {"recursive macro", "[MACROS]\nf(v){ w=f(v); w }\n[TECHNIQUE] t [PASS0] [POSITION] x=f(iPos);"},
        {"macro argument count", "[MACROS]\nf(v,u){ w=v+u; }\n[TECHNIQUE] t [PASS0] [POSITION] x=f(iPos);"},
    };
    // A new compiler for each script keeps what one refusal leaves behind out of the next case.
    for (const Case& c : cases) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        // The declaration goes in front of the case in a block of its own, so that its text can be
        // looked for after the refusal. It also takes one constant register from what the case may
        // use.
        std::string script = "[DEFINES] VECTOR keep;\n" + c.script;
        EXPECT_EQ(compiler.compile(script, 0x10002), 0) << c.what;
        // A result of 0 alone does not prove a refusal: a bad render-state word returns 0 too, yet
        // its passes stay in the text.
        EXPECT_TRUE(compiler.refused) << c.what;
        EXPECT_FALSE(compiler.refusal.empty()) << c.what;
        // The text can still be fetched after a refusal; it then holds the declarations without a
        // technique.
        std::string text = compiler.fetch_text(0);
        EXPECT_EQ(text.find("TECHNIQUE"), std::string::npos) << c.what;
        EXPECT_NE(text.find("VECTOR keep;\n"), std::string::npos) << c.what;
    }
}

// What the language leaves loose compiles as written: an empty expression
// moves "null" (which the effect reader refuses), pass numbers past 3 name
// nothing, a braced if branch ends at its first '}' and one without braces
// is one statement, a missing operand or a call of no function is a name
// like any other (a new temporary), temporaries and constants go past what
// the shader models hold (the effect reader refuses them), and a value word
// without an effect word is written as it stands.
TEST(ShaderLimits, LooseScriptsCompileAsWritten) {
    // The script continues an open [PASS0], so a case starts with a block word such as [POSITION].
    // A matrix takes four registers: m[24] fills c0 to c95, m23 starts at 4*23 = 92, and v lands
    // in c96, which the code reads though no VertexShaderConstant1[96] line is written.
    struct Case {
        const char* what;
        // Names assigned in a block get the first temporaries and intermediate results the ones
        // after. With many_names(9) the names take r0 to r8, x takes r9, and the innermost product
        // n7*n8 ends up in r16. In a pixel block Out holds r0, so n0 to n5 become r1 to r6.
        std::string script;
        std::vector<std::string> lines;  // found in the text, in order
        const char* absent = nullptr;    // not found in the text
    } cases[] = {
        {"empty expression", "[POSITION] x=;oPos=iPos;", {"mov r0,null", "mov oPos,v0"}},
        {"empty group", "[POSITION] x=();", {"mov r0,null"}},
        {"fifth pass", "[PASS4] [POSITION] oPos=iPos; [PASS12] [DIFFUSE] x=iPos;",
         {"PASS P0", "mov oPos,v0", "mov r0,v0"}},
        {"condition with equals", "[POSITION] x=iPos;if(x.x>=x.y){x=iPos;}oPos=x;", {"sge r11.x,r0.x,r0.y"}},
        {"if without braces", "[POSITION] x=iPos;if(x.x>x.y)x=iNorm;oPos=x;if(x.z<x.w){y=iPos;}",
         {"sge r11.x,r0.x,r0.y", "v3,r11.x", "mov oPos,r0", "sge r11.x,r0.w,r0.z"}},
        {"else without braces", "[POSITION] x=iPos;if(x.x>x.y){x=iPos;}else x=x;oPos=x;",
         {"sge r11.x,r0.x,r0.y", "mov oPos,r0"}},
        {"unclosed branch", "[POSITION] x=iPos;if(x.x>x.y){oPos=x;", {"sge r11.x,r0.x,r0.y"}},
        {"state word without an effect word", "[RENDER_STATE] Cull Stencil ZBuffer True [POSITION] oPos=iPos;",
         {"ZEnable = True;", "CullMode = ;"}},
        {"operator without its right operand", "[POSITION] x=iPos*;y=iPos+;oPos=x;",
         {"mul r0,v0,r2", "add r1,v0,r2", "mov oPos,r0"}},
        {"call of no function", "[POSITION] x=frobnicate(iPos);oPos=x;", {"mov r0,r1", "mov oPos,r0"}},
        {"temporaries past r11", "[POSITION] " + many_names(9) + "x=n0+n1*(n2+n3*(n4+n5*(n6+n7*n8)));",
         {"mul r16,r7,r8", "add r9,r9,r10"}},
        {"pixel temporaries past r5", "[SHADER] " + many_names(6) + "Out=n5;", {"mov r6,", "mov r0,r6"}},
        {"twelve named values without ifelse", "[POSITION] " + many_names(12), {"mov r11,v0"}},
        {"constants past c95", "[DEFINES] MATRIX m[24]; VECTOR v; [POSITION] oPos=v;",
         {"VertexShaderConstant4[92] = <m23>;", "mov oPos,c96"}, "VertexShaderConstant1[96]"},
    };
    for (const Case& c : cases) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        // The prefix opens the technique and its first pass before the case's own text, so even a
        // [DEFINES] block in a case comes after [TECHNIQUE].
        EXPECT_EQ(compiler.compile("[TECHNIQUE] t [PASS0] " + c.script, 0x10002), 1) << c.what;
        EXPECT_FALSE(compiler.refused) << c.what << ": " << compiler.refusal;
        std::string text = compiler.fetch_text(0);
        // The search for the expected lines begins at the technique, so the declarations printed
        // ahead of it cannot satisfy one of them.
        size_t at = text.find("TECHNIQUE T0");
        EXPECT_NE(at, std::string::npos) << c.what;
        // [PASS4] and [PASS12] open no second pass; their blocks land in P0.
        EXPECT_EQ(text.find("PASS P1"), std::string::npos) << c.what;
        for (const std::string& line : c.lines) {
            // Each search resumes where the last match starts, which is what checks the order. Two
            // equal entries would both match the same place, so the entries of a case should
            // differ.
            at = text.find(line, at);
            // Stops the whole test, since at is now npos and no later search from there could
            // match; the full text is printed to show what was compiled.
            ASSERT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << text;
        }
        // Most cases leave absent null, and find must not be given a null pointer.
        if (c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.what;
        }
    }
}

// The accepted side of the refusals above; a limit that is moved has to change in both tests. For
// registers the sum is 30*4 for the matrices, 3 for v and 5 for the trigo constants the compiler
// adds itself, 128 in total.
TEST(ShaderLimits, LimitsThemselvesAreAccepted) {
    struct Case {
        const char* what;
        // Eleven names take r0 to r10 and leave r11 to ifelse, which is why a twelfth name is
        // accepted only in a block without an if. In the pixel case Out is r0 and the five names
        // fill r1 to r5.
        std::string script;
    } cases[] = {
        {"four techniques", repeat("[TECHNIQUE] t [PASS0] [POSITION] oPos=iPos;\n", 4)},
        {"four passes", "[TECHNIQUE] t [PASS3] [POSITION] oPos=iPos;"},
        {"128 registers", "[DEFINES] MATRIX m[30]; VECTOR v[3]; [TECHNIQUE] t [PASS0] [POSITION] oPos=iPos;"},
        {"16 textures and 8 pixel constants",
         "[DEFINES] " + repeat("TEXTURE t;", 16) + repeat("PSCONST p=1;", 8) + "[TECHNIQUE] t [PASS0]"},
        {"11 named values and ifelse",
         "[TECHNIQUE] t [PASS0] [POSITION] " + many_names(11) + "if(n0>n1){n2=n3;}else{n2=n4;}"},
        {"pixel temporaries up to r5", "[TECHNIQUE] t [PASS0] [SHADER] " + many_names(5) + "Out=n4;"},
        {"macro calling a macro", "[MACROS]\ng(v){ u=v+v; }\nf(v){ w=g(v)*v; }\n[TECHNIQUE] t [PASS0] [POSITION] "
                                  "x=f(iPos);"},
    };
    for (const Case& c : cases) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        // The script is compiled without a prefix here: one more declaration would push the
        // 128-register case over its limit.
        EXPECT_EQ(compiler.compile(c.script, 0x10002), 1) << c.what << ": " << compiler.refusal;
        EXPECT_NE(compiler.fetch_text(0).find("TECHNIQUE T0"), std::string::npos) << c.what;
    }
}

// Covers the life of one compiler object: reset, compile, release, then reset again before the
// second compile.
TEST(ShaderLimits, ReleaseEmptiesTheContextAndAllowsAnotherCompile) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    compiler.compile(EDGE_EXTRUSION_SCRIPT, 0x10002);
    compiler.release();
    EXPECT_EQ(compiler.register_count, 0);
    EXPECT_EQ(compiler.texture_count, 0);
    EXPECT_TRUE(compiler.output.empty());
    // After release, fetching the text is still allowed and gives an empty string.
    EXPECT_EQ(compiler.fetch_text(0), "");
    compiler.reset();
    EXPECT_EQ(compiler.compile(TEST_REFLECT_SCRIPT, 0x10002), 1);
    // The register number is exact, so declarations left over from the first script would shift it
    // and fail here.
    EXPECT_NE(compiler.fetch_text(0).find("VertexShaderConstant1[12] = <color>;"), std::string::npos);
}

}  // namespace

namespace {

// Damaged scripts: every truncation point and deterministic byte changes of
// the test scripts compile to something or are refused, never crash or hang.
TEST(ShaderLimits, DamagedScriptsNeverBreakTheCompiler) {
    // The third script packs in what damage should reach: an indexed array, a macro with an if in
    // it, trigonometric calls, and a pixel block with coord, sample and phase.
    const std::string scripts[] = {TEST_REFLECT_SCRIPT, EDGE_EXTRUSION_SCRIPT,
                                   "[DEFINES] VECTOR k[3]; PSCONST p=1;\n[MACROS]\nf(v,u){ w=v*u; if(w>v){w=u;} }\n"
                                   "[TECHNIQUE] t [PASS0] [POSITION] i=k[1]; x=k[i.x+1]; y=f(x,i)^x/i|x;\n"
                                   "oPos=floor(sin(x))+tan(y)-asin(x.x)*acos(y.y);\n"
                                   "[SHADER] t=coord(Tex0); Out=lerp(sample(1,t),Diffuse,t); phase;\n"};
    // Mostly brackets, operators and separators, because these change how the text is split; a
    // random letter would usually just make another name.
    const char replacements[] = "[]();=+-*/|^.,{}<>0123 aZ\n";
    // The fixed seed repeats the same damage on each run. It carries on from script to script, so
    // a change to one script's length also changes the damage done to the later ones.
    uint32_t seed = 12345;
    for (const std::string& script : scripts) {
        // Cuts at lengths 0, 3, 6 and so on, beginning with an empty script.
        for (size_t cut = 0; cut <= script.size(); cut += 3) {
            ShaderScriptCompiler compiler;
            compiler.reset();
            // The result is ignored on purpose: a cut script may compile or be refused, and the
            // test only asks that the calls return.
            compiler.compile(script.substr(0, cut), 0x13802);
            compiler.fetch_text(0);
        }
        for (int round = 0; round < 300; round++) {
            // Each round starts from the intact script, so damage never adds up beyond three
            // bytes.
            std::string damaged = script;
            for (int k = 0; k < 3; k++) {
                // A linear congruential step that relies on unsigned wrap-around. The low bits of
                // such a generator repeat quickly, so the uses below drop the lowest eight with a
                // shift.
                seed = seed * 1103515245u + 12345u;
                size_t at = (seed >> 8) % damaged.size();
                seed = seed * 1103515245u + 12345u;
                // The -1 leaves out the string's terminating null, so a zero byte is never written
                // into the script.
                damaged[at] = replacements[(seed >> 8) % (sizeof replacements - 1)];
            }
            for (uint32_t flags : {0x10002u, 0x1u, 0x4000u}) {
                ShaderScriptCompiler compiler;
                compiler.reset();
                // With the first flag value this gives 0x13802, the same flags as the truncation
                // loop; the other two give 0x3801 and 0x7800.
                compiler.compile(damaged, flags | 0x3800);
                compiler.fetch_text(0);
                compiler.fetch_text(1);
            }
        }
    }
}

}  // namespace
