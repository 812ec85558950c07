// A renderer on a real device for the container tests, with small meshes,
// identity transforms and back-buffer reads.
#pragma once

#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "tests/engine/mesh/mesh_fixtures.h"
#include "tests/engine/renderer/device_fixture.h"

#include <cstring>
#include <vector>

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

class ContainerFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        r->stencil = 1;
        ASSERT_EQ(r->create_device(SCREEN_W, SCREEN_H, 0), 1);
        ASSERT_NE(r->device, nullptr);
        g_hardware_vertex_processing = 0;
        identity_transforms();
        no_cull_no_depth();
    }

    // Both faces drawn, no depth test (states a device reset puts back).
    void no_cull_no_depth()
    {
        r->device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        r->device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    void TearDown() override
    {
        g_hardware_vertex_processing = 0;
        DeviceFixture::TearDown();
    }

    void identity_transforms()
    {
        D3DMATRIX identity = {};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            r->device->SetTransform(t, &identity);
    }

    void clear(D3DCOLOR colour = 0)
    {
        r->device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, colour, 1.0f, 0);
    }

    // 0xRRGGBB of a back-buffer pixel (X8R8G8B8).
    uint32_t pixel(int x, int y)
    {
        D3DLOCKED_RECT locked = {};
        if (FAILED(r->back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        uint32_t value;
        memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        r->back_surface->UnlockRect();
        return value & 0xFFFFFF;
    }

    static bool near(uint32_t a, uint32_t b, int tolerance = 3)
    {
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    }

    // A one-pixel texture of the main manager at the id.
    void solid_texture(int id, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4 * 4; ++i)
            rgba.insert(rgba.end(), {red, green, blue, alpha});
        ASSERT_EQ(r->create_square_texture(id, 4, rgba.data(), 4, 1), id);
    }
};

// A quad over the left or right half of the screen (or all of it), facing
// the viewer; vertex colours, uvs and normal (0, 0, -1).
inline void screen_quad(Object3D& o, float left = -1.0f, float right = 1.0f, Vec4 colour = {1, 1, 1, 1})
{
    fill_object(o, {v3(left, -1, 0.5f), v3(right, -1, 0.5f), v3(right, 1, 0.5f), v3(left, 1, 0.5f)},
                {{0, 1, 2, 0}, {0, 2, 3, 0}});
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        o.vertices[i].colour = colour;
        o.vertices[i].uv0.set(uv[i][0], uv[i][1]);
        o.vertices[i].uv1.set(uv[i][0], uv[i][1]);
        o.vertices[i].normal = v3(0, 0, -1);
    }
    for (int f = 0; f < 2; ++f)
        o.faces[f].normal = v3(0, 0, -1);
}

// Bytes of a vertex buffer (managed buffers can be read back).
inline std::vector<uint8_t> buffer_bytes(IDirect3DVertexBuffer9* buffer, size_t size)
{
    std::vector<uint8_t> out(size);
    void* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data)
        return {};
    memcpy(out.data(), data, size);
    buffer->Unlock();
    return out;
}

inline std::vector<uint32_t> index_values(IDirect3DIndexBuffer9* buffer, int count, int bytes)
{
    std::vector<uint32_t> out;
    void* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data)
        return out;
    for (int i = 0; i < count; ++i)
        out.push_back(bytes == 2 ? static_cast<const uint16_t*>(data)[i] : static_cast<const uint32_t*>(data)[i]);
    buffer->Unlock();
    return out;
}

inline Vec3 vertex_vec3(const std::vector<uint8_t>& bytes, int stride, int vertex, int offset)
{
    Vec3 v;
    memcpy(&v.x, &bytes[static_cast<size_t>(vertex) * stride + offset], 4);
    memcpy(&v.y, &bytes[static_cast<size_t>(vertex) * stride + offset + 4], 4);
    memcpy(&v.z, &bytes[static_cast<size_t>(vertex) * stride + offset + 8], 4);
    return v;
}
