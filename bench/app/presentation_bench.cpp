// The front end's 3D scenes at 800 x 600 on the offscreen renderer: logo intro
// frames and 3D title frames against an empty frame, and the title's build
// against the two string builds of its text. Each timed frame ends with
// glFinish so that the drawing counts. Fixtures are written by the benchmark.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/logo_intro.h"
#include "app/title3d.h"
#include "app/game_main.h"
#include "engine/core/frame_timer.h"
#include "engine/mesh/object3d.h"
#include "game/front_end_values.h"
#include "media/text/text_generator.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_timer.h"
#include "tests/app/presentation_renderer_setup.h"
#include "tools/writers/png_writer.h"

namespace {

// Copied into the fixture folder as the title's font; where it isn't installed, the benchmarks are
// skipped.
const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void write_picture(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Filled with 255 so that alpha stays opaque: the loop below sets only the first three bytes
    // of each pixel.
    std::vector<uint8_t> pixels(64 * 64 * 4, 255);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    png_write_file(path.c_str(), 64, 64, pixels.data(), PngWriteOptions());
}

// The fixture folder as the working directory and the device, made once.
bool stage_ready()
{
    // A static local runs this once and keeps the answer, so a failed setup is not tried again by
    // the later benchmarks, which all skip.
    static const bool ready = [] {
        // The process id keeps runs going on at the same time out of each other's folder.
        const std::string folder =
            std::filesystem::temp_directory_path() / ("presentation-bench-" + std::to_string(getpid()));
        for (const char* name : {"data/gfx/logo/env.png", "data/gfx/logo/env1.png", "data/gfx/logo/env2.png",
                                 "data/gfx/logo/light.png", "data/gfx/logo/titlemap.png",
                                 "data/gfx/fontes/chrome.png", "data/gfx/fontes/logo.png"})
            write_picture(folder + "/" + name, 200, 120, 60);
        if (!std::filesystem::exists(FONT))
            return false;
        // Relies on the pictures written above having created data/gfx/fontes.
        std::filesystem::copy_file(FONT, folder + "/data/gfx/fontes/qev.fnt",
                                   std::filesystem::copy_options::overwrite_existing);
        // The title loads its textures and font by relative paths, so the folder must be current
        // before anything is built.
        if (win_chdir(folder.c_str()) != 0)
            return false;
        // From here the clock moves only by win_timer_advance, giving the animations the same time
        // step however long a frame really takes.
        win_timer_set_manual(true);
        std::snprintf(g_game_name, sizeof g_game_name, "%s", "3D Orvinax");
        std::snprintf(g_sub_title, sizeof g_sub_title, "%s", "Tessaline");
        return presentation_renderer_open(true) != nullptr;
    }();
    return ready;
}

// The baseline for the two scene benchmarks: the same clear, present and glFinish, with nothing
// drawn.
void empty_frame(benchmark::State& state)
{
    if (!stage_ready()) {
        state.SkipWithError("no device or font");
        return;
    }
    Renderer& r = g_renderer;
    for (auto _ : state) {
        if (r.begin_frame()) {
            r.clear();
            r.end_frame();
        }
        r.present();
        glFinish();
    }
    // A rate counter is divided by the measured time: 500 iterations in 2 seconds show as 250 fps.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because waiting for the renderer in glFinish need not show up as CPU time of
// this thread.
BENCHMARK(empty_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole intros one frame after another; a new intro starts when one ends.
void logo_intro_frames(benchmark::State& state)
{
    if (!stage_ready()) {
        state.SkipWithError("no device or font");
        return;
    }
    logo_intro_build();
    for (auto _ : state) {
        win_timer_advance(PRESENTATION_FRAME_NS);
        const bool ended = logo_intro_frame();
        glFinish();
        if (ended) {
            // The intro's last frame is already finished and counted here; only freeing and
            // rebuilding are kept out of the timing.
            state.PauseTiming();
            logo_intro_free();
            logo_intro_build();
            state.ResumeTiming();
        }
    }
    logo_intro_free();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(logo_intro_frames)->Unit(benchmark::kMillisecond)->UseRealTime();

void title_frame(benchmark::State& state)
{
    if (!stage_ready()) {
        state.SkipWithError("no device or font");
        return;
    }
    Renderer& r = g_renderer;
    title3d_build();
    // The title stands 2.5 units from the identity view that title3d_draw sets, well inside this
    // clip range.
    r.near_clip = 0.1f;
    r.far_clip = 100.0f;
    for (auto _ : state) {
        // The clock advances before the frame because title3d_draw moves its sway by the timer's
        // frame factor.
        win_timer_advance(PRESENTATION_FRAME_NS);
        if (r.begin_frame()) {
            r.clear();
            r.set_perspective();
            title3d_draw();
            r.end_frame();
        }
        r.present();
        glFinish();
    }
    title3d_free();
}
BENCHMARK(title_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the two strings built by a generator set up as the title's.
int string_builds(bool keep_counts)
{
    // Repeats the setup in title3d_mesh_build, font loading included. A parameter changed there
    // must be changed here as well, or the two no longer do the same work.
    TextGenerator generator;
    generator.init();
    generator.set_renderer(&g_renderer);
    for (int layer = 1; layer <= 4; ++layer)
        generator.configure(layer, 2, TITLE_CHROME_TEXTURE);
    generator.configure(0, 0, TITLE_NAME_TEXTURE);
    generator.set_param(9, 1);
    generator.set_param(7, 80);
    generator.set_param(6, 100);
    generator.set_param(10, 800);
    generator.load_font("data/gfx/fontes/qev.fnt");
    int vertices = 0;
    generator.build_string(g_game_name);
    // The count is read before clear(), while the generator still owns the mesh. Without
    // keep_counts the function returns 0 and only the building matters.
    if (keep_counts && generator.string_mesh)
        vertices += generator.string_mesh->vertex_count;
    generator.clear();
    // Layers 1 to 4 keep their chrome from above; only the letter faces change for the subtitle.
    generator.configure(0, 0, TITLE_SUBTITLE_TEXTURE);
    generator.build_string(g_sub_title);
    if (keep_counts && generator.string_mesh)
        vertices += generator.string_mesh->vertex_count;
    return vertices;
}

void title_string_builds(benchmark::State& state)
{
    if (!stage_ready()) {
        state.SkipWithError("no device or font");
        return;
    }
    // Passing on the result keeps the compiler from dropping the call as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(string_builds(false));
}
BENCHMARK(title_string_builds)->Unit(benchmark::kMillisecond);

void title_build(benchmark::State& state)
{
    if (!stage_ready()) {
        state.SkipWithError("no device or font");
        return;
    }
    // Both make the same mesh before anything is timed.
    Object3D* merged = title3d_mesh_build();
    // Read before the mesh is deleted, since the comparison below needs only the number.
    const int merged_vertices = merged ? merged->vertex_count : 0;
    if (merged) {
        merged->destroy();
        delete merged;
    }
    // Merging keeps every vertex of both strings, so the sums must agree: 3000 and 1200 need a
    // merged 4200. Zero means no text was built, and then the anchor isn't run.
    if (merged_vertices == 0 || merged_vertices != string_builds(true)) {
        state.SkipWithError("the title and its string builds differ");
        return;
    }
    for (auto _ : state) {
        // The timed part also covers creating the textures and the two containers, which the
        // anchor leaves out.
        title3d_build();
        state.PauseTiming();
        // Freed while the timer is paused; otherwise the next title3d_build would do it inside the
        // measured time.
        title3d_free();
        state.ResumeTiming();
    }
}
BENCHMARK(title_build)->Unit(benchmark::kMillisecond);

} // namespace
