// Screen-space rectangles and lines, the 2D batch, and single quads,
// triangles and lines through the renderer's two small vertex buffers.
#include "engine/render_steps.h"
#include "engine/renderer.h"

#include "engine/mesh/object3d.h"

#include <vector>

namespace {

struct ScreenLineVertex {
    float x;
    float y;
    float z;
    float rhw;
    DWORD colour;
};
// The members follow the order Direct3D fixes for the vertex format, and the size is the stride of
// the draw: four floats and a colour make 20 bytes. Padding or an extra member would shift what
// the device reads.
static_assert(sizeof(ScreenLineVertex) == 20);

struct QuadVertex {
    float x;
    float y;
    float z;
    DWORD colour;
    float u;
    float v;
};
static_assert(sizeof(QuadVertex) == 24);

struct LineVertex {
    float x;
    float y;
    float z;
    DWORD colour;
};
static_assert(sizeof(LineVertex) == 16);

}  // namespace

// Pre-transformed vertices skip projection, so this value goes to the depth test as it is, close
// to the near end of the usual 0 to 1 range.
constexpr float SCREEN_VERTEX_Z = 0.01f;

// The corners of a screen rectangle: top-left, top-right, bottom-right, bottom-left.
static void rectangle_corners(ScreenVertex* corners, float x, float y, float w, float h, float u_left, float v_top,
                              float u_right, float v_bottom, DWORD colour, float rhw)
{
    // Screen y grows downwards, so this order winds clockwise, and the two triangles share the
    // diagonal from corner 0 to corner 2.
    corners[0] = {x, y, SCREEN_VERTEX_Z, rhw, colour, u_left, v_top};
    corners[1] = {x + w, y, SCREEN_VERTEX_Z, rhw, colour, u_right, v_top};
    corners[2] = {x + w, y + h, SCREEN_VERTEX_Z, rhw, colour, u_right, v_bottom};
    corners[3] = {x, y + h, SCREEN_VERTEX_Z, rhw, colour, u_left, v_bottom};
}

void Renderer::queue_quad_2d(float x, float y, float w, float h, float u_left, float v_top, float u_right,
                             float v_bottom, DWORD colour)
{
    ScreenVertex corners[4];
    // Without a batch buffer the quad is drawn at once; with one it waits for flush_2d. One rhw
    // for all four corners keeps the texture mapping linear across the rectangle.
    if (!batch_buffer) {
        if (!device)
            return;
        rectangle_corners(corners, x, y, w, h, u_left, v_top, u_right, v_bottom, colour,
                          2.0f / (near_clip + far_clip));
        render_select_fvf(device, SCREEN_VERTEX_FVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof(ScreenVertex));
        return;
    }
    // batch_count counts triangles and grows by two. At 510 the quad takes vertices 1530 to 1535,
    // the last of the 1536; at 512 the batch has to be drawn first.
    if (batch_count > BATCH_2D_TRIANGLES - 1)
        flush_2d();
    rectangle_corners(corners, x, y, w, h, u_left, v_top, u_right, v_bottom, colour, near_clip + 0.1f);
    ScreenVertex* out = batch_buffer + batch_count * 3;
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    // A list cannot share corners as a fan does, so corners 0 and 2 are written again for the
    // second triangle.
    out[3] = corners[0];
    out[4] = corners[2];
    out[5] = corners[3];
    batch_count += 2;
}

void Renderer::draw_quad_2d(float x, float y, float w, float h, float u_left, float v_top, float u_right,
                            float v_bottom, float r, float g, float b)
{
    DWORD colour = colour_argb(r, g, b, 1.0f);
    queue_quad_2d(x, y, w, h, u_left, v_top, u_right, v_bottom, colour);
}

void Renderer::draw_quad_2d_alpha(float x, float y, float w, float h, float u_left, float v_top, float u_right,
                                  float v_bottom, float r, float g, float b, float a)
{
    queue_quad_2d(x, y, w, h, u_left, v_top, u_right, v_bottom, colour_argb(r, g, b, a));
}

// Queued quads are drawn with the texture and states set at the moment of the flush, so a change
// of either has to come after flushing what was queued before it.
void Renderer::flush_2d()
{
    if (batch_count >= 1 && batch_buffer && device) {
        render_select_fvf(device, SCREEN_VERTEX_FVF);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(batch_count), batch_buffer,
                                sizeof(ScreenVertex));
    }
    // Reset even when nothing could be drawn: without a device the queued quads are dropped, and
    // the next one starts at the front of the buffer.
    batch_count = 0;
}

void Renderer::draw_line_2d(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    if (!device)
        return;
    DWORD colour = colour_argb(r, g, b, 1.0f);
    float rhw = 2.0f / (near_clip + far_clip);
    // The line is drawn at once, so it goes ahead of quads still waiting in the batch.
    ScreenLineVertex line[2] = {{x0, y0, 0.5f, rhw, colour}, {x1, y1, 0.5f, rhw, colour}};
    render_select_fvf(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenLineVertex));
}

void Renderer::draw_line_3d(float x0, float y0, float z0, float x1, float y1, float z1, float r0, float g0,
                            float b0, float r1, float g1, float b1)
{
    if (!device || !line_buffer)
        return;
    void* data = nullptr;
    if (FAILED(render_lock(line_buffer, 0, 2 * sizeof(LineVertex), &data, 0)) || !data)
        return;
    LineVertex* line = static_cast<LineVertex*>(data);
    line[0] = {x0, y0, z0, colour_argb(r0, g0, b0, 1.0f)};
    line[1] = {x1, y1, z1, colour_argb(r1, g1, b1, 1.0f)};
    line_buffer->Unlock();
    render_select_fvf(device, D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Stream 0 is bound again for each line, since the DrawPrimitiveUP calls of the 2D code leave
    // it unset.
    render_bind_stream(device, 0, line_buffer, sizeof(LineVertex));
    device->DrawPrimitive(D3DPT_LINELIST, 0, 1);
}

// Writes the corners into the quad buffer and draws them as one primitive.
static void draw_through_quad_buffer(Renderer& r, const ObjectVertex* const* corners, int count, DWORD colour,
                                     D3DPRIMITIVETYPE type, UINT primitives)
{
    if (!r.device || !r.quad_buffer)
        return;
    void* data = nullptr;
    // Four corners lock 96 bytes and three lock 72, from the start of the buffer, replacing the
    // previous primitive. Count, type and primitives have to agree: 4 corners with a fan of 2, or
    // 3 with a list of 1.
    if (FAILED(render_lock(r.quad_buffer, 0, static_cast<UINT>(count * sizeof(QuadVertex)), &data, 0)) || !data)
        return;
    QuadVertex* out = static_cast<QuadVertex*>(data);
    for (int i = 0; i < count; ++i) {
        const ObjectVertex* v = corners[i];
        out[i] = {v->position.x, v->position.y, v->position.z, colour, v->uv0.u, v->uv0.v};
    }
    r.quad_buffer->Unlock();
    render_select_fvf(r.device, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    render_bind_stream(r.device, 0, r.quad_buffer, sizeof(QuadVertex));
    r.device->DrawPrimitive(type, 0, primitives);
}

void Renderer::draw_quad(const ObjectVertex* a, const ObjectVertex* b, const ObjectVertex* c, const ObjectVertex* d,
                         float r, float g, float bl, float alpha)
{
    if (!a || !b || !c || !d)
        return;
    const ObjectVertex* corners[4] = {a, b, c, d};
    draw_through_quad_buffer(*this, corners, 4, colour_argb(r, g, bl, alpha), D3DPT_TRIANGLEFAN, 2);
}

void Renderer::draw_quads(const QuadCorner* corners, int quads, float r, float g, float bl, float alpha)
{
    if (!device || !corners || quads <= 0)
        return;
    const DWORD colour = colour_argb(r, g, bl, alpha);
    // A fan of four corners draws the triangles (1, 2, 0) and (2, 3, 0), each
    // led by its provoking corner: the same corners in the same order give
    // the same interpolation, so the same pixels.
    constexpr int FAN_ORDER[6] = {1, 2, 0, 2, 3, 0};
    std::vector<QuadVertex> list;
    list.reserve(static_cast<size_t>(quads) * 6);
    for (int q = 0; q < quads; ++q)
        for (int corner : FAN_ORDER) {
            // Quad 2 owns corners 8 to 11 and reads them in the order 9, 10, 8, 10, 11, 8.
            const QuadCorner& c = corners[4 * q + corner];
            list.push_back({c.x, c.y, c.z, colour, c.u, c.v});
        }
    render_select_fvf(device, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // The vertices come from ordinary memory, so the number of quads is not tied to the size of
    // quad_buffer, and the call has copied them before list is destroyed.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(quads * 2), list.data(), sizeof(QuadVertex));
}

void Renderer::draw_triangle(const ObjectFace* face)
{
    if (!face || !face->corner[0] || !face->corner[1] || !face->corner[2])
        return;
    const ObjectVertex* corners[3] = {face->corner[0], face->corner[1], face->corner[2]};
    // x, y, z and w of the face colour serve as red, green, blue and alpha, and the one colour
    // covers all three corners.
    DWORD colour = colour_argb(face->colour.x, face->colour.y, face->colour.z, face->colour.w);
    draw_through_quad_buffer(*this, corners, 3, colour, D3DPT_TRIANGLELIST, 1);
}
