// script_fuzz [SECONDS] [SEED]
//
// Builds description texts from pieces of the language mixed with raw bytes,
// reads each one (code blocks and a data block), binds it to a small host
// table and runs its LOOP a few times, with and without a THIS record, until
// the time is up (default 20 seconds). Meant for a sanitizer build: any
// overrun, leak or trap stops it; otherwise it prints the texts tried and
// exits 0.
#include "script/description_file.h"
#include "script/script_errors.h"
#include "script/script_program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

float g_delta_t = 1.0f;
int32_t g_flag = 0;

int32_t host_count(ScriptVariable* parameters)
{
    return parameters[0].int_value + 1;
}

float host_half(ScriptVariable* parameters)
{
    return parameters[0].float_value / 2.0f;
}

const HostBinding HOST[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T", nullptr, &g_delta_t, nullptr, nullptr},
    {HOST_INT_VARIABLE, "FLAG", &g_flag, nullptr, nullptr, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
    {HOST_FUNCTION, "int COUNT(int n)", nullptr, nullptr, host_count, nullptr},
    {HOST_FUNCTION, "float HALF(float v)", nullptr, nullptr, nullptr, host_half},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const ThisField THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"}, {THIS_FLOAT, "THIS.y"}, {THIS_INT, "THIS.status"}, {THIS_END, nullptr},
};

const char* const PIECES[] = {
    "PROG", "DATA", "SUB:", "{", "}", "(", ")", "[", "]", ";", ",", "=", "==", "!=", "<=", ">=", "+", "-", "*",
    "/", "%", "^", "|", "&&", "||", "&", "<", ">", "!", ".", ":", "\"", "'", "#", "\r\n", "\n", "\r", " ",
    "\t", "if", "else", "for", "while", "switch ", "case ", "break;", "return ", "int ", "float ", "char* ",
    "vector ", "matrix ", "struct ", "void ", "LOOP()", "OPEN()", "CLOSE()", "f()", "g(", "x", "y", "i",
    "THIS.x", "THIS.status", "DELTA_T", "FLAG", "COUNT(", "HALF(", "malloc(", "memset(", "memcpy(", "free(",
    "0", "1", "7", "2.5", "-1", "99999999999", "x++", "x--", "+=", "-=", ".Init(", ".Rotation(", ".Zero()",
    "a[", "s.x", "sqrt(", "abs(", "cos(", "'\\0'", "\"text\"", "V=", "N=(1,2),(3,4)", "L=1,2,3",
};
const int PIECE_COUNT = static_cast<int>(sizeof(PIECES) / sizeof(PIECES[0]));

uint32_t g_seed = 1;

uint32_t next_random()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return g_seed >> 8;
}

// A script that uses most of the language; mutated copies of it reach the
// linker and the interpreter more often than texts built from nothing.
const char SEED[] =
    "PROG\r\n{\r\nstruct S\r\n{\r\nint k[2];\r\nfloat q;\r\n}\r\nstruct S ss[2];\r\nint t[3] = {1,2,3};\r\n"
    "float f = 0.5;\r\nchar* s = \"ab\";\r\nvector u = {1,2,3};\r\nmatrix m;\r\n"
    "int g(int n, float w, char* c, vector p)\r\n{\r\nint i;\r\nfloat acc[2] = {1.0, 2.0};\r\n"
    "for (i = 0; i < n; i++)\r\n{\r\nacc[1] = acc[1] + w * c[1];\r\nif (acc[1] > 9)\r\n{\r\nbreak;\r\n}\r\n}\r\n"
    "p.Init(acc[0], acc[1], 3);\r\nreturn acc[1] / n;\r\n}\r\n"
    "void LOOP()\r\n{\r\nint j;\r\nvector d;\r\nchar* b;\r\nj = g(t[2], HALF(DELTA_T), s, d);\r\n"
    "while (j > 0)\r\n{\r\nj--;\r\nss[1].k[1] = ss[1].k[1] + j % 3;\r\n}\r\n"
    "switch (THIS.status)\r\n{\r\ncase 0:\r\nTHIS.x = THIS.x + sqrt(abs(f - 2));\r\ncase 1:\r\n"
    "THIS.status = COUNT(THIS.status);\r\nbreak;\r\n}\r\nb = malloc(8);\r\nmemset(b, 'A', 8);\r\n"
    "memcpy(s, b, 2);\r\nfree(b);\r\nm.Rotation(f, 0, 1);\r\nd = u * m;\r\nd = u ^ d;\r\n"
    "f = d | u;\r\nif ((f < 1)||(j == 0))\r\n{\r\nu.Zero();\r\n} else {\r\nFLAG = 1;\r\n}\r\n}\r\n}\r\n"
    "DATA\r\n{\r\nV=3\r\nSUB:2\r\n{\r\nL=1,2\r\n}\r\n}\r\n";

std::string mutate_seed()
{
    std::string text = SEED;
    int edits = 1 + static_cast<int>(next_random() % 6);
    for (int e = 0; e < edits && !text.empty(); e++) {
        size_t at = next_random() % text.size();
        switch (next_random() % 4) {
        case 0:
            text.insert(at, PIECES[next_random() % PIECE_COUNT]);
            break;
        case 1:
            text.erase(at, 1 + next_random() % 12);
            break;
        case 2:
            text[at] = static_cast<char>(next_random() & 0xff);
            break;
        default:
            text.insert(at, text.substr(next_random() % text.size(), next_random() % 40));
            break;
        }
    }
    return text;
}

std::string make_text()
{
    if (next_random() % 2)
        return mutate_seed();
    std::string text;
    if (next_random() % 4 != 0)
        text = "PROG\r\n{\r\nint x;\r\nfloat y;\r\nchar* s;\r\nvector v;\r\nvoid LOOP()\r\n{\r\n";
    int length = static_cast<int>(next_random() % 400);
    for (int i = 0; i < length; i++) {
        if (next_random() % 16 == 0)
            text += static_cast<char>(next_random() & 0xff);
        else
            text += PIECES[next_random() % PIECE_COUNT];
    }
    if (next_random() % 2)
        text += "\r\n}\r\n}\r\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    g_seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    int32_t value = 0;
    int32_t list[32 * 4] = {};
    // String fields are left out: a text set twice replaces the caller's
    // pointer without freeing it, as callers own their texts.
    int32_t sub_values[4] = {};
    const SchemaEntry schema[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Block, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "V", nullptr, &value, nullptr, nullptr, 0},
        {SchemaKind::IntList, "L", nullptr, list, nullptr, nullptr, 0},
        {SchemaKind::SubBlock, "SUB", nullptr, nullptr, nullptr, nullptr, 4},
        {SchemaKind::Int, "T", nullptr, sub_values, nullptr, nullptr, 0},
        {SchemaKind::IntList, "L", nullptr, list, nullptr, nullptr, 0},
        {SchemaKind::SubBlockEnd, "SUB", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    auto start = std::chrono::steady_clock::now();
    long tried = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        std::string text = make_text();
        ScriptProgram program;
        g_script_program = &program;
        script_text_read(schema, text.data(), static_cast<uint32_t>(text.size()));
        g_script_program = nullptr;
        if (program.bind_host(HOST, THIS_TABLE)) {
            float record[3] = {};
            for (int run = 0; run < 3; run++) {
                program.loop->run(record);
                program.loop->run(nullptr);
            }
        }
        tried++;
    }
    script_scratch_free();
    std::printf("script_fuzz: %ld texts\n", tried);
    return 0;
}
