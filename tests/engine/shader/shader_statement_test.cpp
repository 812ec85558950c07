// Statements, operators, operands, if/else selects, macros and built-ins,
// each checked as the instruction lines of one block.
#include <gtest/gtest.h>

#include "engine/shader/shader_text.h"
#include "tests/engine/shader/shader_test_scripts.h"

namespace {

// Declarations shared by the cases: a c0, b c1, m c2..c5, k[3] c6..c8,
// zero c9, then trigo_mod c10, trigo_cst c11, trigo_cst2 c12, trigo_cst3 c13,
// trigo_cst4 c14.
const char* const DEFINES = "VECTOR a; VECTOR b; MATRIX m; VECTOR k[3]; CONST zero;";

// code is the complete instruction list of the block, so an extra move fails a case as surely as a
// wrong operand.
struct Case {
    const char* statements;
    std::vector<std::string> code;
};

// Compiles each case on its own with the shared DEFINES in front. A declaration added or moved
// there renumbers the constants in the expected lines.
void expect_code(const std::vector<Case>& cases, bool pixel = false) {
    for (const Case& c : cases) {
        // Starts at 0, so the check below passes only if test_block_code reports a successful
        // compile.
        int result = 0;
        EXPECT_EQ(test_block_code(DEFINES, c.statements, pixel, &result), c.code) << c.statements;
        EXPECT_EQ(result, 1) << c.statements;
    }
}

// Sums accumulate from the left in the target register, while *, /, | and ^ take what follows as
// their right side: a/b*zero first computes b*zero, then divides a by it.
TEST(ShaderStatements, OperatorsGroupAsTheLanguageSays) {
    // A target that is also read on the right is built in a temporary and moved at the end. In
    // x=a^x the mad still needs the old r0, so it writes r1. A whole target of a*3m gets its w
    // from c11.x, because m3x3 writes only xyz; with x.xyz as target that move is left out.
    expect_code({
        {"x=a;", {"mov r0,c0"}},
        {"x=(a+b);", {"add r0,c0,c1"}},
        {"x=a-b+zero;", {"mov r0,c0", "sub r0,r0,c1", "add r0,r0,c9"}},
        {"x=a+b-zero;", {"mov r0,c0", "add r0,r0,c1", "sub r0,r0,c9"}},
        {"x=a--b;", {"sub r0,c0,-c1"}},
        {"x=-a+b;", {"add r0,-c0,c1"}},
        {"x=a*b;", {"mul r0,c0,c1"}},
        {"x=a|b;", {"dp3 r0,c0,c1"}},
        {"x=a/b;", {"rcp r1,c1.w", "mul r0,c0,r1"}},
        {"x=a/b*zero;", {"mul r1,c1,c9", "rcp r3,r1.w", "mul r0,c0,r3"}},
        {"x=a*b|zero;", {"dp3 r1,c1,c9", "mul r0,c0,r1"}},
        {"x=a^b;", {"mul r1,c0.yzxw,c1.zxyw", "mad r0,-c0.zxyw,c1.yzxw,r1"}},
        {"x=a^x;", {"mul r2,c0.yzxw,r0.zxyw", "mad r1,-c0.zxyw,r0.yzxw,r2", "mov r0,r1"}},
        {"x=a*4m;", {"m4x4 r0,c0,c2"}},
        {"x.xyz=a*3m;", {"m3x3 r0.xyz,c0,c2"}},
        {"x=a*3m;", {"m3x3 r0,c0,c2", "mov r0.w,c11.x"}},
        {"x=a;x=x*3m;", {"mov r0,c0", "m3x3 r1,r0,c2", "mov r1.w,c11.x", "mov r0,r1"}},
        {"x=(a+b)*(a-b);", {"add r1,c0,c1", "sub r2,c0,c1", "mul r0,r1,r2"}},
        {"x=-(a+b);", {"add r1,c0,c1", "mov r0,-r1"}},
        {"oPos.x=a.x+b.y*zero.z;", {"mov oPos.x,c0.x", "mul r0.x,c1.y,c9.z", "add oPos.x,oPos.x,r0.x"}},
        {"a=a+b*b;", {"mov r1,c0", "mul r0,c1,c1", "add r1,r1,r0", "mov c0,r1"}},
    });
}

// Array indexes are added to the base register: k starts at c6, so k[2] is c8. A computed index
// goes through a0.x and keeps the base, as in c[6+a0.x], with the suffix after the bracket. ifelse
// is always r11, and the SCALAR_ names are components of the trigo constants.
TEST(ShaderStatements, OperandsResolveNamesIndicesAndModifiers) {
    expect_code({
        {"t=iNorm;y=-t.xyz;", {"mov r0,v3", "mov r1,-r0.xyz"}},
        {"x=SCALAR_ONE;y=SCALAR_HALF;z=SCALAR_ZERO;w=SCALAR_PI;", {"mov r0,c11.z", "mov r1,c12.w", "mov r2,c11.x",
                                                                  "mov r3,c11.w"}},
        {"x=k[2].y;", {"mov r0,c8.y"}},
        {"i=a.x;x=k[i+b.x];", {"mov r0,c0.x", "add r2,r0,c1.x", "mov a0.x,r2", "mov r1,c[6+a0.x]"}},
        {"x=k[i].zw;", {"mov a0.x,r1", "mov r0,c[6+a0.x].zw"}},
        {"ifelse.x=a.x;x=ifelse.y;", {"mov r11.x,c0.x", "mov r0,r11.y"}},
        {"oTexture3=iTexture2;oSpecular=iSpecular;", {"mov oT3,v9", "mov oD1,v6"}},
    });
}

// Out is r0, so the first other name gets r1. sample(n,...) loads register n, since texld ties the
// register to the stage, and a move follows when the target is another register.
TEST(ShaderStatements, PixelBlocksUseOutAndPixelRegisters) {
    // Reading a texture through a temporary needs the second phase, so "phase" is written before
    // the first such sample and not again: sample(3,x) brings it in and sample(4,y) relies on it.
    expect_code({
        {"t=Tex1;Out=Diffuse*t;", {"mov r1,t1", "mul r0,v0,r1"}},
        {"Out=sample(0,Tex0);", {"texld r0,t0"}},
        {"uv=coord(Tex1);Out=sample(2,uv);", {"texcrd r1.rgb,t1", "phase", "texld r2,r1", "mov r0,r2"}},
        {"x=sample(1,Tex0);y=sample(3,x);z=sample(4,y);",
         {"texld r1,t0", "phase", "texld r3,r1", "mov r2,r3", "texld r4,r2", "mov r3,r4"}},
        {"phase;Out=Specular;", {"phase", "mov r0,v1"}},
        {"Out=lerp_sat(Diffuse,Specular,Tex0);Out=lerp(Out,Tex0,Tex1);",
         {"lrp_sat r0,v0,v1,t0", "lrp r0,r0,t0,t1"}},
        {"Out=mul_x2(Diffuse,Tex0);Out=mul_x4(Out,Tex0);Out=mul_sat(Out,Tex0);Out=mul(Out,Tex0);",
         {"mul_x2 r0,v0,t0", "mul_x4 r0,r0,t0", "mul_sat r0,r0,t0", "mul r0,r0,t0"}},
        {"Out=dot_sat(Tex0,Tex1);Out=dotofbx2(Tex0,Tex1);Out=dot(Tex0,Tex1);",
         {"dp3_sat r0,t0,t1", "dp3 r0,t0_bx2,t1_bx2", "dp3 r0,t0,t1"}},
    },
                true);
}

// The shader model has no branches, so both sides are computed and then selected. sge and slt of
// the same pair give 1 and 0 or the reverse, so exactly one side counts. On equal values sge is 1,
// which is why a>b and a>=b read the same; a<b is written as b>a, so equality takes the first
// branch there as well.
TEST(ShaderStatements, IfElseBecomesSelects) {
    // Each name assigned in either branch gets one select line, and a branch that does not assign
    // it supplies the old value: x=p alone gives (p)*ifelse.x+(x)*ifelse.y. The last assignment in
    // a branch wins, and a statement without '=' such as "y;" is dropped. The parentheses keep a
    // sum in a branch together under the multiplication.
    struct RewriteCase {
        const char* block;
        const char* rewritten;
    } cases[] = {
        {"if(a>b){x=p;}else{x=q;};", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(q)*ifelse.y\n\n"},
        {"if(a<b){x=p;y=r;};z=x;", "ifelse.x=sge(b,a)\nifelse.y=slt(b,a)\nx=(p)*ifelse.x+(x)*ifelse.y\n"
                                   "y=(r)*ifelse.x+(y)*ifelse.y\n\nz=x\n"},
        {"if(a.x>b){}else{x=q;y;};", "ifelse.x=sge(a.x,b)\nifelse.y=slt(a.x,b)\nx=(x)*ifelse.x+(q)*ifelse.y\n\n"},
        {"if(a>b){x=p;x=r;};", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(r)*ifelse.x+(x)*ifelse.y\n\n"},
        // a>=b reads as a>b; a braced branch ends at its first '}' (an
        // unclosed one runs to the end); a branch without braces is the one
        // statement after the condition or the else (blanks are gone: "elsex=q").
        {"if(a>=b){x=p;};", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(x)*ifelse.y\n\n"},
        {"if(a<=b){x=p;};", "ifelse.x=sge(b,a)\nifelse.y=slt(b,a)\nx=(p)*ifelse.x+(x)*ifelse.y\n\n"},
        {"if(a>b)x=p;y=q;", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(x)*ifelse.y\ny=q\n"},
        {"if(a>b){x=p;}elsex=q;y=r;", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(q)*ifelse.y\ny=r\n"},
        {"if(a>b)x=max(p,q);elsex=q;y=r;",
         "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(max(p,q))*ifelse.x+(q)*ifelse.y\ny=r\n"},
        {"if(a>b)x=p;else{x=q;y=r;};", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(q)*ifelse.y\n"
                                       "y=(y)*ifelse.x+(r)*ifelse.y\n\n"},
        {"x=iPos;if(x.x>x.y)x=iNorm;oPos=x;if(x.z<x.w){y=iPos;};",
         "x=iPos\nifelse.x=sge(x.x,x.y)\nifelse.y=slt(x.x,x.y)\nx=(iNorm)*ifelse.x+(x)*ifelse.y\noPos=x\n"
         "ifelse.x=sge(x.w,x.z)\nifelse.y=slt(x.w,x.z)\ny=(iPos)*ifelse.x+(y)*ifelse.y\n\n"},
        {"if(a>b){x=p;", "ifelse.x=sge(a,b)\nifelse.y=slt(a,b)\nx=(p)*ifelse.x+(x)*ifelse.y\n"},
    };
    for (const RewriteCase& c : cases) {
        std::string out, error;
        ASSERT_TRUE(shader_rewrite_if_else(c.block, out, error)) << c.block << ": " << error;
        EXPECT_EQ(out, c.rewritten) << c.block;
    }
    // Conditions other than a>b and a<b, an unclosed condition, and an if or
    // a brace inside either branch (which would end the branch at the inner
    // '}').
    for (const char* refused : {"if(a==b){x=p;};", "if(a){x=p;};", "if(a<b>c){x=p;};", "if(a>b{x=p;};",
                                "if(a>b){if(a<b){x=p;};y=q;};", "if(a>b)if(a<b)x=p;", "if(a>b){x=p;{y=q;};",
                                "if(a>b)x=p;elseif(a<b)x=q;", "if(a>b){x=p;}else{if(a<b){x=q;};};"}) {
        // New strings for each block, so a message found here comes from this refusal.
        std::string out, error;
        EXPECT_FALSE(shader_rewrite_if_else(refused, out, error)) << refused;
        EXPECT_FALSE(error.empty());
    }
    // The same rewrite seen through the whole compiler: the select is summed in r2 and moved to r0
    // last, because x may itself be an operand of the select.
    expect_code({
        {"x=a;if(a.x>b.x){x=b;}else{x=zero;}",
         {"mov r0,c0", "sge r11.x,c0.x,c1.x", "slt r11.y,c0.x,c1.x", "mul r2,c1,r11.x", "mul r1,c9,r11.y",
          "add r2,r2,r1", "mov r0,r2"}},
    });
}

TEST(ShaderStatements, MacrosExpandWithTheirOwnRegisters) {
    // scale names its result in a last statement without '='; twice does not, and then the target
    // of its last assignment is the result. One macro is spread over lines and the other is
    // written on one, and both must parse.
    const char* script =
        "[DEFINES] VECTOR a; VECTOR b;\n"
        "[MACROS]\n"
        "scale(v,f)\n{\n w=v*f;\n w\n}\n"
        "twice(v){ u=v+v; }\n"
        "[TECHNIQUE] x [PASS0] [POSITION]\n"
        "y=scale(a,b.x); z=twice(a+b)*y;\n";
    ShaderScriptCompiler compiler;
    compiler.reset();
    ASSERT_EQ(compiler.compile(script, 0x10002), 1) << compiler.refusal;
    ASSERT_EQ(compiler.macros.size(), 2u);
    EXPECT_EQ(compiler.macros[0].name, "scale");
    EXPECT_EQ(compiler.macros[0].parameters, "v,f");
    EXPECT_EQ(compiler.macros[1].name, "twice");
    // The body is stored one statement per line with its blanks and ';' removed.
    EXPECT_EQ(compiler.macros[1].body, "u=v+v\n");
    std::vector<std::string> code;
    bool in = false;
    for (const std::string& l : compiler.output) {
        // The end marker is tested before the line is stored and the start marker after it, so
        // neither of them gets into the code; the dcl_ lines are left out too.
        if (l == "};") in = false;
        if (in && l.compare(0, 4, "dcl_") != 0) code.push_back(l);
        if (l == "vs.1.1") in = true;
    }
    // y and z hold r0 and r1 for the whole block. Temporaries are handed out again for each
    // statement, so both calls work from r2 upwards.
    const std::vector<std::string> expected = {
        // y=scale(a,b.x): formals v r2, f r3; w r4.
        "mov r2,c0", "mov r3,c1.x", "mul r4,r2,r3", "mov r0,r4",
        // z=twice(a+b)*y: the argument into r3, v r4, u r5, result moved into r2.
        "add r3,c0,c1", "mov r4,r3", "add r5,r4,r4", "mov r2,r5", "mul r1,r2,r0"};
    EXPECT_EQ(code, expected);
}

// rsq, rcp and similar instructions read one component: an operand without a suffix is read
// through .w, which dp3 fills along with the others, while a.x keeps its own.
TEST(ShaderStatements, SingleInstructionAndVectorBuiltins) {
    // equation writes its whole target with dp3 and then copies the first argument into xyz. When
    // x is both target and argument, that first write would destroy the value still to be copied,
    // so the work is done in r1 and moved.
    expect_code({
        {"s=sge((a|b),zero);", {"dp3 r0,c0,c1", "sge r0,r0,c9"}},
        {"s=slt(a|b,b|a);", {"dp3 r0,c0,c1", "dp3 r1,c1,c0", "slt r0,r0,r1"}},
        {"x=rsq(a|a);", {"dp3 r0,c0,c0", "rsq r1,r0.w", "mov r0,r1"}},
        {"x=rsq(a.x);", {"rsq r1,c0.x", "mov r0,r1"}},
        {"x=rcp(a+b);", {"add r1,c0,c1", "rcp r0,r1.w"}},
        {"x=lit(a);y=log2(a);z=exp2(b);", {"lit r0,c0", "log r1,c0", "exp r2,c1"}},
        {"x=abs(a);y=abs(-b);", {"max r0,c0,-c0", "max r1,-c1,c1"}},
        {"x=max(a,b+zero);", {"add r1,c1,c9", "max r1,c0,r1", "mov r0,r1"}},
        {"x=min(a,b);", {"min r0,c0,c1"}},
        {"x=normalise(a);", {"dp3 r1,c0,c0", "rsq r1,r1.w", "mul r0,c0,r1"}},
        {"x=norme(a-b);", {"sub r1,c0,c1", "dp3 r2,r1,r1", "rsq r2,r2.w", "rcp r0,r2.w"}},
        {"x=inv(a);", {"dp3 r1,c0,c0", "rsq r0,r1.w"}},
        {"x=tgt(a,b);", {"dp3 r1,c0,c1", "mad r0,-r1,c1,c0"}},
        {"x=equation(a,b);", {"dp3 r0,c0,-c1", "mov r0.xyz,c0"}},
        {"x=equation(a+b,b);", {"add r1,c0,c1", "dp3 r0,r1,-c1", "mov r0.xyz,r1"}},
        {"x=a;x=equation(x,b);", {"mov r0,c0", "dp3 r1,r0,-c1", "mov r1.xyz,r0", "mov r0,r1"}},
        {"x=plane(a,b);", {"mov r1,c0", "mov r1.w,c11.z", "dp4 r0,r1,c1"}},
        {"x=interpolation(a,b,zero,zero,m);", {"mul r1,c0,c9", "mad r1,c1,c9,r1", "m4x4 r0,r1,c2"}},
        {"x=normal_interpolation(a,b,zero,zero,m);",
         {"mul r1.xyz,c0,c9", "mad r1.xyz,c1,c9,r1", "m3x3 r0,r1,c2", "mov r0.w,c11.x"}},
        {"tangent=a;x=inverse;", {"mov r0,c0", "mov r1,r2"}},
    });
}

// expp leaves the fractional part of its source in y, and subtracting it gives the floor:
// 2.75-0.75 = 2, and -0.25-0.75 = -1. It handles one component at a time, so a whole vector takes
// four pairs and a mask only the pairs it names. A one-component argument is computed once and
// copied into yzw.
TEST(ShaderStatements, FloorWritesEachComponent) {
    expect_code({
        {"x=floor(a);",
         {"expp r1.y,c0.x", "add r0.x,-r1.y,c0.x", "expp r1.y,c0.y", "add r0.y,-r1.y,c0.y", "expp r1.y,c0.z",
          "add r0.z,-r1.y,c0.z", "expp r1.y,c0.w", "add r0.w,-r1.y,c0.w"}},
        {"x.y=floor(a.z);", {"expp r1.y,c0.z", "add r0.y,-r1.y,c0.z"}},
        {"x=floor(a.z);", {"expp r1.y,c0.z", "add r0.x,-r1.y,c0.z", "mov r0.yzw,r0.x"}},
        {"x.xw=floor(a);", {"expp r1.y,c0.x", "add r0.x,-r1.y,c0.x", "expp r1.y,c0.w", "add r0.w,-r1.y,c0.w"}},
    });
}

// A whole target is one line longer than a masked one because of the final move that copies x into
// yzw. asin and acos have no such move, so their two lengths are equal.
TEST(ShaderStatements, SeriesHaveTheirLengths) {
    struct LengthCase {
        const char* statement;
        size_t lines;
    } cases[] = {
        {"x=sin(a);", 22}, {"x.y=sin(a);", 21}, {"x=cos(a.y);", 22}, {"x.z=cos(a);", 21},
        {"x=tan(a);", 12}, {"x.x=tan(a);", 11}, {"x=atan(a);", 9},   {"x.w=atan(a);", 8},
        {"x=asin(a);", 8}, {"x.x=asin(a);", 8}, {"x=acos(a);", 9},   {"x.x=acos(a);", 9},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(test_block_code(DEFINES, c.statement).size(), c.lines) << c.statement;
    // The last line writes r0.x and no move follows: only x holds the result of asin, as for acos
    // below.
    EXPECT_EQ(test_block_code(DEFINES, "x=asin(a);").back(), "mad r0.x,c12.z,r1.y,r1.x");
    EXPECT_EQ(test_block_code(DEFINES, "x=acos(a);").back(), "add r0.x,c11.y,-r1.x");
    std::vector<std::string> sine = test_block_code(DEFINES, "x=sin(a);");
    EXPECT_EQ(sine[0], "add r2.x,c0.x,c10.x");
    EXPECT_EQ(sine[20], "mul r0.x,r2.x,r1.x");
    EXPECT_EQ(sine[21], "mov r0.yzw,r0.x");
}

}  // namespace
