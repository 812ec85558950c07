// Glyph triangulation over a whole font, a 20-character 3D title, and a
// 1280 x 1024 composed screen with every layer kind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/mesh/object3d.h"
#include "media/text/composition.h"
#include "media/text/text_generator.h"

namespace {

const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Glyphs 33 to 255 built (outline walk, grouping, triangulation, walls) per iteration.
void BM_GlyphBuildWholeFont(benchmark::State& state)
{
    if (!std::filesystem::exists(FONT)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    TextGenerator gen;
    gen.init();
    gen.set_param(9, 1);
    gen.load_font(FONT);
    int glyphs = 0;
    for (auto _ : state) {
        for (int ch = 33; ch < 256; ++ch) {
            gen.build_glyph(ch, 2.0f, GLYPH_FLAG_BEVELLED);
            ++glyphs;
        }
    }
    state.counters["glyphs/s"] = benchmark::Counter(glyphs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphBuildWholeFont)->Unit(benchmark::kMillisecond);

// A title string from a fresh cache (glyphs built) and from a warm one.
void BM_BuildString20(benchmark::State& state)
{
    if (!std::filesystem::exists(FONT)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const bool cold = state.range(0) != 0;
    TextGenerator gen;
    gen.init();
    gen.set_param(9, 1);
    gen.load_font(FONT);
    for (auto _ : state) {
        if (cold) gen.clear();
        gen.build_string("Orvinax: Bricks 3D !");
        benchmark::DoNotOptimize(gen.string_mesh);
    }
}
BENCHMARK(BM_BuildString20)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ComposeScreen1280x1024(benchmark::State& state)
{
    std::string dir = (std::filesystem::temp_directory_path() / "compose_bench").string();
    std::filesystem::create_directories(dir);
    if (std::filesystem::exists(FONT))
        std::filesystem::copy_file(FONT, dir + "/f.ttf", std::filesystem::copy_options::overwrite_existing);
    const std::u16string text =
        u"FONTES\n{\nt\n{\nFICHIER=\"f.ttf\"\nSIZE=72\nDEGRADE=(255,240,200)/(200,120,40)\nOMBRAGE=(2,2)\n"
        u"OUTLINE=1\n}\n}\nBITMAPS\n{\nciel\n{\nCLOUDS=(120,160,255,256,256)\n}\n}\nCOMPOSITION\n{\n"
        u"ETIRER=ciel (0,0)\nCARREDEGRADE=COULEUR(20,30,60) (140,300) (1000,560)\nFBITMAP=ciel (900,40)\n"
        u"CTEXTE=t (640,180) \"Composed screen\"\nTEXTE=t (180,340) \"Two words or more\"\nONDE=(4,6)\n"
        u"EMBOSS=(640,512,900) (1,1,1)\n}\nEND\n";
    std::string path = dir + "/screen.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
    }
    composition_set_design(1280, 1024, dir.c_str());
    composition_set_output(1280, 1024);
    Composition* c = composition_read(path.c_str());
    if (!c) {
        state.SkipWithError("composition not read");
        return;
    }
    for (auto _ : state) std::free(composition_render(*c));
    composition_free(c);
    composition_set_design(1280, 1024, ".");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ComposeScreen1280x1024)->Unit(benchmark::kMillisecond);

}  // namespace
