// The Direct3D 8 form of the renderer's differing device steps: each step
// against the Direct3D 8 calls it makes on the facade.
#include <functional>
#include <string>
#include <utility>

#include "engine/render_steps.h"
#include "tests/platform/d3d8/d3d8_fixture.h"

// Runs the render_ helpers on a fixture device and compares the recorded Direct3D 8 trace with the
// exact list of calls expected, so an extra, missing or reordered call fails. Shared resources are
// made before tracing starts, and each table row then runs against a cleared trace. Two further
// tests check plain arithmetic helpers, and the last drives an effect by technique name and reads
// the outcome from the Direct3D 9 device underneath. The assertion here stops the build if the
// helpers are compiled for another device type.
static_assert(std::is_same_v<RenderDevice, IDirect3DDevice8>, "the Direct3D 8 form");
// The builders' colour rule: 0x02 carries colours with their alpha, and no
// flag carries them without.
static_assert(CONTAINER_COLOUR_WITH_ALPHA == 0x02);
static_assert(CONTAINER_COLOUR_WITHOUT_ALPHA == 0);

namespace {

using RenderSteps8 = Device8Fixture;

TEST_F(RenderSteps8, EachStepMakesItsDirect3D8Calls)
{
    RenderVertexBuffer* vertices = nullptr;
    RenderIndexBuffer* indices = nullptr;
    RenderSurface* colour = nullptr;
    RenderSurface* depth = nullptr;
    // Format 0x142 is position, diffuse colour and one texture set, 12 + 4 + 8 = 24 bytes, so 96
    // bytes hold four vertices.
    ASSERT_EQ(render_create_vertex_buffer(device, 96, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vertices), D3D_OK);
    ASSERT_EQ(render_create_index_buffer(device, 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices),
              D3D_OK);
    // The getter hands back a counted reference, so this surface needs its own Release at the end.
    ASSERT_EQ(render_get_render_target(device, &colour), D3D_OK);
    ASSERT_EQ(render_create_depth_surface(device, WIDTH, HEIGHT, D3DFMT_D24S8, &depth), D3D_OK);

    // One row: a step and the full trace it must leave. An empty list means that no call may reach
    // the device.
    struct Case {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> calls;
    };
    // The steps capture by reference, so the buffers and surfaces must live until the loop below
    // has ended. Expected numbers are the Direct3D 8 values: D3DSAMP_ADDRESSU is 1 in Direct3D 9
    // but appears as stage state 13, and format 0x144 prints as decimal 324.
    const Case cases[] = {
        {"address mode as a stage state",
         [&] { render_set_sampler(device, 1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP); },
         {"SetTextureStageState(1, 13, 3)"}},
        {"filter as a stage state", [&] { render_set_sampler(device, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR); },
         {"SetTextureStageState(0, 16, 2)"}},
        {"mip filter as a stage state", [&] { render_set_sampler(device, 0, D3DSAMP_MIPFILTER, D3DTEXF_NONE); },
         {"SetTextureStageState(0, 18, 0)"}},
        {"a sampler state Direct3D 8 lacks", [&] { render_set_sampler(device, 0, D3DSAMP_ADDRESSW, 1); }, {}},
        {"vertex format by SetVertexShader", [&] { render_select_fvf(device, 0x144); }, {"SetVertexShader(324)"}},
        {"stream without offset", [&] { render_bind_stream(device, 1, vertices, 32); },
         {"SetStreamSource(1, obj, 32)"}},
        {"indices with base vertex 0", [&] { render_bind_indices(device, indices); }, {"SetIndices(obj, 0)"}},
        {"five-argument indexed draw", [&] { render_draw_indexed(device, 0, 4, 0, 2); },
         {"DrawIndexedPrimitive(4, 0, 4, 0, 2)"}},
        {"colour and depth in one call", [&] { render_set_surfaces(device, colour, depth); },
         {"SetRenderTarget(obj, obj)"}},
        {"exact lock",
         [&] {
             void* data = nullptr;
             // 72 bytes are three of the four 24-byte vertices; the size must arrive unchanged
             // rather than grow to the whole buffer.
             render_lock(vertices, 0, 72, &data, 0);
             vertices->Unlock();
         },
         {"Lock(0, 72, 0)", "Unlock()"}},
        {"back buffer without swap chain",
         [&] {
             RenderSurface* back = nullptr;
             render_get_back_buffer(device, &back);
             // The step drops the reference it was given, and that Release is traced as well,
             // hence the second expected line.
             back->Release();
         },
         {"GetBackBuffer(0, 0)", "Release(surface)"}},
        {"texture without shared handle",
         [&] {
             RenderTexture* texture = nullptr;
             render_create_texture(device, 16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture);
             texture->Release();
         },
         {"CreateTexture(16, 16, 1, 0, 22, 1)", "Release(texture)"}},
    };
    for (const Case& c : cases) {
        // Clearing first keeps the previous row's calls out of this comparison.
        d3d8_trace_clear();
        d3d8_trace_enable(true);
        c.step();
        d3d8_trace_enable(false);
        EXPECT_EQ(d3d8_trace_calls(), c.calls) << c.what;
    }
    depth->Release();
    colour->Release();
    indices->Release();
    vertices->Release();
}

TEST(RenderSteps8Indices, AreSixteenBitWithAndWithoutHardwareVertexProcessing)
{
    EXPECT_EQ(render_index_bytes(true), 2);
    EXPECT_EQ(render_index_bytes(false), 2);
}

// The built-in textures' rows start at the locked pitch rounded down to
// an even number of bytes.
TEST(RenderSteps8RowPitch, IsTheLockedPitchRoundedDownToEven)
{
    // An odd pitch loses its last byte, 33 giving 32, and 1 falls to 0.
    for (auto [locked, rows] : {std::pair{32, 32}, std::pair{33, 32}, std::pair{1, 0}, std::pair{64, 64}})
        EXPECT_EQ(render_texture_row_pitch(locked), rows) << locked;
}

TEST_F(RenderSteps8, EffectsByTechniqueNameAndDwordParameters)
{
    // T0 takes its blend state from the parameter, while T1 assigns nothing, so both can validate.
    const char text[] = "DWORD transparent;\n"
                        "technique T0 { pass P0 { AlphaBlendEnable = <transparent>; } }\n"
                        "technique T1 { pass P0 { } }\n";
    RenderEffect* effect = nullptr;
    // The length leaves out the literal's terminating zero.
    ASSERT_EQ(render_create_effect(device, text, sizeof text - 1, &effect, nullptr), D3D_OK);
    // A null name starts the search at the first technique, a name continues after it, and null
    // comes back once the last is passed.
    EXPECT_STREQ(render_next_valid_technique(effect, nullptr), "T0");
    EXPECT_STREQ(render_next_valid_technique(effect, "T0"), "T1");
    EXPECT_EQ(render_next_valid_technique(effect, "T1"), nullptr);
    effect->SetTechnique("T0");
    // The parameter must be set before Pass, which writes the pass's states to the device.
    render_set_effect_dword(effect, "transparent", TRUE);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->Pass(0);
    DWORD blending = 0;
    // Read before End, since an effect begun with flags 0 puts the saved device states back there.
    device9()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    effect->End();
    EXPECT_EQ(blending, static_cast<DWORD>(TRUE));
    effect->Release();

    ID3DXBuffer* errors = nullptr;
    RenderEffect* refused = nullptr;
    const char broken[] = "technique T0 { pass P0 { NoSuchState = 1; } }";
    // An unknown state name must fail creation, leave the effect pointer null and hand over an
    // error buffer that the caller releases.
    EXPECT_NE(render_create_effect(device, broken, sizeof broken - 1, &refused, &errors), D3D_OK);
    EXPECT_EQ(refused, nullptr);
    ASSERT_NE(errors, nullptr);
    errors->Release();
}

} // namespace
