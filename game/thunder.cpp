// Thunderbolt shapes, the bolt list and its drawing.
#include "game/thunder.h"

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/game_rand.h"

Thunderbolt g_thunderbolts[THUNDERBOLT_CAPACITY];
int g_thunderbolt_count = 0;
int g_thunder_table[THUNDER_TABLE_SIZE];
int g_thunder_cursor = 0;
Vec3 g_thunder_points[THUNDER_POINT_COUNT];
Object3D g_thunder_mesh;

namespace {

constexpr float DISPLACEMENT = 0.0022222f;
constexpr float HALF_WIDTH = 0.02f;
constexpr float FIELD_PLANE_Z = 2.5f;
constexpr float STRIP_V = 0.125f;
constexpr int TEXTURE_BOLT = 253;
constexpr int TEXTURE_HALO = 252;
constexpr float HALO_SIZE = 0.08f;
constexpr int AGE_STEP_FRAMES = 4;
constexpr int AGE_STEP_ENTRIES = 16;

float displacement(float length)
{
    const int r = thunder_random() % 100 - 50;
    return static_cast<float>(r) * length * DISPLACEMENT;
}

Vec3 unit(Vec3 v)
{
    v.normalize();
    return v;
}

} // namespace

void thunder_init()
{
    for (int& entry : g_thunder_table)
        entry = game_rand();
    set_reference_axis(0.0f, 0.0f, -1.0f);
    g_thunder_mesh.destroy();
    g_thunder_mesh.allocate(THUNDER_STRIP_VERTICES, THUNDER_STRIP_FACES);
    for (int k = 0; k < THUNDER_STRIP_VERTICES / 2; ++k) {
        g_thunder_mesh.vertices[2 * k].uv0.set(0.0f, STRIP_V);
        g_thunder_mesh.vertices[2 * k + 1].uv0.set(1.0f, STRIP_V);
    }
    for (int i = 2, a = 0; i < THUNDER_STRIP_VERTICES; i += 2, a += 4) {
        g_thunder_mesh.set_quad(a, i - 2, i - 1, i + 1, i);
        g_thunder_mesh.set_quad(a + 2, i - 1, i - 2, i, i + 1);
    }
    g_thunder_mesh.link_faces();
}

int thunder_random()
{
    const int value = g_thunder_table[g_thunder_cursor];
    g_thunder_cursor = (g_thunder_cursor + 1) % THUNDER_TABLE_SIZE;
    return value;
}

void thunder_subdivide(int a, int b, Vec3 p0, Vec3 p1)
{
    if (a == b)
        return;
    Vec3 d = p1.sub(p0);
    const float length = d.length();
    const float r1 = displacement(length);
    const float r2 = displacement(length);
    d.normalize();
    Vec3 s0, s1;
    s0.set_perpendicular(d, 0);
    s1.set_perpendicular(d, 1);
    g_thunder_points[a] = p0;
    g_thunder_points[b] = p1;
    if (b - a <= 1)
        return;
    Vec3 mid;
    mid.set((p0.x + p1.x) * 0.5f + r1 * s0.x + r2 * s1.x, (p0.y + p1.y) * 0.5f + r1 * s0.y + r2 * s1.y,
            (p0.z + p1.z) * 0.5f + r1 * s0.z + r2 * s1.z);
    const int j = (a + b) / 2;
    thunder_subdivide(a, j, p0, mid);
    thunder_subdivide(j, b, mid, p1);
}

void thunder_strip_build(const Vec3& from, const Vec3& to)
{
    thunder_subdivide(0, THUNDER_POINT_COUNT - 1, from, to);
    const float h = to.sub(from).length() * HALF_WIDTH;
    for (int k = 0; k < THUNDER_STRIP_VERTICES / 2; ++k) {
        const Vec3& p = g_thunder_points[k];
        const Vec3 in = unit(g_thunder_points[k + 1].sub(p));
        const Vec3 out = unit(g_thunder_points[k + 2].sub(g_thunder_points[k + 1]));
        Vec3 t;
        t.set((in.x + out.x) * 0.5f, (in.y + out.y) * 0.5f, (in.z + out.z) * 0.5f);
        t.normalize();
        g_thunder_mesh.vertices[2 * k].position.set(p.x - t.y * h, p.y + t.x * h, FIELD_PLANE_Z);
        g_thunder_mesh.vertices[2 * k + 1].position.set(p.x + t.y * h, p.y - t.x * h, FIELD_PLANE_Z);
    }
    for (int f = 0; f < g_thunder_mesh.face_count; ++f)
        g_thunder_mesh.faces[f].colour.set(1.0f, 1.0f, 1.0f, 1.0f);
}

bool thunder_add(float from_x, float from_y, float from_z, float to_x, float to_y, float to_z)
{
    if (g_thunderbolt_count >= THUNDERBOLT_CAPACITY)
        return false;
    Thunderbolt& bolt = g_thunderbolts[g_thunderbolt_count++];
    bolt.from.set(from_x, from_y, from_z);
    bolt.to.set(to_x, to_y, to_z);
    bolt.intensity = 1.0f;
    bolt.random_position = g_thunder_cursor;
    bolt.age = 0;
    return true;
}

void thunder_remove(int index)
{
    if (index < 0 || index >= g_thunderbolt_count)
        return;
    g_thunderbolts[index] = g_thunderbolts[g_thunderbolt_count - 1];
    --g_thunderbolt_count;
}

void thunderbolts_update(float factor)
{
    for (int i = 0; i < g_thunderbolt_count;) {
        Thunderbolt& bolt = g_thunderbolts[i];
        bolt.intensity -= 0.1f * factor;
        if (++bolt.age >= AGE_STEP_FRAMES) {
            bolt.age = 0;
            bolt.random_position = (bolt.random_position + AGE_STEP_ENTRIES) % THUNDER_TABLE_SIZE;
        }
        if (bolt.intensity < 0.0f)
            thunder_remove(i);
        else
            ++i;
    }
}

void thunder_draw_all()
{
    const SpriteQuad halo{1.0f, 0.9f, 0.7f, 0.6f, 0.0f, 0.0f, 1.0f, 1.0f, TEXTURE_HALO};
    Renderer& r = g_renderer;
    r.set_view_matrix(Mat4());
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    for (int i = 0; i < g_thunderbolt_count; ++i) {
        const Thunderbolt& bolt = g_thunderbolts[i];
        r.bind_texture(TEXTURE_BOLT);
        r.set_state(StateCategory::Cull, CullCode::Clockwise);
        g_thunder_cursor = bolt.random_position;
        thunder_strip_build(bolt.from, bolt.to);
        for (int f = 0; f < g_thunder_mesh.face_count; ++f)
            r.draw_triangle(&g_thunder_mesh.faces[f]);
        r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
        g_view2d.draw_sprite(halo, bolt.from.x - HALO_SIZE * 0.5f, bolt.from.y - HALO_SIZE * 0.5f, HALO_SIZE,
                             HALO_SIZE);
        g_view2d.draw_sprite(halo, bolt.to.x - HALO_SIZE * 0.5f, bolt.to.y - HALO_SIZE * 0.5f, HALO_SIZE,
                             HALO_SIZE);
    }
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
}

void thunderbolts_clear()
{
    g_thunderbolt_count = 0;
    g_thunder_cursor = 0;
}
