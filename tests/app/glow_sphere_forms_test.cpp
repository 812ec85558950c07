// The menu light show's glow set-up, built in both renderer forms: the sphere
// container has the same layout and vertices in each (format 1 in Direct3D 9,
// format 3 in Direct3D 8), and the glow textures hold the same texels.
#include "tests/app/presentation_fixture.h"

#include "app/menu_backdrop.h"
#include "engine/render_steps.h"
#include "engine/texture_manager.h"

namespace {

#ifdef GAME_D3D8
constexpr int EXPECTED_SPHERE_FORMAT = 3;
#else
constexpr int EXPECTED_SPHERE_FORMAT = 1;
#endif

class GlowSphereForms : public PresentationFixture {
protected:
    // Reads one texel from the top level of a renderer texture through a read-only lock and keeps
    // its low 24 bits. The failure value 0xDEADBEEF needs more than 24 bits, so a missing texture
    // or a failed lock cannot equal an expected colour.
    static uint32_t texel(int id, int x, int y)
    {
        TextureRecord* record = g_renderer.main_textures->get(id);
        EXPECT_TRUE(record && record->texture());
        if (!record || !record->texture())
            return 0xDEADBEEF;
        D3DLOCKED_RECT locked = {};
        if (FAILED(record->texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        uint32_t value;
        // Rows lie Pitch bytes apart, which may be more than 4 x the width. The step of 4 bytes
        // per texel holds only for 32-bit textures, so the caller sets that option before the
        // textures are made.
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        record->texture()->UnlockRect(0);
        return value & 0xFFFFFF;
    }
};

TEST_F(GlowSphereForms, SphereIsWhiteWithTheSpheresUvs)
{
    make_device();
    backdrop_glow_create();
    const VertexBufferContainer& c = g_glow_sphere_container;
    ASSERT_EQ(c.format, EXPECTED_SPHERE_FORMAT);
    // 12 bytes of position, 4 of colour and 8 for one UV pair.
    ASSERT_EQ(c.stride, 24);
    VertexLayout layout;
    ASSERT_TRUE(vertex_layout_for_format(c.format, &layout));
    EXPECT_EQ(layout.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    ASSERT_NE(c.vertex_buffer, nullptr);
    ASSERT_GT(g_glow_sphere.vertex_count, 0);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(render_lock(c.vertex_buffer, 0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int v = 0; v < g_glow_sphere.vertex_count; ++v) {
        const uint8_t* vertex = bytes + static_cast<size_t>(v) * c.stride;
        uint32_t colour;
        float uv[2];
        std::memcpy(&colour, vertex + layout.colour, 4);
        std::memcpy(uv, vertex + layout.uv[0], 8);
        ASSERT_EQ(colour, 0xFFFFFFFFu) << "vertex " << v;
        ASSERT_EQ(uv[0], g_glow_sphere.vertices[v].uv0.u) << "vertex " << v;
        ASSERT_EQ(uv[1], g_glow_sphere.vertices[v].uv0.v) << "vertex " << v;
    }
    c.vertex_buffer->Unlock();
}

TEST_F(GlowSphereForms, GlowTexturesHoldTheSameTexels)
{
    make_device();
    g_renderer.set_state(StateCategory::TextureOptions, 67);  // 32-bit textures
    backdrop_glow_create();
    struct Case {
        int x, y;
        uint32_t falloff;
    };
    // (16 - distance from (16, 16)) x 15, clamped to 0..255, in every channel.
    const Case cases[] = {
        {16, 16, 0xF0F0F0}, {17, 16, 0xE1E1E1}, {19, 20, 0xA5A5A5}, {16, 1, 0x0F0F0F}, {0, 0, 0}, {31, 16, 0x0F0F0F},
    };
    // At (19, 20) the distance is 5, so (16 - 5) x 15 = 165 = 0xA5; at (0, 0) it is about 22.6 and
    // the negative result clamps to 0. The white texture is read at the same points and must show
    // no falloff.
    for (const Case& c : cases) {
        EXPECT_EQ(texel(GLOW_WHITE_TEXTURE, c.x, c.y), 0xFFFFFFu) << c.x << ", " << c.y;
        EXPECT_EQ(texel(GLOW_FALLOFF_TEXTURE, c.x, c.y), c.falloff) << c.x << ", " << c.y;
    }
}

} // namespace
