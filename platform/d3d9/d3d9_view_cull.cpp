// Fixed-function draws that cannot reach the viewport: when every vertex a
// draw uses lies beyond the same side of the view volume, no pixel can come
// of it, and the draw is left out before any GL work.
#include "platform/d3d9/d3d9_device.h"

#include <cstring>

namespace {

// More vertices than this are not worth looking at on the CPU.
constexpr UINT MOST_VERTICES = 4096;

// Beyond this many pixels past an edge nothing is covered, whatever the
// half-pixel shift and the rasteriser's rounding.
constexpr float EDGE_PIXELS = 2.0f;

const D3DVERTEXELEMENT9* object_position(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0)
            return e.Type == D3DDECLTYPE_FLOAT3 ? &e : nullptr;
    return nullptr;
}

// Which sides of the view volume a clip-space point lies beyond, one bit each.
unsigned outside_sides(const float p[3], const D3DMATRIX& m, float slack_x, float slack_y)
{
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    const float x = clip[0], y = clip[1], w = clip[3];
    return (x > slack_x * w ? 1u : 0u) | (x < -slack_x * w ? 2u : 0u) | (y > slack_y * w ? 4u : 0u) |
           (y < -slack_y * w ? 8u : 0u);
}

}  // namespace

const D3DMATRIX& D3D9Device::clip_matrix()
{
    if (m_clip_matrix_version != m_versions[D3D9_GROUP_TRANSFORM]) {
        m_clip_matrix_version = m_versions[D3D9_GROUP_TRANSFORM];
        m_clip_matrix = d3d9_matrix_multiply(d3d9_matrix_multiply(m_world, m_view), m_projection);
    }
    return m_clip_matrix;
}

bool D3D9Device::draw_outside_view(const std::vector<D3DVERTEXELEMENT9>& elements, D3DPRIMITIVETYPE type,
                                   INT base_vertex, UINT first, UINT count, D3D9IndexBuffer* indices)
{
    // Points may be wider than a pixel; blended or shader-made positions are not known here.
    if (type == D3DPT_POINTLIST || m_vertex_shader || m_render_states[D3DRS_VERTEXBLEND] != D3DVBF_DISABLE ||
        count > MOST_VERTICES || m_viewport.Width == 0 || m_viewport.Height == 0)
        return false;
    const D3DVERTEXELEMENT9* position = object_position(elements);
    if (!position)
        return false;
    const D3D9Stream& stream = m_streams[position->Stream];
    if (!stream.buffer || stream.stride == 0)
        return false;
    const D3DMATRIX& m = clip_matrix();
    // The view spans 2 in clip space: one pixel is 2 / size.
    const float slack_x = 1.0f + 2.0f * EDGE_PIXELS / float(m_viewport.Width);
    const float slack_y = 1.0f + 2.0f * EDGE_PIXELS / float(m_viewport.Height);
    const BYTE* bytes = stream.buffer->bytes();
    const size_t size = stream.buffer->size();
    unsigned common = 0xfu;
    for (UINT i = 0; i < count && common; ++i) {
        const int64_t vertex = (int64_t)base_vertex + (indices ? indices->index_at(first + i) : first + i);
        const size_t at = (size_t)vertex * stream.stride + stream.offset + position->Offset;
        if (vertex < 0 || at + 3 * sizeof(float) > size)
            return false;
        float p[3];
        memcpy(p, bytes + at, sizeof p);
        common &= outside_sides(p, m, slack_x, slack_y);
    }
    return common != 0;
}
