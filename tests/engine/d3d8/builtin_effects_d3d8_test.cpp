// The built-in effects in the Direct3D 8 dialect: every text made on the
// facade with its parameters, techniques and passes, read from the parsed
// effect; declaration blocks in place of dcl lines; the technique choice on
// a device without pixel shader 1.4.
#include "engine/builtin_effects.h"
#include "engine/renderer.h"
#include "platform/d3dx9/effect_parse.h"
#include "tests/engine/containers/container_fixture.h"
#include "tests/engine/d3d8/d3d8_trace_count.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace {

using BuiltinEffectsD3D8 = ContainerFixture;

EffectDesc parsed(int slot)
{
    const char* text = builtin_effect_text(slot);
    EffectDesc desc;
    std::string error;
    EXPECT_TRUE(text && effect_parse(text, std::strlen(text), &desc, &error)) << slot << ": " << error;
    return desc;
}

using Names = std::set<std::string>;

Names plus(Names names, const Names& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

TEST_F(BuiltinEffectsD3D8, EveryTextHasItsParametersTechniquesAndPasses)
{
    const Names env = {"texMap", "texEnvMap", "matWorld", "matViewProj", "matLight", "vecLight", "posCamera"};
    const Names two = {"tex1", "tex2", "coord0", "coord1"};
    const Names bump = {"tex", "lightmap", "vectors", "bump", "transparent", "matWorld", "matViewProj"};
    const Names lit = plus(bump, {"vecLight1", "vecLight2", "vecLight3", "vecVar1", "vecVar2", "vecVar3"});
    const Names capped = {"matView", "matWorld", "matViewProj", "matProjNearPlane", "Light", "Len"};
    const Names near = plus(capped, {"ZNear"});
    const Names open = {"matWorld", "matViewProj", "Light", "Len"};
    using Techniques = std::vector<std::pair<std::string, size_t>>;
    const Techniques one_or_two = {{"T0", 1}, {"T1", 2}};
    const Techniques two_passes = {{"T0", 2}};
    const struct {
        int slot;
        Names params;
        Techniques techniques;
    } cases[] = {
        {EFFECT_ENV_MAP_A, env, one_or_two},
        {EFFECT_ENV_MAP_B, plus(env, {"vecLight2", "ambient"}), one_or_two},
        {2, two, one_or_two}, {3, two, one_or_two}, {4, two, one_or_two}, {5, two, one_or_two},
        {EFFECT_BUMP, bump, {{"T0", 1}, {"T1", 2}, {"T2", 1}, {"T3", 2}, {"T4", 1}, {"T5", 1}}},
        {EFFECT_LIT_BUMP, lit, {{"T0", 1}, {"T1", 2}, {"T2", 1}, {"T3", 2}, {"T4", 1}}},
        {EFFECT_HORIZON, plus(lit, {"displace", "horizon", "Eye"}),
         {{"T0", 2}, {"T1", 2}, {"T2", 1}, {"T3", 1}, {"T4", 2}, {"T5", 1}, {"T6", 2}, {"T7", 1}}},
        {9, near, two_passes}, {10, near, two_passes}, {11, capped, two_passes}, {12, capped, two_passes},
        {13, plus(near, {"Interpolant"}), {{"T1", 2}}}, {14, plus(near, {"Interpolant"}), two_passes},
        {15, open, two_passes}, {16, open, two_passes},
        {17, plus(open, {"Interpolant"}), two_passes}, {18, plus(open, {"Interpolant"}), two_passes},
    };
    for (const auto& k : cases) {
        const EffectDesc desc = parsed(k.slot);
        ASSERT_EQ(create_builtin_effect(*r, k.slot), D3D_OK) << k.slot;
        Names params;
        for (const EffectParamDecl& p : desc.params)
            params.insert(p.name);
        EXPECT_EQ(params, k.params) << k.slot;
        Techniques techniques;
        for (const EffectTechniqueDesc& t : desc.techniques) {
            techniques.emplace_back(t.name, t.passes.size());
            for (const EffectPassDesc& pass : t.passes)
                for (const EffectAssignment& a : pass.assignments)
                    EXPECT_STRCASENE(a.state->name, "TwoSidedStencilMode") << k.slot << " " << t.name;
        }
        EXPECT_EQ(techniques, k.techniques) << k.slot;
        // Each technique is found by name on the made effect.
        for (const auto& [name, passes] : k.techniques) {
            D3DXTECHNIQUE_DESC found = {nullptr};
            ASSERT_EQ(r->effects[k.slot]->GetTechniqueDesc(name.c_str(), &found), D3D_OK) << k.slot << " " << name;
            EXPECT_STREQ(found.Name, name.c_str());
        }
        // Inputs come from declaration blocks, not from dcl lines.
        EXPECT_EQ(std::strstr(builtin_effect_text(k.slot), "dcl_"), nullptr) << k.slot;
    }
}

// The tweened shadow volumes read the second stream's position and normal
// (usage index 1) from their declaration blocks.
TEST_F(BuiltinEffectsD3D8, TweenedShadowVolumesDeclareTheSecondStream)
{
    for (int slot : {13, 14, 17, 18}) {
        const EffectDesc desc = parsed(slot);
        ASSERT_FALSE(desc.shaders.empty());
        const std::vector<GlslVertexInput>& inputs = desc.shaders[0].inputs;
        const auto has = [&](int usage, int index, int reg) {
            return std::any_of(inputs.begin(), inputs.end(), [&](const GlslVertexInput& in) {
                return in.usage == usage && in.usage_index == index && in.reg == reg;
            });
        };
        EXPECT_TRUE(has(D3DDECLUSAGE_POSITION, 1, 1)) << slot;
        EXPECT_TRUE(has(D3DDECLUSAGE_NORMAL, 1, 4)) << slot;
        EXPECT_TRUE(has(D3DDECLUSAGE_POSITION, 0, 0)) << slot;
    }
}

// Bump technique T3's first pass modulates the lightmap by the diffuse colour.
TEST_F(BuiltinEffectsD3D8, BumpLightmapPassModulatesByTheDiffuseColour)
{
    const EffectDesc desc = parsed(EFFECT_BUMP);
    const auto t3 = std::find_if(desc.techniques.begin(), desc.techniques.end(),
                                 [](const EffectTechniqueDesc& t) { return t.name == "T3"; });
    ASSERT_NE(t3, desc.techniques.end());
    DWORD colour_op = 0, colour_arg2 = 99;
    for (const EffectAssignment& a : t3->passes[0].assignments) {
        if (a.index != 0 || a.source != EffectValueSource::Literal)
            continue;
        if (strcasecmp(a.state->name, "ColorOp") == 0)
            colour_op = a.value;
        if (strcasecmp(a.state->name, "ColorArg2") == 0)
            colour_arg2 = a.value;
    }
    EXPECT_EQ(colour_op, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(colour_arg2, static_cast<DWORD>(D3DTA_DIFFUSE));
}

// The horizon text's own states in this form: the first technique's stages
// without mip filtering and its second pass binding stages 3 and 4 too; "T5"
// with fixed-function vertices on sets 0 and 1, modulated without doubling;
// "T6"'s second pass filtering between mip levels.
TEST_F(BuiltinEffectsD3D8, HorizonTextStates)
{
    const EffectDesc desc = parsed(EFFECT_HORIZON);
    constexpr int ANY = -1;  // the state is assigned, whatever its value
    const struct {
        const char* technique;
        size_t pass;
        const char* state;
        int index;
        int value;  // ANY, or the literal; -2: the state is absent
    } cases[] = {
        {"T0", 0, "MipFilter", 0, D3DTEXF_NONE}, {"T0", 0, "MipFilter", 4, D3DTEXF_NONE},
        {"T0", 1, "MipFilter", 2, D3DTEXF_NONE}, {"T0", 1, "Texture", 3, ANY},
        {"T0", 1, "Texture", 4, ANY},            {"T5", 0, "VertexShader", 0, -2},
        {"T5", 0, "TexCoordIndex", 0, 0},        {"T5", 0, "TexCoordIndex", 1, 1},
        {"T5", 0, "ColorOp", 1, D3DTOP_MODULATE}, {"T6", 1, "MipFilter", 0, D3DTEXF_LINEAR},
    };
    for (const auto& k : cases) {
        const auto t = std::find_if(desc.techniques.begin(), desc.techniques.end(),
                                    [&](const EffectTechniqueDesc& d) { return d.name == k.technique; });
        ASSERT_NE(t, desc.techniques.end()) << k.technique;
        ASSERT_LT(k.pass, t->passes.size()) << k.technique;
        const std::vector<EffectAssignment>& list = t->passes[k.pass].assignments;
        const auto a = std::find_if(list.begin(), list.end(), [&](const EffectAssignment& x) {
            return strcasecmp(x.state->name, k.state) == 0 && (x.index == k.index || k.value == -2);
        });
        const std::string label = std::string(k.technique) + " P" + std::to_string(k.pass) + " " + k.state + "[" +
                                  std::to_string(k.index) + "]";
        if (k.value == -2) {
            EXPECT_EQ(a, list.end()) << label;
            continue;
        }
        ASSERT_NE(a, list.end()) << label;
        if (k.value != ANY) {
            EXPECT_EQ(a->value, static_cast<DWORD>(k.value)) << label;
        }
    }
}

// A device of the given capabilities at 640 x 480, 32-bit.
D3D9TestAdapter adapter_with(DWORD pixel_shader_version, DWORD texture_op_caps, DWORD textures)
{
    D3D9TestAdapter adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}};
    adapter.device_type_formats = {D3DFMT_X8R8G8B8};
    adapter.depth_formats = {D3DFMT_D24S8};
    adapter.render_target_formats = {D3DFMT_X8R8G8B8};
    adapter.caps.MaxTextureWidth = 2048;
    adapter.caps.MaxSimultaneousTextures = textures;
    adapter.caps.MaxTextureBlendStages = 8;
    adapter.caps.TextureOpCaps = texture_op_caps;
    adapter.caps.PixelShaderVersion = pixel_shader_version;
    adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    return adapter;
}

// A container of two runs, drawn by the bump (format 7) or horizon (9) path.
std::unique_ptr<VertexBufferContainer> runs_container(Renderer& r, int32_t flags)
{
    Object3D o;
    screen_quad(o);
    o.faces[1].group = 1;
    return std::unique_ptr<VertexBufferContainer>(r.build_container(o, flags));
}

// Without pixel shader 1.4 the bump containers take T1 (DotProduct3), T2
// (Modulate2x) or T3 by the capabilities, and the horizon effect falls to a
// technique without a pixel shader.
TEST_F(BuiltinEffectsD3D8, WithoutPixelShader14TheEffectsFallToFixedFunction)
{
    constexpr DWORD ALL_OPS = 0xFFFFFFFF;
    const struct {
        DWORD version, ops, textures;
        int dot3_draws, doubled_draws, pixel_shaders;  // per frame of both containers
    } cases[] = {
        {D3DPS_VERSION(1, 3), ALL_OPS, 2, 2, 0, 0},
        {D3DPS_VERSION(1, 3), ALL_OPS & ~DWORD(D3DTEXOPCAPS_DOTPRODUCT3), 2, 0, 2, 0},
        {D3DPS_VERSION(1, 3), ALL_OPS & ~DWORD(D3DTEXOPCAPS_DOTPRODUCT3), 1, 0, 0, 0},
        {D3DPS_VERSION(1, 4), ALL_OPS, 8, 0, 0, 1},
    };
    for (const auto& k : cases) {
        r->free_video();
        const D3D9TestAdapter adapter = adapter_with(k.version, k.ops, k.textures);
        d3d9_inject_adapter(&adapter);
        ASSERT_EQ(r->create_device(SCREEN_W, SCREEN_H, 0), 1);
        identity_transforms();
        r->options.set("Be", 0);
        r->options.set("Bf", 0);
        r->options.set("Ba", 0);
        auto bump = runs_container(*r, CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_UV3);
        auto horizon = runs_container(*r, CONTAINER_POSITION | CONTAINER_NORMALS | CONTAINER_UV3 | CONTAINER_UV4);
        ASSERT_EQ(bump->format, 7);
        ASSERT_EQ(horizon->format, 9);
        ASSERT_TRUE(r->begin_frame());
        trace_from_here();
        r->current_container = bump.get();
        EXPECT_EQ(r->draw_current_container(), 0);
        const int bump_shaders = trace_count("SetPixelShader(obj");
        r->current_container = horizon.get();
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        d3d9_trace_enable(false);
        const std::string label = std::to_string(k.version & 0xFF) + " " + std::to_string(k.textures);
        EXPECT_EQ(trace_count("SetTextureStageState(1, 1, 24)") > 0, k.dot3_draws > 0) << label;
        EXPECT_EQ(trace_count("SetTextureStageState(1, 1, 5)") > 0, k.doubled_draws > 0) << label;
        EXPECT_EQ(bump_shaders > 0, k.pixel_shaders > 0) << label;
        EXPECT_EQ(trace_count("SetPixelShader(obj") > bump_shaders, k.pixel_shaders > 0) << label;
        r->end_frame();
        bump.reset();
        horizon.reset();
        d3d9_inject_adapter(nullptr);
    }
}

// Two textures with the stage operations (add, add) take the fourth
// two-texture effect (its stages add), which gets both stage textures read
// back from the device; on the stencil target ("RT" 19) each run first puts
// the black texture on both stages and switches blending off.
TEST_F(BuiltinEffectsD3D8, TwoTexturesAddAddOnTheStencilTarget)
{
    solid_texture(1, 200, 100, 50);
    solid_texture(2, 20, 40, 60);
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer c;
    c.fill_from_object(quad, 0xC7);
    DrawRun* run = c.runs.append();
    run->end_index = 6;
    c.has_runs = 1;
    r->stage0_op = D3DTOP_ADD;
    r->stage1_op = D3DTOP_ADD;
    r->options.set("RT", 19);
    r->bind_texture(1);
    r->bind_texture_stage1(2);
    ASSERT_TRUE(r->begin_frame());
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    trace_from_here();
    r->current_container = &c;
    EXPECT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
    d3d8_trace_enable(false);
    d3d9_trace_enable(false);
    EXPECT_GE(trace_count("SetTextureStageState(0, 1, 7)"), 1);
    EXPECT_GE(trace_count("SetTextureStageState(1, 1, 7)"), 1);
    EXPECT_EQ(trace_count("SetTextureStageState(1, 1, 4)"), 0);
    EXPECT_EQ(d3d8_trace_count("GetTexture("), 2);
    EXPECT_GE(d3d8_trace_count("SetRenderState(27, 0)"), 1);
    EXPECT_GE(d3d8_trace_count("SetTexture(1, obj)"), 1);
    EXPECT_EQ(d3d8_trace_count("DrawIndexedPrimitive("), 1);
    r->end_frame();
}

// On the stencil target a bump container is drawn with T5, which writes no
// colour, and leaves no current bump effect; the next draw chooses again by
// the capabilities (pixel shader 1.4 here: T0).
TEST_F(BuiltinEffectsD3D8, StencilTargetBumpDrawTakesT5ThenTheCapsChoose)
{
    auto bump = runs_container(*r, CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_UV3);
    ASSERT_EQ(bump->format, 7);
    r->options.set("Ba", 0);
    ASSERT_TRUE(r->begin_frame());
    for (int rt : {19, 20}) {
        r->options.set("RT", rt);
        trace_from_here();
        r->current_container = bump.get();
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        d3d9_trace_enable(false);
        if (rt == 19) {
            EXPECT_EQ(r->current_bump_effect, nullptr);
            EXPECT_EQ(trace_count("SetPixelShader(obj"), 0);
            EXPECT_GE(trace_count("SetRenderState(19, 1)"), 1);  // source blend Zero
        } else {
            EXPECT_EQ(r->current_bump_effect, r->effects[EFFECT_BUMP]);
            EXPECT_GE(trace_count("SetPixelShader(obj"), 1);
        }
    }
    r->end_frame();
}

// A horizon effect whose techniques "T0" to "T7" validate as a row says;
// it keeps the technique it was last given.
class HorizonTechniques : public ID3DXEffect8 {
public:
    explicit HorizonTechniques(const char* valid) : valid_(valid) {}
    std::string technique = "as before";

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTechniqueDesc(D3DXHANDLE name, D3DXTECHNIQUE_DESC* desc) override
    {
        if (number(name) < 0)
            return D3DERR_INVALIDCALL;
        desc->Name = NAMES[number(name)];
        return D3D_OK;
    }
    HRESULT FindNextValidTechnique(D3DXHANDLE after, D3DXTECHNIQUE_DESC* desc) override
    {
        if (after && number(after) < 0)
            return D3DERR_INVALIDCALL;
        for (int k = after ? number(after) + 1 : 0; k < 8; k++)
            if (std::strchr(valid_, '0' + k)) {
                desc->Name = NAMES[k];
                return D3D_OK;
            }
        return D3DERR_NOTFOUND;
    }
    HRESULT SetTechnique(D3DXHANDLE name) override
    {
        technique = name;
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
    HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return D3D_OK; }
    HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture8*) override { return D3D_OK; }
    HRESULT SetDword(D3DXHANDLE, DWORD) override { return D3D_OK; }
    HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
    HRESULT Pass(UINT) override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    static constexpr const char* NAMES[8] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7"};
    const char* valid_;
    static int number(const char* name)
    {
        return name && name[0] == 'T' && name[1] >= '0' && name[1] <= '7' && !name[2] ? name[1] - '0' : -1;
    }
};

// The search starts from "T4" with "Bf", else from "T%d" of "Be", and takes
// the first technique after it that the device runs (the first one when
// nothing is named). On the stencil target "T7", the last one, is taken
// itself. When none is found the technique and the current horizon effect
// stay as they were.
TEST_F(BuiltinEffectsD3D8, HorizonTechniqueIsTheFirstValidOneAfterTheStart)
{
    const struct {
        int be, bf, rt;
        const char* valid;      // techniques the device runs
        const char* technique;  // then set on the effect
    } cases[] = {
        {0, 0, 20, "01234567", "T0"},        {1, 0, 20, "01234567", "T2"},
        {2, 0, 20, "01234567", "T3"},        {3, 0, 20, "01234567", "T4"},
        {0, 1, 20, "01234567", "T5"},        {1, 2, 20, "01234567", "T5"},
        {3, 1, 20, "01234567", "T5"},        {0, 1, 20, "4567", "T5"},
        {1, 0, 20, "1357", "T3"},            {0, 0, 20, "34567", "T3"},
        {0, 1, 20, "0123", "as before"},     {7, 0, 20, "01234567", "as before"},
        {9, 0, 20, "01234567", "as before"}, {0, 0, 20, "", "as before"},
        {0, 0, 19, "01234567", "T7"},        {3, 1, 19, "7", "T7"},
        {0, 0, 19, "0123456", "as before"},
    };
    for (const auto& k : cases) {
        HorizonTechniques horizon(k.valid);
        r->effects[EFFECT_HORIZON] = &horizon;
        r->current_horizon_effect = nullptr;
        r->options.set("Be", k.be);
        r->options.set("Bf", k.bf);
        r->options.set("RT", k.rt);
        const bool found = std::strcmp(k.technique, "as before") != 0;
        const std::string row = "Be " + std::to_string(k.be) + " Bf " + std::to_string(k.bf) + " RT " +
                                std::to_string(k.rt) + " valid " + k.valid;
        EXPECT_EQ(r->select_techniques() == 0, found) << row;
        EXPECT_EQ(horizon.technique, k.technique) << row;
        EXPECT_EQ(r->current_horizon_effect, found ? &horizon : nullptr) << row;
        r->effects[EFFECT_HORIZON] = nullptr;
    }
    r->current_horizon_effect = nullptr;
}

// On the stencil target ("RT" 19) both bump effects take "T4", the
// lightmap alone without a pixel shader; off it they take "T0" again (pixel
// shader 1.4 here).
TEST_F(BuiltinEffectsD3D8, StencilTargetSelectsT4InBothBumpEffects)
{
    for (int slot : {EFFECT_LIT_BUMP, EFFECT_BUMP})
        ASSERT_EQ(create_builtin_effect(*r, slot), D3D_OK) << slot;
    ASSERT_TRUE(r->begin_frame());
    for (int rt : {20, 19, 20}) {
        r->options.set("RT", rt);
        r->select_techniques();
        for (int slot : {EFFECT_BUMP, EFFECT_LIT_BUMP}) {
            RenderEffect* effect = r->effects[slot];
            UINT passes = 0;
            trace_from_here();
            ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
            EXPECT_EQ(passes, 1u);
            effect->Pass(0);
            effect->End();
            d3d9_trace_enable(false);
            EXPECT_EQ(trace_count("SetPixelShader(obj") > 0, rt != 19) << rt << " " << slot;
        }
    }
    r->end_frame();
}

} // namespace
