// Drawing containers: the path each one takes, runs and their groups, the
// stencil rule of the effect passes, texture hand-over, the finishing states.
// Compiled into a test program of each renderer form: both draw alike.
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "engine/render_device.h"
#include "tests/engine/containers/container_fixture.h"

#include <memory>

namespace {

class DrawContainer : public ContainerFixture {
protected:
    Object3D quad;

    void SetUp() override
    {
        ContainerFixture::SetUp();
        screen_quad(quad);
    }

    std::vector<std::string> draw_traced(VertexBufferContainer& c)
    {
        r->current_container = &c;
        trace_from_here();
        last_result = r->draw_current_container();
        d3d9_trace_enable(false);
        r->current_container = nullptr;
        return d3d9_trace_calls();
    }

    int last_result = 0;
};

bool finished(const std::vector<std::string>& calls)
{
    return !calls.empty() && calls.back() == "SetTextureStageState(1, 6, 1)";
}

int count_prefix(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : calls)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST_F(DrawContainer, PathChoiceFollowsRunsEffectShadowTwoTexturesEnvironmentMap)
{
    // The built-in effects each path makes on first use tell which path ran.
    enum Made { NONE, TWO_TEXTURE, SHADOW, ENV_MAP };
    const struct {
        const char* name;
        int32_t fill_flags;
        int32_t extra_flags;
        bool runs;
        int draws;
        bool finish;
        Made made;
    } CASES[] = {
        {"plain", 0x8D, 0, false, 1, true, NONE},
        {"effect flag without effect", 0xC7, CONTAINER_HAS_EFFECT | CONTAINER_SHADOW_VOLUME, false, 0, true, NONE},
        {"shadow before two textures", 0xC7, CONTAINER_SHADOW_VOLUME, false, 0, false, SHADOW},
        {"two textures before env map", 0xC7, CONTAINER_ENV_MAP, false, 1, true, TWO_TEXTURE},
        {"env map", 0x8D, CONTAINER_ENV_MAP, false, 1, true, ENV_MAP},
        {"runs before the effect flag", 0x8D, CONTAINER_HAS_EFFECT | CONTAINER_SHADOW_VOLUME, true, 0, true, NONE},
        {"runs before shadow", 0x8D, CONTAINER_SHADOW_VOLUME, true, 1, true, NONE},
    };
    for (const auto& k : CASES) {
        r->release_effects();
        VertexBufferContainer c;
        c.fill_from_object(quad, k.fill_flags);
        c.flags |= k.extra_flags;
        if (k.runs) {
            DrawRun* run = c.runs.append();
            run->end_index = 6;
            c.has_runs = 1;
        }
        const std::vector<std::string> calls = draw_traced(c);
        EXPECT_EQ(last_result, 0) << k.name;
        EXPECT_EQ(count_prefix(calls, "DrawIndexedPrimitive("), k.draws) << k.name;
        EXPECT_EQ(finished(calls), k.finish) << k.name;
        EXPECT_EQ(r->effects[EFFECT_TWO_TEXTURE_FIRST] != nullptr, k.made == TWO_TEXTURE) << k.name;
        EXPECT_EQ(r->effects[EFFECT_SHADOW_FIRST] != nullptr, k.made == SHADOW) << k.name;
        EXPECT_EQ(r->env_maps_made != 0, k.made == ENV_MAP) << k.name;
    }
}

TEST_F(DrawContainer, RunGroupsByOptionWithTheirBlending)
{
    Object3D o;
    fill_object(o, {v3(-1, -1, 0.5f), v3(1, -1, 0.5f), v3(1, 1, 0.5f), v3(-1, 1, 0.5f)},
                {{0, 1, 2, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}});
    o.faces[0].group = 1;
    o.faces[1].group = 0;
    o.faces[2].group = 2;
    std::unique_ptr<VertexBufferContainer> c(r->build_container(o, 0x85));
    ASSERT_EQ(c->runs.count, 3);
    // A run whose vertex range is unknown covers the whole buffer.
    c->runs.first->vertex_limit = -1;
    const std::string group0 = "DrawIndexedPrimitive(4, 0, 0, 4, 0, 1)";
    const std::string group1 = "DrawIndexedPrimitive(4, 0, 0, 3, 3, 1)";
    const struct {
        int md;
        std::vector<std::string> expected;
    } CASES[] = {
        {0, {"SetRenderState(27, 0)", group0}},
        {1, {"SetRenderState(27, 0)", group0, "SetRenderState(27, 1)", "SetRenderState(19, 5)",
             "SetRenderState(20, 6)", group1}},
        {2, {"SetRenderState(27, 1)", "SetRenderState(19, 5)", "SetRenderState(20, 6)", group1}},
    };
    for (const auto& k : CASES) {
        r->options.set("Md", k.md);
        draw_traced(*c);
        EXPECT_EQ(trace_lines({"DrawIndexedPrimitive(", "SetRenderState(27,", "SetRenderState(19,",
                               "SetRenderState(20,"}),
                  k.expected)
            << "Md " << k.md;
    }
}

TEST_F(DrawContainer, StencilPassOnTheLastEffectPassUnlessSwitchedOff)
{
    VertexBufferContainer c;
    c.fill_from_object(quad, 0xC7);
    ASSERT_EQ(r->options.get("Stencil : Replace at End"), OPTION_MISSING);
    for (const char* technique : {"T0", "T1"}) {
        draw_traced(c);
        ASSERT_NE(r->effects[EFFECT_TWO_TEXTURE_FIRST], nullptr);
        r->effects[EFFECT_TWO_TEXTURE_FIRST]->SetTechnique(technique);
        const std::vector<std::string> calls = draw_traced(c);
        std::vector<std::string> stencil = trace_lines({"SetRenderState(55,"});
        const std::vector<std::string> expected =
            technique[1] == '0' ? std::vector<std::string>{"SetRenderState(55, 3)"}
                                : std::vector<std::string>{"SetRenderState(55, 1)", "SetRenderState(55, 3)"};
        EXPECT_EQ(stencil, expected) << technique;
    }
    r->set_state(30, 0);
    draw_traced(c);
    EXPECT_EQ(trace_count("SetRenderState(55,"), 0);
    EXPECT_EQ(trace_count("DrawIndexedPrimitive("), 2);
}

TEST_F(DrawContainer, TwoTexturesHandedOverAndReleasedWithSwappedSetsForFormat6)
{
    solid_texture(1, 255, 255, 255);
    solid_texture(2, 255, 255, 255);
    r->bind_texture(1);
    r->bind_texture_stage1(2);
    RenderTexture* textures[2] = {r->main_textures->get(1)->texture(), r->main_textures->get(2)->texture()};
    // The effects keep the textures they were last given; a draw keeps no more.
    VertexBufferContainer first;
    first.fill_from_object(quad, 0xC7);
    draw_traced(first);
    ULONG counts[2];
    for (int i = 0; i < 2; ++i) {
        textures[i]->AddRef();
        counts[i] = textures[i]->Release();
    }
    const struct {
        int32_t flags;
        int coord0;
    } CASES[] = {{0xC7, 0}, {0xC7 | CONTAINER_UV2_ALT, 1}};
    for (const auto& k : CASES) {
        VertexBufferContainer c;
        c.fill_from_object(quad, k.flags);
        draw_traced(c);
        const int draw = trace_find("DrawIndexedPrimitive(");
        ASSERT_GE(draw, 0);
        EXPECT_LT(trace_find(("SetTextureStageState(0, 11, " + std::to_string(k.coord0) + ")").c_str()), draw);
        EXPECT_LT(trace_find(("SetTextureStageState(1, 11, " + std::to_string(1 - k.coord0) + ")").c_str()), draw);
        for (int i = 0; i < 2; ++i) {
            textures[i]->AddRef();
            EXPECT_EQ(textures[i]->Release(), counts[i]) << "texture " << i;
        }
        // Whatever the path, stage 1 ends disabled with the default sets.
        const std::vector<std::string> tail(d3d9_trace_calls().end() - 8, d3d9_trace_calls().end());
        EXPECT_EQ(tail, (std::vector<std::string>{"SetTextureStageState(0, 11, 0)", "SetTextureStageState(1, 11, 1)",
                                                  "SetTextureStageState(1, 1, 1)", "SetTextureStageState(1, 2, 2)",
                                                  "SetTextureStageState(1, 3, 1)", "SetTextureStageState(1, 4, 1)",
                                                  "SetTextureStageState(1, 5, 2)", "SetTextureStageState(1, 6, 1)"}));
    }
}

TEST_F(DrawContainer, NothingIsDrawnOnASecondaryTargetThatCouldNotBeMade)
{
    VertexBufferContainer c;
    c.fill_from_object(quad, 0x8D);
    r->targets_enabled = 0;
    r->current_target = 38;
    const std::vector<std::string> calls = draw_traced(c);
    EXPECT_EQ(count_prefix(calls, "DrawIndexedPrimitive("), 0);
    EXPECT_FALSE(finished(calls));
    r->current_target = TARGET_BACK_BUFFER;
    r->current_container = nullptr;
    EXPECT_EQ(r->draw_current_container(), 0);
}

} // namespace
