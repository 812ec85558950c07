// The built-in effects: each one made, validated and drawn with; the
// two-texture blends and a shadow volume checked in pixels.
#include "engine/builtin_effects.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9/d3dx9.h"
#include "tests/engine/containers/container_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using BuiltinEffects = ContainerFixture;

// Selects the technique, opens the effect and reads the pass count that Begin writes, then closes
// it without drawing. Any failure gives 0, which matches no expected count in the table below. The
// effect is left on the technique that was asked for.
UINT passes_of(ID3DXEffect* effect, const char* technique)
{
    if (FAILED(effect->SetTechnique(technique)))
        return 0;
    UINT passes = 0;
    if (FAILED(effect->Begin(&passes, 0)))
        return 0;
    effect->End();
    return passes;
}

TEST_F(BuiltinEffects, EveryEffectIsMadeWithItsTechniquesAndPasses)
{
    // The length of each list is checked as well as its values: the horizon row has eight entries,
    // so T0 to T7 must validate and T8 must not exist.
    const struct {
        int index;
        std::vector<UINT> passes;  // per technique T0, T1, ...
    } CASES[] = {
        {EFFECT_ENV_MAP_A, {1, 2}}, {EFFECT_ENV_MAP_B, {1, 2}},
        {2, {1, 2}}, {3, {1, 2}}, {4, {1, 2}}, {5, {1, 2}},
        {EFFECT_BUMP, {1, 2, 1, 2, 1, 1}}, {EFFECT_LIT_BUMP, {1, 2, 1, 2, 1}},
        {EFFECT_HORIZON, {2, 2, 1, 1, 2, 1, 2, 1}},
        {9, {1, 2}}, {10, {1, 2}}, {11, {1, 2}}, {12, {1, 2}}, {13, {1, 2}}, {14, {1, 2}},
        {15, {2}}, {16, {2}}, {17, {2}}, {18, {2}},
    };
    for (const auto& k : CASES) {
        ASSERT_EQ(create_builtin_effect(*r, k.index), D3D_OK) << k.index;
        ID3DXEffect* effect = r->effects[k.index];
        ASSERT_NE(effect, nullptr);
        // A null start asks for the first valid technique of the effect. The handle is then
        // compared as text, which relies on it being the technique's name.
        D3DXHANDLE first = nullptr;
        EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &first), D3D_OK) << k.index;
        EXPECT_STREQ(first, "T0") << k.index;
        for (size_t t = 0; t < k.passes.size(); ++t) {
            const std::string name = 'T' + std::to_string(t);
            EXPECT_EQ(effect->ValidateTechnique(name.c_str()), D3D_OK) << k.index << " " << name;
            EXPECT_EQ(passes_of(effect, name.c_str()), k.passes[t]) << k.index << " " << name;
        }
        const std::string missing = 'T' + std::to_string(k.passes.size());
        EXPECT_EQ(effect->GetTechniqueByName(missing.c_str()), nullptr) << k.index;
    }
}

// Expected colour channel of the two-texture blends, 0..1.
float blend(int effect, bool two_pass, float a, float d, float b)
{
    // Stands for the clamping to 0..1 that the device does after a sum.
    auto sat = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    switch (effect) {
    case 0:
        return a * d * b;
    case 1:
        // The one-pass form takes a half off the sum. For red, 136 * 127 / 255 is about 68; adding
        // 136 gives 204 in two passes, and in one pass 76 remains.
        return two_pass ? sat(a * d + b) : sat(a * d + b - 0.5f);
    // The sum must be clamped before it is multiplied. Green in one pass is 255 + 127, held at
    // 255, times 68 / 255, which is 68; without the inner clamp it would come out near 102.
    case 2:
        // The two-pass form modulates in its first pass.
        return two_pass ? a * d * b : sat(a + d) * b;
    default:
        return sat(sat(a + d) + b);
    }
}

TEST_F(BuiltinEffects, TwoTextureBlendsInOneAndTwoPasses)
{
    // Channels that 16-bit textures keep exactly; the vertex grey is 0x7F.
    const float a[3] = {0x88 / 255.0f, 0xFF / 255.0f, 0x44 / 255.0f};
    const float b[3] = {0x88 / 255.0f, 0x44 / 255.0f, 0x22 / 255.0f};
    const float d = 0x7F / 255.0f;
    // These bytes are the same as in the arrays a and b, from which the expected colour is worked
    // out, so the two must change together.
    solid_texture(1, 0x88, 0xFF, 0x44);
    solid_texture(2, 0x88, 0x44, 0x22);
    Object3D quad;
    screen_quad(quad, -1, 1, {0.5f, 0.5f, 0.5f, 1});
    VertexBufferContainer c;
    c.fill_from_object(quad, 0xC7);
    // The row number is also the offset from EFFECT_TWO_TEXTURE_FIRST and the case in blend(), so
    // all three must keep the same order.
    const int OPS[4][2] = {{D3DTOP_MODULATE, D3DTOP_MODULATE}, {D3DTOP_MODULATE, D3DTOP_ADD},
                           {D3DTOP_ADD, D3DTOP_MODULATE}, {D3DTOP_ADD, D3DTOP_ADD}};
    for (int e = 0; e < 4; ++e)
        for (bool two_pass : {false, true}) {
            r->stage0_op = OPS[e][0];
            r->stage1_op = OPS[e][1];
            r->bind_texture(1);
            r->bind_texture_stage1(2);
            // The slot may still be empty here, as the draw below can be what makes the effect. In
            // that case the technique is chosen after the draw.
            if (ID3DXEffect* effect = r->effects[EFFECT_TWO_TEXTURE_FIRST + e])
                effect->SetTechnique(two_pass ? "T1" : "T0");
            clear();
            r->current_container = &c;
            ASSERT_EQ(r->draw_current_container(), 0);
            if (two_pass && r->effects[EFFECT_TWO_TEXTURE_FIRST + e]->SetTechnique("T1") == D3D_OK) {
                // The effect was just made on its first technique: draw again with the second.
                clear();
                // A draw switches stage 1 off, as the check at the end of the test shows, so both
                // textures are bound again before the second one.
                r->bind_texture(1);
                r->bind_texture_stage1(2);
                ASSERT_EQ(r->draw_current_container(), 0);
            }
            r->current_container = nullptr;
            // Packed as 0xRRGGBB: the shifts are 16, 8 and 0 for channels 0, 1 and 2. Effect 0
            // gives 36, 34 and 5, that is 0x242205.
            uint32_t expected = 0;
            for (int ch = 0; ch < 3; ++ch)
                expected |= static_cast<uint32_t>(std::lround(blend(e, two_pass, a[ch], d, b[ch]) * 255.0f))
                            << (16 - 8 * ch);
            const uint32_t got = pixel(SCREEN_W / 2, SCREEN_H / 2);
            EXPECT_TRUE(near(got, expected, 4)) << "effect " << e << (two_pass ? " T1 " : " T0 ") << std::hex
                                                << got << " expected " << expected;
        }
    // After any draw, stage 1 is off again.
    DWORD op = 0;
    r->device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
}

// A format-7 or format-9 container with two runs (groups 0 and 1).
std::unique_ptr<VertexBufferContainer> runs_container(Renderer& r, int32_t flags)
{
    Object3D o;
    screen_quad(o);
    // The quad is two triangles. Moving the second one to another group splits the container into
    // two runs, which the draw counts below rely on.
    o.faces[1].group = 1;
    return std::unique_ptr<VertexBufferContainer>(r.build_container(o, flags));
}

// One draw to be checked. The container is only borrowed, and the options are those to change
// before the draw; nothing puts them back, so a row inherits what earlier rows have set.
struct PathCase {
    const char* name;
    VertexBufferContainer* c;
    std::vector<std::pair<const char*, int>> options;
    // Expected number of DrawIndexedPrimitive calls, which grows with both the runs and the passes
    // of the technique.
    int draws;
};

class EffectPaths : public ContainerFixture {
protected:
    // Takes the rows in order: options first, then the choice of techniques that depends on them,
    // then one traced draw whose calls are counted.
    void check(const std::vector<PathCase>& cases)
    {
        for (const PathCase& k : cases) {
            for (const auto& [name, value] : k.options)
                r->options.set(name, value);
            // Both choices are cleared so that a row cannot pass on an effect left over from the
            // row before.
            r->current_bump_effect = nullptr;
            r->current_horizon_effect = nullptr;
            r->select_techniques();
            r->current_container = k.c;
            // The trace starts after the techniques are selected, so it holds the calls of the
            // draw alone.
            trace_from_here();
            EXPECT_EQ(r->draw_current_container(), 0) << k.name;
            d3d9_trace_enable(false);
            EXPECT_EQ(trace_count("DrawIndexedPrimitive("), k.draws) << k.name;
        }
        r->current_container = nullptr;
    }
};

TEST_F(EffectPaths, BumpAndHorizonRunsDrawWithTheirEffects)
{
    solid_texture(1, 200, 200, 200);
    auto bump = runs_container(*r, CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_UV3);
    auto horizon = runs_container(*r, CONTAINER_POSITION | CONTAINER_NORMALS | CONTAINER_UV3 | CONTAINER_UV4);
    // The formats are asserted first because the counts below mean something only if the flags led
    // to the bump and horizon paths.
    ASSERT_EQ(bump->format, 7);
    ASSERT_EQ(horizon->format, 9);
    // With two runs, a one-pass technique gives 2 draws and a two-pass one gives 4. RT stays at 19
    // after the third row, which is why the fourth sets it to 20 again.
    check({
        {"bump", bump.get(), {{"Ba", 0}}, 2},
        {"lit bump", bump.get(), {{"Ba", 1}}, 2},
        {"bump on the stencil target", bump.get(), {{"RT", 19}}, 2},
        {"horizon T0", horizon.get(), {{"Be", 1}, {"RT", 20}}, 4},
        {"horizon T2", horizon.get(), {{"Be", 3}, {"Bf", 0}}, 2},
        {"horizon on the stencil target", horizon.get(), {{"RT", 19}}, 2},
    });
}

TEST_F(EffectPaths, EnvironmentMapAndShadowVolumesDrawWithTheirEffects)
{
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer env;
    env.fill_from_object(quad, 0x8D | CONTAINER_ENV_MAP);
    VertexBufferContainer shadow;
    shadow.fill_from_object(quad, 0x8D | CONTAINER_SHADOW_VOLUME);
    shadow.shadow_light = 2;
    shadow.extrusion_length = 0.25f;
    VertexBufferContainer companion;
    companion.fill_from_object(quad, 0x8D);
    VertexBufferContainer tween;
    tween.fill_from_object(quad, 0x8D | CONTAINER_SHADOW_VOLUME | CONTAINER_EXTRA_STREAMS);
    tween.shadow_light = 2;
    // Fills light 2, the one that both shadow volumes name in shadow_light.
    r->set_point_light(2, 0, 0, -1, 1, 1, 1, 0, 100);
    shadow.companion = &companion;
    // S4 at 1 doubles the draws of S4 at 0: from 1 to 2 for the tween, and from 2 to 4 with a
    // companion. At 2 the companion is left out although it is still linked.
    check({
        {"environment map", &env, {{"EM", 0}}, 1},
        {"lit environment map", &env, {{"EM", 1}}, 1},
        {"capped with companion", &shadow, {{"S4", 0}}, 2},
        {"capped alone", &shadow, {{"S4", 2}}, 1},
        {"uncapped with companion", &shadow, {{"S4", 1}}, 4},
        {"capped tween", &tween, {{"S4", 0}}, 1},
        {"uncapped tween", &tween, {{"S4", 1}}, 2},
    });
    // The companion is declared after the shadow container and so is destroyed before it;
    // unlinking it leaves no pointer to a dead object.
    shadow.companion = nullptr;
    // Without a light there is no volume to draw.
    shadow.shadow_light = -1;
    check({{"no light", &shadow, {{"S4", 2}}, 0}});
}

// The named horizon technique is set and then replaced by the first one after
// it that validates; the last technique has none after it and stays set.
TEST_F(BuiltinEffects, HorizonTechniqueIsTheFirstValidOneAfterTheNamedOne)
{
    ASSERT_EQ(create_builtin_effect(*r, EFFECT_HORIZON), D3D_OK);
    ID3DXEffect* horizon = r->effects[EFFECT_HORIZON];
    const struct {
        int be, bf, rt;
        UINT passes;  // T0 2, T1 2, T2 1, T3 1, T4 2, T5 1, T6 2, T7 1
        bool chosen;
    } CASES[] = {
        {0, 0, 20, 2, true},   // none named: T0
        {1, 0, 20, 2, true},   // T0 named: T1
        {2, 0, 20, 1, true},   // T1 named: T2
        {3, 0, 20, 1, true},   // T2 named: T3
        {3, 1, 20, 1, true},   // T4 named: T5
        {0, 0, 19, 1, false},  // T7 named: nothing after it
    };
    for (const auto& k : CASES) {
        r->options.set("Be", k.be);
        r->options.set("Bf", k.bf);
        r->options.set("RT", k.rt);
        // Starts from null so that the last row can show that no effect was chosen: the pointer
        // must still be null after the call.
        r->current_horizon_effect = nullptr;
        EXPECT_EQ(r->select_techniques(), 0) << k.be << " " << k.bf << " " << k.rt;
        EXPECT_EQ(r->current_horizon_effect, k.chosen ? horizon : nullptr) << k.be << " " << k.rt;
        UINT passes = 0;
        // Begin runs on whichever technique select_techniques() left set, so its pass count shows
        // the choice. With Be 3 and Bf 1 the named T4 has two passes, and a count of 1 shows the
        // move on to T5.
        ASSERT_EQ(horizon->Begin(&passes, 0), D3D_OK);
        horizon->End();
        EXPECT_EQ(passes, k.passes) << k.be << " " << k.bf << " " << k.rt;
    }
}

} // namespace
