// Containers on a real device: filling, edge and crease meshes, buffers with
// hardware vertex processing, release and restore after a device loss.
#include "tests/engine/containers/container_fixture.h"

#include <cmath>

namespace {

using ContainerOnDevice = ContainerFixture;

// A cube of 24 vertices (each face its own four), wound outward.
void cube_with_own_face_vertices(Object3D& o)
{
    const float axes[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<Vec3> positions;
    std::vector<FaceSpec> faces;
    for (int f = 0; f < 6; ++f) {
        const int base = static_cast<int>(positions.size());
        for (const auto& s : signs) {
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = axes[f][0][k] + s[0] * axes[f][1][k] + s[1] * axes[f][2][k];
            positions.push_back(v3(p[0], p[1], p[2]));
        }
        faces.push_back({base, base + 1, base + 2, 0});
        faces.push_back({base, base + 2, base + 3, 0});
    }
    fill_object(o, positions, faces);
    for (int f = 0; f < 12; ++f)
        o.faces[f].normal = v3(axes[f / 2][0][0], axes[f / 2][0][1], axes[f / 2][0][2]);
}

TEST_F(ContainerOnDevice, EdgeQuadsOfATetrahedronAndOfALoneTriangle)
{
    Object3D tetra;
    fill_object(tetra, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)},
                {{0, 2, 1, 0}, {0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}});
    VertexBufferContainer edges;
    edges.build_edge_quads(tetra, 0x100D);
    EXPECT_EQ(edges.vertex_capacity, 24);
    EXPECT_EQ(edges.index_capacity, 36);
    EXPECT_EQ(edges.format, 5);

    Object3D lone;
    fill_object(lone, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 0}});
    lone.faces[0].normal = v3(0, 0, -1);
    VertexBufferContainer quads;
    quads.build_edge_quads(lone, 0x100D);
    ASSERT_EQ(quads.vertex_capacity, 12);
    const std::vector<uint8_t> bytes = buffer_bytes(quads.vertex_buffer, 12 * 32);
    ASSERT_FALSE(bytes.empty());
    for (int k = 0; k < 3; ++k) {
        // The face's own side, then the missing side with the normal turned round.
        EXPECT_EQ(vertex_vec3(bytes, 32, 4 * k, 12).z, -1.0f) << k;
        EXPECT_EQ(vertex_vec3(bytes, 32, 4 * k + 1, 12).z, -1.0f) << k;
        EXPECT_EQ(vertex_vec3(bytes, 32, 4 * k + 2, 12).z, 1.0f) << k;
        EXPECT_EQ(vertex_vec3(bytes, 32, 4 * k + 3, 12).z, 1.0f) << k;
    }
    // Positions a, b, b, a of the first edge (0, 1) and its two triangles.
    EXPECT_EQ(vertex_vec3(bytes, 32, 1, 0).x, 1.0f);
    EXPECT_EQ(vertex_vec3(bytes, 32, 3, 0).x, 0.0f);
    EXPECT_EQ(index_values(quads.index_buffer, 6, quads.index_bytes), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // A mesh of one vertex and a face of it alone: one edge of no length.
    Object3D dot;
    fill_object(dot, {v3(0, 0, 0)}, {{0, 0, 0, 0}});
    VertexBufferContainer point;
    point.build_edge_quads(dot, 0x100D);
    EXPECT_EQ(point.vertex_capacity, 4);
}

TEST_F(ContainerOnDevice, CreaseQuadsOfACubeAndNoneOfAFlatGrid)
{
    Object3D cube;
    cube_with_own_face_vertices(cube);
    VertexBufferContainer creases;
    creases.build_crease_quads(cube);
    EXPECT_EQ(creases.vertex_capacity, 48);
    EXPECT_EQ(creases.index_capacity, 72);
    EXPECT_EQ(creases.flags, 0x100D);
    ASSERT_NE(creases.source_faces, nullptr);
    for (int i = 0; i < 48; ++i)
        EXPECT_GE(creases.source_faces[i], 0) << i;  // every crease has a face on both sides
    // The two sides of each quad come from faces whose normals differ.
    for (int k = 0; k < 12; ++k) {
        const Vec3& g = cube.faces[creases.source_faces[4 * k]].normal;
        const Vec3& h = cube.faces[creases.source_faces[4 * k + 2]].normal;
        EXPECT_FLOAT_EQ(g.x * h.x + g.y * h.y + g.z * h.z, 0.0f) << k;
        EXPECT_EQ(creases.source_vertices[4 * k], creases.source_vertices[4 * k + 3]);
        EXPECT_EQ(creases.source_vertices[4 * k + 1], creases.source_vertices[4 * k + 2]);
    }

    Object3D grid;
    std::vector<Vec3> points;
    std::vector<FaceSpec> faces;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            points.push_back(v3(static_cast<float>(x), static_cast<float>(y), 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const int a = y * 3 + x;
            faces.push_back({a, a + 1, a + 4, 0});
            faces.push_back({a, a + 4, a + 3, 0});
        }
    fill_object(grid, points, faces);
    for (int f = 0; f < grid.face_count; ++f)
        grid.faces[f].normal = v3(0, 0, 1);
    trace_from_here();
    VertexBufferContainer flat;
    flat.build_crease_quads(grid);
    d3d9_trace_enable(false);
    EXPECT_EQ(flat.vertex_capacity, 0);
    EXPECT_EQ(flat.vertex_buffer, nullptr);
    EXPECT_EQ(trace_count("CreateVertexBuffer("), 0);
    EXPECT_EQ(trace_count("CreateIndexBuffer("), 0);
    // Locking and drawing a container without buffers does nothing.
    flat.lock_vertices();
    flat.set_position(0, 1, 2, 3);
    flat.unlock_vertices();
    r->current_container = &flat;
    EXPECT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
}

// Corners of neighbouring faces less than the weld distance apart are one
// corner, also where they fall on two sides of a cell of the weld grid, along
// any axis and whichever side the later corner falls on: with the cube moved
// by 4e-6 along the axis and its last three faces shifted back by 9e-6, it
// still has twelve creases. Shifted by 2e-5 the two halves stay apart: only
// the four edges within each half are creases.
TEST_F(ContainerOnDevice, CreaseQuadsWeldCornersCloserThanTheWeldDistance)
{
    const struct {
        float shift;
        int creases;
    } cases[] = {{9e-6f, 12}, {2e-5f, 4}};
    for (const auto& c : cases)
        for (int axis = 0; axis < 3; ++axis)
            for (const float side : {1.0f, -1.0f}) {
                Object3D cube;
                cube_with_own_face_vertices(cube);
                for (int v = 0; v < cube.vertex_count; ++v) {
                    Vec3& p = cube.vertices[v].position;
                    float& along = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                    along -= side * 4e-6f;
                    if (v >= 12) along += side * c.shift;  // the last three faces
                }
                VertexBufferContainer creases;
                creases.build_crease_quads(cube);
                EXPECT_EQ(creases.vertex_capacity, 4 * c.creases) << c.shift << " axis " << axis << " side " << side;
            }
}

// A corrugated sheet of many quads, each with its own four corners, all on
// two planes of x: every fold between two strips is a crease once its
// corners are welded, however many cells of the weld grid share an x.
TEST_F(ContainerOnDevice, CreaseQuadsOfALargeFoldedSheet)
{
    constexpr int STRIPS = 12, SEGMENTS = 30;
    std::vector<Vec3> points;
    std::vector<FaceSpec> faces;
    std::vector<Vec3> normals;
    for (int s = 0; s < STRIPS; ++s) {
        const float x0 = float(s % 2), x1 = float((s + 1) % 2);
        const float slope = x1 - x0;  // the strip's normal lies in the x-y plane
        for (int g = 0; g < SEGMENTS; ++g) {
            const int base = int(points.size());
            points.push_back(v3(x0, float(s), float(g)));
            points.push_back(v3(x1, float(s + 1), float(g)));
            points.push_back(v3(x1, float(s + 1), float(g + 1)));
            points.push_back(v3(x0, float(s), float(g + 1)));
            faces.push_back({base, base + 1, base + 2, 0});
            faces.push_back({base, base + 2, base + 3, 0});
            normals.push_back(v3(1, -slope, 0));
            normals.push_back(v3(1, -slope, 0));
        }
    }
    Object3D sheet;
    fill_object(sheet, points, faces);
    for (int f = 0; f < sheet.face_count; ++f) {
        const Vec3& n = normals[size_t(f)];
        const float length = std::sqrt(n.x * n.x + n.y * n.y);
        sheet.faces[f].normal = v3(n.x / length, n.y / length, 0);
    }
    VertexBufferContainer creases;
    creases.build_crease_quads(sheet);
    EXPECT_EQ(creases.vertex_capacity, 4 * (STRIPS - 1) * SEGMENTS);
}

TEST_F(ContainerOnDevice, FillFromObjectWritesTheFlaggedAttributes)
{
    Object3D quad;
    screen_quad(quad, -1, 1, {1.0f, 0.5f, 0.0f, 0.25f});
    quad.faces[1].uv[0].set(0.125f, 0.375f);
    VertexBufferContainer c;
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_FACE_UV);
    ASSERT_EQ(c.format, 3);
    const std::vector<uint8_t> bytes = buffer_bytes(c.vertex_buffer, 4 * 24);
    ASSERT_FALSE(bytes.empty());
    uint32_t colour;
    memcpy(&colour, &bytes[2 * 24 + 12], 4);
    EXPECT_EQ(colour, 0xFFFF7F00u);
    // Face corners give uv0; vertex 0 keeps the last face's corner.
    float uv[2];
    memcpy(uv, &bytes[16], 8);
    EXPECT_EQ(uv[0], 0.125f);
    EXPECT_EQ(uv[1], 0.375f);
    EXPECT_EQ(index_values(c.index_buffer, 6, c.index_bytes), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // A face naming a vertex the object lacks becomes an empty triangle.
    quad.faces[1].vertex[2] = 9;
    VertexBufferContainer damaged;
    damaged.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_COLOR4);
    EXPECT_EQ(index_values(damaged.index_buffer, 6, damaged.index_bytes),
              (std::vector<uint32_t>{0, 1, 2, 0, 0, 0}));
}

TEST_F(ContainerOnDevice, HardwareVertexProcessingKeepsCopiesAndRefillsDynamicBuffers)
{
    g_hardware_vertex_processing = 1;
    Object3D quad;
    screen_quad(quad);
    trace_from_here();
    VertexBufferContainer c;
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_FACE_UV);
    d3d9_trace_enable(false);
    ASSERT_NE(c.vertex_copy, nullptr);
    ASSERT_NE(c.index_copy, nullptr);
    EXPECT_EQ(c.index_bytes, 2);
    const std::string dynamic = std::to_string(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
    EXPECT_EQ(trace_lines({"CreateVertexBuffer("}),
              std::vector<std::string>{"CreateVertexBuffer(96, " + dynamic + ", 322, 0, null)"});
    EXPECT_EQ(trace_lines({"CreateIndexBuffer("}),
              std::vector<std::string>{"CreateIndexBuffer(12, 8, 101, 0, null)"});
    const std::vector<uint8_t> before(c.vertex_copy, c.vertex_copy + 96);

    c.lock_vertices();
    c.set_position(3, 7, 8, 9);
    c.unlock_vertices();
    std::vector<uint8_t> expected = before;
    const float moved[3] = {7, 8, 9};
    memcpy(&expected[3 * 24], moved, 12);
    EXPECT_EQ(std::vector<uint8_t>(c.vertex_copy, c.vertex_copy + 96), expected);
    EXPECT_EQ(buffer_bytes(c.vertex_buffer, 96), expected);

    // 16-bit indices cannot reach past 65,536 vertices: such a mesh gets no buffers.
    VertexBufferContainer huge;
    huge.flags = CONTAINER_POSITION;
    huge.create(70000, 3);
    EXPECT_EQ(huge.vertex_buffer, nullptr);
    EXPECT_EQ(huge.vertex_copy, nullptr);
    EXPECT_EQ(huge.draw_index_count, 0);

    VertexBufferContainer fixed;
    fixed.flags = CONTAINER_POSITION | CONTAINER_STATIC;
    trace_from_here();
    fixed.create(3, 3);
    d3d9_trace_enable(false);
    EXPECT_EQ(trace_lines({"CreateVertexBuffer("}),
              std::vector<std::string>{"CreateVertexBuffer(72, 8, 322, 0, null)"});
}

TEST_F(ContainerOnDevice, ReleaseIsHarmlessTwiceAndLeavesTheList)
{
    VertexBufferContainer never;
    never.release();
    never.release();
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer c;
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_NORMALS);
    EXPECT_TRUE(g_container_list.contains(&c));
    c.release();
    EXPECT_FALSE(g_container_list.contains(&c));
    EXPECT_EQ(c.vertex_buffer, nullptr);
    EXPECT_EQ(c.index_buffer, nullptr);
    c.release();
    // Filled again after the release, and again without one: no second node.
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_NORMALS);
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_NORMALS);
    int nodes = 0;
    for (ContainerNode* n = g_container_list.first; n; n = n->next)
        nodes += n->container == &c;
    EXPECT_EQ(nodes, 1);
}

TEST_F(ContainerOnDevice, BuffersComeBackAfterADeviceLossWithHardwareVertexProcessing)
{
    g_hardware_vertex_processing = 1;
    Object3D quad;
    screen_quad(quad, -1, 0, {0, 1, 0, 1});
    VertexBufferContainer c;
    c.flags = CONTAINER_POSITION | CONTAINER_COLOR3 | CONTAINER_STATIC;
    c.fill_from_object(quad, c.flags);
    const std::vector<uint8_t> vertices = buffer_bytes(c.vertex_buffer, 4 * 16);
    ASSERT_EQ(vertices.size(), 64u);

    d3d9_force_device_lost(r->device, 0);
    trace_from_here();
    EXPECT_FALSE(r->begin_frame());
    d3d9_trace_enable(false);
    // Released before the reset, made again after it.
    const int reset = trace_find("Reset(");
    ASSERT_GE(reset, 0);
    EXPECT_LT(trace_find("Release(vertexbuffer)"), reset);
    EXPECT_GT(trace_find("CreateVertexBuffer(", reset), reset);
    ASSERT_NE(c.vertex_buffer, nullptr);
    EXPECT_EQ(buffer_bytes(c.vertex_buffer, 64), vertices);
    EXPECT_EQ(index_values(c.index_buffer, 6, 2), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    ASSERT_TRUE(r->begin_frame());
    identity_transforms();
    r->device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    clear();
    r->set_state(5, 0);  // no texture: the vertex colour alone
    r->device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    r->stage0_op = D3DTOP_SELECTARG2;
    r->current_container = &c;
    EXPECT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
    EXPECT_TRUE(near(pixel(SCREEN_W / 4, SCREEN_H / 2), 0x00FF00));
    EXPECT_TRUE(near(pixel(3 * SCREEN_W / 4, SCREEN_H / 2), 0x000000));
    r->end_frame();
}

// An environment-mapped container draws its own texture on stage 1 with the
// filters the device holds. Magnified, that texture shows whether they are
// linear: a frame drawn after a lost device was reset is the frame drawn
// before the loss.
TEST_F(ContainerOnDevice, AFrameAfterADeviceLossIsTheFrameBefore)
{
    // 4 x 4 texels, red and blue in turn, over the whole screen.
    std::vector<uint8_t> checker;
    for (int i = 0; i < 16; ++i) {
        const bool red = (i % 4 + i / 4) % 2 == 0;
        checker.insert(checker.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
    }
    ASSERT_EQ(r->create_square_texture(2, 4, checker.data(), 4, 1), 2);
    solid_texture(1, 0, 0, 0);  // a black environment: stage 1's texture alone shows
    r->options.set("EM", 0);    // the unlit form, which keeps the object's texture on stage 1
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer c;
    c.fill_from_object(quad, 0x8D | CONTAINER_ENV_MAP);
    auto frame = [&] {
        std::vector<uint32_t> screen(size_t(SCREEN_W) * SCREEN_H);
        EXPECT_TRUE(r->begin_frame());
        identity_transforms();
        no_cull_no_depth();
        clear();
        r->bind_texture(1);
        r->bind_texture_stage1(2);
        r->current_container = &c;
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(r->back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < SCREEN_H && locked.pBits; ++y)
            memcpy(&screen[size_t(y) * SCREEN_W], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                   4 * SCREEN_W);
        r->back_surface->UnlockRect();
        r->end_frame();
        for (uint32_t& p : screen)
            p &= 0xFFFFFF;
        return screen;
    };
    const std::vector<uint32_t> before = frame();
    // Linear filtering: where a red texel meets a blue one, both are mixed.
    const uint32_t meeting = before[size_t(SCREEN_H / 8) * SCREEN_W + SCREEN_W / 4];
    EXPECT_TRUE(near(meeting, 0x800080, 12)) << std::hex << meeting;

    d3d9_force_device_lost(r->device, 0);
    EXPECT_FALSE(r->begin_frame());  // the frame that resets the device is skipped
    const std::vector<uint32_t> after = frame();
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = before.size(); i-- > 0;)
        if (after[i] != before[i]) {
            ++differing;
            first = i;
        }
    EXPECT_EQ(differing, 0u) << "first at (" << first % SCREEN_W << ", " << first / SCREEN_W << "): " << std::hex
                             << after[first] << " instead of " << before[first];
}

// Targets asked for on a device that makes none: the selected target code
// stays current, so a container drawn there leaves the screen as it was
// until the back buffer is selected again.
TEST_F(ContainerOnDevice, ContainerDrawnOnATargetThatCouldNotBeMadeLeavesTheScreen)
{
    r->free_video();
    D3D9TestAdapter adapter;
    adapter.modes = {{SCREEN_W, SCREEN_H, 60, D3DFMT_X8R8G8B8}};
    adapter.device_type_formats = {D3DFMT_X8R8G8B8};
    adapter.depth_formats = {D3DFMT_D24S8};
    adapter.caps.MaxTextureWidth = 2048;
    adapter.caps.MaxSimultaneousTextures = 2;
    adapter.caps.MaxTextureBlendStages = 8;
    d3d9_inject_adapter(&adapter);  // no render-target format
    r->set_state(8, 39);
    ASSERT_EQ(r->create_device(SCREEN_W, SCREEN_H, 0), 1);
    ASSERT_EQ(r->targets_enabled, 0);
    identity_transforms();
    no_cull_no_depth();
    Object3D quad;
    screen_quad(quad, -1, 0, {0, 1, 0, 1});
    VertexBufferContainer c;
    c.fill_from_object(quad, CONTAINER_POSITION | CONTAINER_COLOR3);
    auto draw = [&] {
        r->set_state(5, 0);  // no texture: the vertex colour alone
        r->device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        r->stage0_op = D3DTOP_SELECTARG2;
        r->current_container = &c;
        r->draw_current_container();
        r->current_container = nullptr;
    };
    clear(0x000080);
    r->set_state(9, 40);
    EXPECT_EQ(r->current_target, 40);
    draw();
    EXPECT_EQ(pixel(SCREEN_W / 4, SCREEN_H / 2), 0x000080u);
    r->set_state(9, 13);
    EXPECT_EQ(r->current_target, 13);
    draw();
    EXPECT_TRUE(near(pixel(SCREEN_W / 4, SCREEN_H / 2), 0x00FF00));
}

} // namespace
