// The state switch against the device's call trace.
#include "tests/engine/renderer/device_fixture.h"

namespace {

// The state writes of the trace, materials shortened to their name.
std::vector<std::string> state_writes()
{
    std::vector<std::string> out = trace_lines({"SetRenderState(", "SetTextureStageState(", "SetSamplerState(",
                                                "SetTexture(", "SetMaterial("});
    for (std::string& line : out)
        if (line.rfind("SetMaterial(", 0) == 0)
            line = "SetMaterial";
    return out;
}

struct StateRow {
    unsigned category;
    int code;
    uint8_t stencil;
    std::vector<std::string> writes;
};

using RendererStateSwitch = DeviceFixture;

TEST_F(RendererStateSwitch, CategoryTable)
{
    make_device();
    const std::string ALL = "4294967295";
    const StateRow rows[] = {
        {1, 0, 0, {"SetRenderState(7, 0)", "SetRenderState(14, 0)"}},
        {1, 264, 0, {"SetRenderState(7, 1)", "SetRenderState(14, 1)"}},
        {1, 17, 0, {"SetRenderState(14, 0)"}},
        {1, 263, 0, {}},
        {1, 256, 0, {"SetRenderState(23, 2)"}},
        {1, 266, 0, {"SetRenderState(23, 4)"}},
        {2, 1, 0, {}},
        {4, 0, 0, {"SetRenderState(22, 1)"}},
        {4, 5, 0, {"SetRenderState(22, 3)"}},
        {5, 0, 0, {"SetTexture(0, null)", "SetTexture(1, null)", "SetTextureStageState(0, 1, 4)",
                   "SetTextureStageState(0, 4, 4)"}},
        {5, 81, 0, {"SetTextureStageState(0, 2, 2)", "SetTextureStageState(0, 5, 2)", "SetTextureStageState(0, 3, 0)",
                    "SetTextureStageState(0, 6, 0)", "SetTextureStageState(0, 1, 7)"}},
        {5, 82, 0, {"SetRenderState(128, 3)", "SetRenderState(129, 3)"}},
        {6, 58, 0, {"SetRenderState(27, 1)", "SetRenderState(19, 6)", "SetRenderState(20, 5)"}},
        {6, 49, 0, {"SetRenderState(27, 1)", "SetRenderState(19, 9)", "SetRenderState(20, 1)"}},
        {9, 20, 0, {"SetRenderState(19, 2)", "SetRenderState(20, 1)", "SetRenderState(7, 1)", "SetRenderState(14, 1)",
                    "SetRenderState(52, 0)", "SetRenderState(9, 2)"}},
        {9, 19, 0, {}},
        {9, 21, 0, {}},
        {9, 34, 0, {}},
        {9, 57, 0, {}},
        {9, 57, 1, {"SetRenderState(7, 1)", "SetRenderState(14, 1)", "SetRenderState(52, 1)", "SetRenderState(54, 1)",
                    "SetRenderState(53, 1)", "SetRenderState(9, 2)"}},
        {9, 35, 0, {"SetRenderState(27, 1)", "SetRenderState(19, 1)", "SetRenderState(20, 2)", "SetRenderState(14, 1)"}},
        {10, 1, 0, {"SetRenderState(137, 1)", "SetMaterial", "SetRenderState(29, 1)"}},
        {10, 0, 0, {"SetRenderState(137, 0)", "SetRenderState(29, 0)"}},
        {11, 2, 0, {"SetRenderState(195, 0)", "SetRenderState(175, 3212836864)"}},
        {12, 2000, 0, {}},
        {12, 2000, 1, {"SetRenderState(57, 1000)", "SetRenderState(58, " + ALL + ")", "SetRenderState(59, " + ALL + ")",
                       "SetRenderState(55, 3)", "SetRenderState(53, 1)"}},
        {12, 2001, 1, {"SetRenderState(57, 1)", "SetRenderState(56, 3)", "SetRenderState(55, 3)",
                       "SetRenderState(53, 1)"}},
        {12, 74, 1, {"SetRenderState(57, 0)", "SetRenderState(56, 6)", "SetRenderState(58, " + ALL + ")",
                     "SetRenderState(59, " + ALL + ")", "SetRenderState(55, 2)", "SetRenderState(53, 7)",
                     "SetRenderState(54, 7)"}},
        {12, 22, 1, {"SetRenderState(57, 1)", "SetRenderState(58, " + ALL + ")", "SetRenderState(59, " + ALL + ")",
                     "SetRenderState(55, 7)", "SetRenderState(53, 1)"}},
        {12, 99, 1, {}},
        {9, 34, 1, {"SetRenderState(27, 1)", "SetRenderState(19, 1)", "SetRenderState(20, 2)", "SetRenderState(56, 8)",
                    "SetRenderState(54, 3)", "SetRenderState(53, 1)", "SetRenderState(7, 1)", "SetRenderState(14, 0)",
                    "SetRenderState(52, 1)", "SetRenderState(9, 1)"}},
        // With "Z:f" now 1, depth-fail counting follows the pass operation.
        {12, 23, 1, {"SetRenderState(57, 1)", "SetRenderState(58, " + ALL + ")", "SetRenderState(59, " + ALL + ")",
                     "SetRenderState(55, 8)", "SetRenderState(53, 1)", "SetRenderState(54, 8)"}},
        {13, 1, 0, {"SetRenderState(26, 1)"}},
        {14, 1, 0, {"SetTextureStageState(1, 2, 2)", "SetTextureStageState(1, 3, 1)"}},
        {14, 81, 0, {"SetTextureStageState(1, 1, 7)"}},
        {15, 54, 0, {"SetRenderState(137, 1)", "SetMaterial", "SetRenderState(29, 1)"}},
        {15, 3, 0, {"SetRenderState(29, 0)"}},
        {21, 128, 0, {"SetRenderState(24, 128)"}},
        {21, 263, 0, {"SetRenderState(25, 1)"}},
        {21, 264, 0, {"SetRenderState(15, 1)"}},
        {29, 99, 0, {}},
        {31, 0, 0, {"SetRenderState(136, 0)"}},
        {32, 1, 0, {"SetRenderState(176, 1)"}},
        {34, 85, 0, {"SetSamplerState(1, 7, 0)", "SetSamplerState(1, 5, 2)", "SetSamplerState(1, 6, 2)"}},
        {34, 86, 0, {"SetSamplerState(0, 7, 0)", "SetSamplerState(0, 5, 0)", "SetSamplerState(0, 6, 0)"}},
        {37, 1, 0, {}},
    };
    for (const StateRow& row : rows) {
        r->stencil = row.stencil;
        trace_from_here();
        r->set_state(row.category, row.code);
        d3d9_trace_enable(false);
        EXPECT_EQ(state_writes(), row.writes) << "category " << row.category << " code " << row.code;
    }
    EXPECT_EQ(r->options.get("Z"), 266);
    EXPECT_EQ(r->options.get("C"), 1);
    EXPECT_EQ(r->options.get("Blend"), 2);   // 49 left it as 58 set it
    EXPECT_EQ(r->options.get("RT"), 34);
    EXPECT_EQ(r->options.get("Z:f"), 1);   // only the stencil device's 34 wrote it
    EXPECT_EQ(r->stage0_op, 7);
    EXPECT_EQ(r->stage1_op, 7);
    EXPECT_EQ(r->specular, 0);
}

TEST_F(RendererStateSwitch, TargetSequenceRestoresTheBackBuffer)
{
    r->set_state(8, 39);
    make_device();
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* depth = nullptr;
    r->device->GetRenderTarget(0, &back);
    r->device->GetDepthStencilSurface(&depth);
    D3DVIEWPORT9 viewport = {0, 0, 600, 400, 0.0f, 1.0f};
    r->device->SetViewport(&viewport);
    trace_from_here();
    r->set_state(9, 38);
    EXPECT_EQ(r->current_target, 38);
    EXPECT_EQ(r->target_width(), 128);
    r->set_state(9, 39);
    EXPECT_EQ(r->current_target, 39);
    EXPECT_EQ(r->target_width(), 256);
    r->set_state(9, 13);
    d3d9_trace_enable(false);
    EXPECT_EQ(r->current_target, 13);
    EXPECT_EQ(r->options.get("RT"), 13);
    EXPECT_EQ(trace_count("GetRenderTarget("), 1);          // saved once, at the first switch
    EXPECT_EQ(trace_count("GetDepthStencilSurface("), 1);
    EXPECT_EQ(trace_count("Release(surface)"), 2);          // and both released again
    EXPECT_EQ(r->saved_back_surface, nullptr);
    EXPECT_EQ(r->saved_depth_surface, nullptr);
    IDirect3DSurface9* now_back = nullptr;
    IDirect3DSurface9* now_depth = nullptr;
    r->device->GetRenderTarget(0, &now_back);
    r->device->GetDepthStencilSurface(&now_depth);
    EXPECT_EQ(now_back, back);
    EXPECT_EQ(now_depth, depth);
    D3DVIEWPORT9 now = {};
    r->device->GetViewport(&now);
    EXPECT_EQ(now.Width, 600u);
    EXPECT_EQ(now.Height, 400u);
    EXPECT_EQ(r->back_viewport.Width, 600u);
    for (IDirect3DSurface9* s : {back, depth, now_back, now_depth})
        s->Release();
}

// A target that was never made: its code becomes current (so container draws
// draw nothing) while the device keeps the surfaces in force; the back buffer
// comes back as it was.
TEST_F(RendererStateSwitch, MissingTargetsBecomeCurrentWithoutTouchingTheSurfaces)
{
    make_device();   // no secondary targets
    trace_from_here();
    r->set_state(9, 38);
    EXPECT_EQ(r->current_target, 38);
    r->set_state(9, 14);
    d3d9_trace_enable(false);
    EXPECT_EQ(r->current_target, 14);
    EXPECT_EQ(trace_count("SetRenderTarget("), 0);
    EXPECT_EQ(trace_count("GetRenderTarget("), 1);
    EXPECT_EQ(r->options.get("RT"), 14);
    r->set_state(9, 13);
    EXPECT_EQ(r->current_target, 13);
    EXPECT_EQ(r->saved_back_surface, nullptr);
    IDirect3DSurface9* now_back = nullptr;
    r->device->GetRenderTarget(0, &now_back);
    EXPECT_EQ(now_back, r->back_surface);
    now_back->Release();

    r->free_video();
    r->set_state(8, 39);
    make_device();
    trace_from_here();
    r->set_state(9, 40);     // target 2 of two
    d3d9_trace_enable(false);
    EXPECT_EQ(r->current_target, 40);
    EXPECT_EQ(trace_count("SetRenderTarget("), 0);
    r->set_state(9, 13);
}

TEST_F(RendererStateSwitch, FlushingCategoriesDrawQueuedSpritesFirst)
{
    make_device();
    r->set_state(27, 1);
    const struct { unsigned category; int code; bool flushes; } cases[] = {
        {4, 0, true}, {5, 1, true}, {6, 0, true}, {9, 13, true}, {10, 0, true}, {21, 264, true},
        {14, 0, true}, {14, 1, false}, {7, 8, false}, {1, 1, false}, {34, 84, false}, {13, 0, false},
        {12, 24, false},   // no stencil bits: nothing at all
    };
    for (const auto& c : cases) {
        r->draw_quad_2d(0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 1);
        trace_from_here();
        r->set_state(c.category, c.code);
        d3d9_trace_enable(false);
        int draw = trace_find("DrawPrimitiveUP(");
        EXPECT_EQ(draw >= 0, c.flushes) << "category " << c.category << " code " << c.code;
        if (c.flushes) {
            EXPECT_EQ(draw, 1) << "category " << c.category;   // right after SetFVF, before any state
            EXPECT_EQ(r->batch_count, 0);
        } else {
            EXPECT_EQ(r->batch_count, 2);
        }
        r->batch_count = 0;
    }
    r->set_state(27, 0);
}

}  // namespace
