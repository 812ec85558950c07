// Compile time of shader scripts: each container with a script compiles once
// at load time, so this bounds what a screen full of 3D text costs.
#include <benchmark/benchmark.h>

#include "app/presentation_scripts.h"
#include "engine/shader/shader_compiler.h"
#include "tests/engine/shader/shader_test_scripts.h"

namespace {

void compile_and_fetch(benchmark::State& state, const char* script, uint32_t flags) {
    for (auto _ : state) {
        ShaderScriptCompiler compiler;
        compiler.reset();
        compiler.compile(script, flags);
        std::string text = compiler.fetch_text(0);
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_ReflectScriptEffect(benchmark::State& state) { compile_and_fetch(state, TEST_REFLECT_SCRIPT, 0x10002); }
void BM_EdgeExtrusionScriptEffect(benchmark::State& state) { compile_and_fetch(state, EDGE_EXTRUSION_SCRIPT, 0x10002); }
void BM_EdgeExtrusionScriptArb(benchmark::State& state) { compile_and_fetch(state, EDGE_EXTRUSION_SCRIPT, 0x1); }

const char* const TRIG_SCRIPT =
    "[DEFINES] VECTOR a; VECTOR b;\n[TECHNIQUE] t [PASS0] [POSITION]\n"
    "x=sin(a); y=cos(b); z=tan(a.x); w=atan(b.y); oPos=x*y+z*w; if(a.x>b.x){oPos=x;}\n";
void BM_TrigScriptEffect(benchmark::State& state) { compile_and_fetch(state, TRIG_SCRIPT, 0x10002); }

BENCHMARK(BM_ReflectScriptEffect);
BENCHMARK(BM_EdgeExtrusionScriptEffect);
BENCHMARK(BM_EdgeExtrusionScriptArb);
BENCHMARK(BM_TrigScriptEffect);

}  // namespace
