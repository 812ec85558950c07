// The horizon effect's first technique in pixels: a screen-filling quad drawn
// with one-colour maps, against the picture worked out from the effect's
// formulas in this form (the Direct3D 8 form brightens by the eye vector of
// texture coordinate set 4 and lays a lighter blue without the false value),
// its fallbacks, and the three-light fall-off it shares with the lit bump
// effect.
#include "engine/builtin_effects.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "tests/engine/containers/container_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

using Rgba = std::array<uint8_t, 4>;

constexpr bool D3D8_FORM = RENDER_EFFECT_DIALECT == EffectDialect::direct3d8;

// The maps (one colour each, except the lightmap's ramps in the second case:
// red along u, green along v) and the light of the three light slots.
constexpr Rgba LIGHTMAP = {60, 40, 20, 255};
constexpr Rgba TEX = {255, 255, 255, 255};
constexpr Rgba VECTORS = {100, 128, 200, 0};
constexpr Rgba BUMP = {191, 160, 230, 255};
constexpr Rgba HORIZON = {0, 0, 0, 200};
constexpr int RAMP_WIDTH = 64;  // red of column i and green of row i are 4 i

struct Case {
    const char* name;
    bool ramp;
    float set3_u, set3_v;
    float light_strength;  // at the origin, 1.5 from every corner
};

float unit(uint8_t b) { return b / 255.0f; }
float expanded(uint8_t b) { return 2.0f * b / 255.0f - 1.0f; }

// The ramp's value at texture coordinate t (0..1 across it), filtered and clamped.
float ramp(float t) { return std::clamp(4.0f * (RAMP_WIDTH * t - 0.5f), 0.0f, 4.0f * (RAMP_WIDTH - 1)) / 255.0f; }

// Expected 0xRRGGBB at normalised device position (x, y) of the quad at depth
// 0.5 seen from the origin with identity transforms. The normal is (0, 0, -1):
// tangent t = (0, -1, 0) x n = (1, 0, 0), binormal b = n x t = (0, -1, 0);
// e = -p / |p| at the corners, linear across the quad.
uint32_t expected_pixel(const Case& k, float x, float y)
{
    const float corner = std::sqrt(1.0f + 1.0f + 0.25f);
    const float e_t = -x / corner, e_b = y / corner, e_n = 0.5f / corner;
    // The lightmap lookup moves by 0.04 x the signed texture alpha x (e.t u3,
    // -e.b v3); v runs down the screen.
    const float u = (x + 1.0f) / 2.0f + 0.04f * expanded(TEX[3]) * e_t * k.set3_u;
    const float v = (1.0f - y) / 2.0f - 0.04f * expanded(TEX[3]) * e_b * k.set3_v;
    const float lightmap[3] = {k.ramp ? ramp(u) : unit(LIGHTMAP[0]), k.ramp ? ramp(v) : unit(LIGHTMAP[1]),
                               unit(LIGHTMAP[2])};
    const float diffuse = 1.0f - 3.0f * k.light_strength / corner;
    float d = 0.0f, s = 0.0f;
    for (int c = 0; c < 3; ++c)
        d += expanded(BUMP[c]) * expanded(VECTORS[c]);
    d = std::clamp(d, 0.0f, 1.0f);
    const float eye[3] = {e_t, e_b * k.set3_u, e_n};
    for (int c = 0; c < 3; ++c)
        s += eye[c] * (2.0f * expanded(BUMP[c]) - expanded(VECTORS[c]));
    s = std::clamp(s, 0.0f, 1.0f);
    // Second pass: 0.15 for every channel where the light is not below the
    // horizon.
    const float blue = D3D8_FORM ? 0.07f : 0.08f;
    float alpha = 0.0f;
    for (int c = 0; c < 4; ++c) {
        const bool lit = -expanded(VECTORS[c]) >= unit(HORIZON[c]);
        alpha += lit ? 0.15f : (c == 2 && !D3D8_FORM ? blue : 0.0f);
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        float channel = lightmap[c] * unit(TEX[c]) * diffuse * 2.0f * d + d * d;
        if (D3D8_FORM)
            channel *= 1.0f + s * s;
        channel = std::min(channel, 1.0f) * (1.0f - alpha) + (c == 2 ? blue : 0.0f) * alpha;
        out |= static_cast<uint32_t>(std::lround(channel * 255.0f)) << (16 - 8 * c);
    }
    return out;
}

class HorizonEffectPixels : public ContainerFixture {
protected:
    void main_texture(int id, const Rgba& c) { solid_texture(id, c[0], c[1], c[2], c[3]); }

    void lightmap_texture(int id, const Rgba& c)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16; ++i)
            rgba.insert(rgba.end(), c.begin(), c.end());
        ASSERT_EQ(r->lightmap_textures->create_at(id, 4, 4, rgba.data(), 4, 4, TEXTURE_ALPHA), id);
    }

    // The maps at the horizon path's ids: main base 1, + effect offset 1,
    // + the lightmap bases 10 and 20; the lightmap manager's ids 3 and 4.
    void make_maps()
    {
        r->options.set("T32", 1);  // maps kept at eight bits a channel
        r->effect_texture_offset = 1;
        r->lightmap_id_base = 10;
        r->second_lightmap_id_base = 20;
        main_texture(2, BUMP);
        main_texture(11, {255, 255, 255, 128});
        main_texture(21, HORIZON);
        lightmap_texture(3, TEX);
        lightmap_texture(4, VECTORS);
        r->options.set("RT", 20);
    }

    // Draws the screen quad with the horizon effect's technique over green.
    void draw(const Case& k, const char* technique)
    {
        if (k.ramp) {
            std::vector<uint8_t> rgba;
            for (int row = 0; row < RAMP_WIDTH; ++row)
                for (int i = 0; i < RAMP_WIDTH; ++i)
                    rgba.insert(rgba.end(),
                                {static_cast<uint8_t>(4 * i), static_cast<uint8_t>(4 * row), LIGHTMAP[2], 255});
            ASSERT_EQ(r->create_square_texture(1, RAMP_WIDTH, rgba.data(), RAMP_WIDTH, TEXTURE_ALPHA), 1);
        } else {
            main_texture(1, LIGHTMAP);
        }
        r->lights[0].position[0] = r->lights[0].position[1] = r->lights[0].position[2] = 0.0f;
        r->lights[0].strength = k.light_strength;

        Object3D quad;
        screen_quad(quad);
        std::unique_ptr<VertexBufferContainer> c(r->build_container(
            quad, CONTAINER_POSITION | CONTAINER_NORMALS | CONTAINER_COLOUR_WITH_ALPHA | CONTAINER_FACE_UV |
                      CONTAINER_UV3 | CONTAINER_UV4));
        ASSERT_EQ(c->format, 9);
        c->lock_vertices();
        for (int i = 0; i < c->vertex_capacity; ++i)
            c->set_uv3(i, k.set3_u, k.set3_v);
        c->unlock_vertices();
        for (DrawRun* run = c->runs.first; run; run = run->next) {
            run->base_id = 1;
            run->third_id = 3;
            run->fourth_id = 4;
            run->group = 0;
        }
        ASSERT_EQ(create_builtin_effect(*r, EFFECT_HORIZON), D3D_OK);
        RenderEffect* horizon = r->effects[EFFECT_HORIZON];
        ASSERT_EQ(horizon->SetTechnique(technique), D3D_OK);
        r->current_horizon_effect = horizon;
        clear(0x00FF00);
        r->current_container = c.get();
        ASSERT_EQ(r->draw_current_container(), 0) << k.name;
        r->current_container = nullptr;
    }
};

TEST_F(HorizonEffectPixels, FirstTechniqueMatchesItsFormulas)
{
    const Case CASES[] = {
        {"one-colour maps", false, 0.5f, 1.5f, 0.0f},
        // The v offset moves the lookup towards the middle of the screen, 8 rows of 64 near its edges.
        {"lightmap ramps, lit", true, 10.0f, -6.0f, 0.05f},
    };
    make_maps();
    for (const Case& k : CASES) {
        draw(k, "T0");
        // Pixel centres across the quad; 4 of 255 covers the texture and
        // framebuffer rounding of the maps and the shader arithmetic.
        for (int py : {40, 120, 240, 360, 440})
            for (int px : {20, 200, 320, 460, 620}) {
                const float x = (px + 0.5f) / SCREEN_W * 2.0f - 1.0f;
                const float y = 1.0f - (py + 0.5f) / SCREEN_H * 2.0f;
                const uint32_t want = expected_pixel(k, x, y), got = pixel(px, py);
                EXPECT_TRUE(near(got, want, 4))
                    << k.name << " " << px << "," << py << std::hex << " got " << got << " expected " << want;
            }
    }
}

// The fixed-function fallbacks over one-colour maps, the texture grey: "T5"
// lightmap x texture (doubled in the Direct3D 9 form), "T6" the lightmap then
// the texture multiplied in twice over, "T7" the lightmap alone. The
// Direct3D 8 form's "T5" has no vertex shader: with the device's lighting off
// its diffuse colour is the quad's white.
TEST_F(HorizonEffectPixels, FallbackTechniquesCombineLightmapAndTexture)
{
    make_maps();
    lightmap_texture(3, {128, 128, 128, 255});
    r->device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const float grey = 128.0f / 255.0f;
    const struct {
        const char* technique;
        float factor;  // of the lightmap
    } cases[] = {
        {"T5", D3D8_FORM ? grey : 2.0f * grey},
        {"T6", 2.0f * grey},
        {"T7", 1.0f},
    };
    for (const auto& k : cases) {
        draw({"one-colour maps", false, 0.0f, 0.0f, 0.0f}, k.technique);
        uint32_t want = 0;
        for (int c = 0; c < 3; ++c)
            want |= static_cast<uint32_t>(std::lround(LIGHTMAP[c] * k.factor)) << (16 - 8 * c);
        const uint32_t got = pixel(SCREEN_W / 2, SCREEN_H / 2);
        EXPECT_TRUE(near(got, want, 3)) << k.technique << std::hex << " got " << got << " expected " << want;
    }
}

// The lit bump effect's "T4" and the horizon effect's "T7" draw a white
// lightmap times the vertex brightness 1 - sum of strength / distance over the
// container's three lights, read at the quad's corners. The lights stand apart
// with different strengths, so that taking another light's position or
// strength (or the view-projection's rows, or the constants after them) moves
// some corner by 50 of 255 or more.
TEST_F(HorizonEffectPixels, ThreeLightsDarkenEachVertexByStrengthOverDistance)
{
    const struct {
        Vec3 position;
        float strength;
    } LIGHTS[3] = {{v3(-1, 1, 0), 0.2f}, {v3(2, 0, 0.5f), 0.4f}, {v3(0, -1, -1), 0.6f}};
    for (int k = 0; k < 3; ++k) {
        LightSlot& slot = r->lights[k];
        slot.position[0] = LIGHTS[k].position.x;
        slot.position[1] = LIGHTS[k].position.y;
        slot.position[2] = LIGHTS[k].position.z;
        slot.strength = LIGHTS[k].strength;
    }
    make_maps();
    main_texture(1, TEX);
    for (int index : {EFFECT_BUMP, EFFECT_LIT_BUMP, EFFECT_HORIZON})
        ASSERT_EQ(create_builtin_effect(*r, index), D3D_OK);
    r->options.set("Ba", 1);
    r->current_bump_effect = r->effects[EFFECT_LIT_BUMP];
    ASSERT_EQ(r->current_bump_effect->SetTechnique("T4"), D3D_OK);
    r->current_horizon_effect = r->effects[EFFECT_HORIZON];
    ASSERT_EQ(r->current_horizon_effect->SetTechnique("T7"), D3D_OK);

    const struct {
        const char* effect;
        int32_t flags;
    } CASES[] = {
        {"lit bump", CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_UV3},
        {"horizon", CONTAINER_POSITION | CONTAINER_NORMALS | CONTAINER_COLOUR_WITH_ALPHA | CONTAINER_FACE_UV |
                        CONTAINER_UV3 | CONTAINER_UV4},
    };
    const struct {
        int px, py;
        Vec3 vertex;
    } CORNERS[] = {{0, SCREEN_H - 1, v3(-1, -1, 0.5f)},
                   {SCREEN_W - 1, SCREEN_H - 1, v3(1, -1, 0.5f)},
                   {SCREEN_W - 1, 0, v3(1, 1, 0.5f)},
                   {0, 0, v3(-1, 1, 0.5f)}};
    for (const auto& k : CASES) {
        Object3D quad;
        screen_quad(quad);
        std::unique_ptr<VertexBufferContainer> c(r->build_container(quad, k.flags));
        for (int i = 0; i < 3; ++i)
            c->bump_lights[i] = i;
        for (DrawRun* run = c->runs.first; run; run = run->next) {
            run->base_id = 1;
            run->group = 0;
        }
        clear(0x00FF00);
        r->current_container = c.get();
        ASSERT_EQ(r->draw_current_container(), 0) << k.effect;
        r->current_container = nullptr;
        for (const auto& corner : CORNERS) {
            float brightness = 1.0f;
            for (const auto& light : LIGHTS)
                brightness -= light.strength / corner.vertex.sub(light.position).length();
            const uint32_t grey = static_cast<uint32_t>(std::lround(brightness * 255.0f));
            const uint32_t want = grey * 0x010101, got = pixel(corner.px, corner.py);
            EXPECT_TRUE(near(got, want, 3)) << k.effect << " " << corner.px << "," << corner.py << std::hex
                                            << " got " << got << " expected " << want;
        }
    }
}

}  // namespace
