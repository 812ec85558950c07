// Compile time of a long script and run time of a typical enemy LOOP.
#include "bench/script/enemy_loop.h"

#include "bench/bench_compare.h"
#include "script/description_file.h"
#include "script/script_program.h"

#include <benchmark/benchmark.h>

#include <string>

const char* const BENCH_ENEMY_LOOP =
    "void LOOP()\n{\n"
    "if (THIS.status == 0)\n{\nTHIS.xdest = RAQUETTE.x;\nTHIS.status = 1;\nTHIS.t = 0;\n}\n"
    "THIS.t = THIS.t + DELTA_T * 0.01;\n"
    "if (THIS.t > 1)\n{\nTHIS.t = 0;\nTHIS.entier1 = THIS.entier1 + 1;\n}\n"
    "THIS.vx = (THIS.xdest - THIS.x) * 0.05;\n"
    "THIS.vy = (THIS.ydest - THIS.y) * 0.05;\n"
    "THIS.x = THIS.x + THIS.vx * DELTA_T;\n"
    "THIS.y = THIS.y + THIS.vy * DELTA_T;\n"
    "THIS.rz = THIS.rz + 0.02 * DELTA_T;\n"
    "if (THIS.x < 0)\n{\nTHIS.x = 0;\n}\n"
    "if (THIS.x > 1)\n{\nTHIS.x = 1;\n}\n"
    "THIS.flottant1 = sin(THIS.t * 6.28);\n"
    "THIS.y = THIS.y + THIS.flottant1 * 0.001;\n"
    "THIS.entier2 = COLLISION();\n"
    "if (THIS.entier2 == 1)\n{\nTHIS.status = 2;\n}\n"
    "THIS.entier3 = DESTINATION();\n"
    "switch (THIS.status)\n{\ncase 2:\nTHIS.zoom = THIS.zoom + 0.01;\nbreak;\n}\n"
    "}\n";

namespace {

float g_delta_t = 1.0f;
float g_paddle_x = 0.4f;
float g_paddle_y = 3.8f;
int32_t g_collision_top = 0;
int32_t g_collisions = 0;

int32_t host_collision(ScriptVariable*)
{
    return (++g_collisions & 63) == 0 ? 1 : 0;
}

int32_t host_destination(ScriptVariable*)
{
    return 0;
}

const HostBinding HOST[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T", nullptr, &g_delta_t, nullptr, nullptr},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.x", nullptr, &g_paddle_x, nullptr, nullptr},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.y", nullptr, &g_paddle_y, nullptr, nullptr},
    {HOST_INT_VARIABLE, "COLLISION_HAUT_ECRAN", &g_collision_top, nullptr, nullptr, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
    {HOST_FUNCTION, "int COLLISION()", nullptr, nullptr, host_collision, nullptr},
    {HOST_FUNCTION, "int DESTINATION()", nullptr, nullptr, host_destination, nullptr},
    {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const ThisField THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"},     {THIS_FLOAT, "THIS.y"},        {THIS_FLOAT, "THIS.vx"},     {THIS_FLOAT, "THIS.vy"},
    {THIS_FLOAT, "THIS.rz"},    {THIS_INT, "THIS.status"},     {THIS_FLOAT, "THIS.xdest"},  {THIS_FLOAT, "THIS.ydest"},
    {THIS_FLOAT, "THIS.t"},     {THIS_FLOAT, "THIS.zoom"},     {THIS_INT, "THIS.entier1"},  {THIS_INT, "THIS.entier2"},
    {THIS_INT, "THIS.entier3"}, {THIS_FLOAT, "THIS.flottant1"}, {THIS_END, nullptr},
};

const SchemaEntry SCHEMA[] = {
    {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void load(ScriptProgram* program, const std::string& code)
{
    std::string text = crlf("PROG\n{\n" + code + "}\n");
    g_script_program = program;
    script_text_read(SCHEMA, text.data(), static_cast<uint32_t>(text.size()));
    g_script_program = nullptr;
    program->bind_host(HOST, THIS_TABLE);
}

// About 500 lines: globals, helper functions with loops, conditions and
// struct algebra, and the enemy loop.
std::string long_script()
{
    std::string code = "int counter;\nfloat speed = 0.5;\nvector a;\nvector b;\nmatrix m;\n";
    for (int f = 0; f < 24; f++) {
        std::string n = std::to_string(f);
        code += "int step" + n + "(int k, float s)\n{\nint i;\nfloat acc;\nacc = 0;\n"
                "for (i = 0; i < k; i++)\n{\nacc = acc + s * i;\nif (acc > 10)\n{\nacc = acc - 10;\n}\nelse\n{\n"
                "counter = counter + 1;\n}\n}\nwhile (acc > 1)\n{\nacc = acc / 2;\n}\n"
                "a.Init(acc, s, 1);\nb = a ^ a;\nm.Rotation(acc, 0, s);\nreturn acc * 100;\n}\n";
    }
    return code + BENCH_ENEMY_LOOP;
}

void BM_CompileLongScript(benchmark::State& state)
{
    std::string code = long_script();
    int lines = 0;
    for (char c : code)
        lines += c == '\n';
    for (auto _ : state) {
        ScriptProgram program;
        load(&program, code);
        benchmark::DoNotOptimize(program.loop);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_CompileLongScript);

}  // namespace

BenchEnemy bench_enemy_after(int calls)
{
    ScriptProgram program;
    load(&program, BENCH_ENEMY_LOOP);
    BenchEnemy enemy;
    g_collisions = 0;
    for (int i = 0; i < calls; i++)
        program.loop->run(&enemy);
    return enemy;
}

namespace {

void BM_EnemyLoop(benchmark::State& state)
{
    ScriptProgram program;
    load(&program, BENCH_ENEMY_LOOP);
    BenchEnemy enemy;
    for (auto _ : state)
        benchmark::DoNotOptimize(program.loop->run(&enemy));
}
BENCHMARK(BM_EnemyLoop);
// Lua 5.4 is the anchor: when it was not found at build time, the ratio line
// says so.
const bool lua_paired = bench_compare("BM_EnemyLoop", "BM_EnemyLoopLua");

} // namespace
