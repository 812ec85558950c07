// Draw calls: the vertex layout in force, the program for the state (built
// once per state key), the attribute bindings and the GL draw.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_frame_capture_hooks.h"
#include "platform/d3d9/d3d9_screen_cull.h"
#include "platform/d3d9/d3d9_vertex_input.h"

namespace {

// The generated vertex side's inputs.
const D3DGLSLVertexInput FIXED_INPUTS[] = {
    {D3DDECLUSAGE_POSITION, 0, D3D9_LOC_POSITION},
    {D3DDECLUSAGE_NORMAL, 0, D3D9_LOC_NORMAL},
    {D3DDECLUSAGE_COLOR, 0, D3D9_LOC_DIFFUSE},
    {D3DDECLUSAGE_COLOR, 1, D3D9_LOC_SPECULAR},
    {D3DDECLUSAGE_TEXCOORD, 0, D3D9_LOC_TEXCOORD0 + 0},
    {D3DDECLUSAGE_TEXCOORD, 1, D3D9_LOC_TEXCOORD0 + 1},
    {D3DDECLUSAGE_TEXCOORD, 2, D3D9_LOC_TEXCOORD0 + 2},
    {D3DDECLUSAGE_TEXCOORD, 3, D3D9_LOC_TEXCOORD0 + 3},
    {D3DDECLUSAGE_TEXCOORD, 4, D3D9_LOC_TEXCOORD0 + 4},
    {D3DDECLUSAGE_TEXCOORD, 5, D3D9_LOC_TEXCOORD0 + 5},
    {D3DDECLUSAGE_TEXCOORD, 6, D3D9_LOC_TEXCOORD0 + 6},
    {D3DDECLUSAGE_TEXCOORD, 7, D3D9_LOC_TEXCOORD0 + 7},
    {D3DDECLUSAGE_POSITION, 1, D3D9_LOC_POSITION1},
    {D3DDECLUSAGE_NORMAL, 1, D3D9_LOC_NORMAL1},
};

// Finds the element that feeds a shader input, or null. Transformed positions count as ordinary
// ones, so both kinds of layout reach the same position input. The pointer leads into the vector
// and lasts only as long as its contents.
const D3DVERTEXELEMENT9* find_element(const std::vector<D3DVERTEXELEMENT9>& elements, BYTE usage, BYTE index)
{
    for (const D3DVERTEXELEMENT9& e : elements) {
        BYTE u = e.Usage == D3DDECLUSAGE_POSITIONT ? (BYTE)D3DDECLUSAGE_POSITION : e.Usage;
        if (u == usage && e.UsageIndex == index)
            return &e;
    }
    return nullptr;
}

// Matches the usage exactly, unlike find_element, because build_vertex_key must tell a transformed
// position from an ordinary one.
bool has_usage(const std::vector<D3DVERTEXELEMENT9>& elements, BYTE usage, BYTE index)
{
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == usage && e.UsageIndex == index)
            return true;
    return false;
}

// Translates a primitive type and count into a GL mode and a vertex count: four triangles take 12
// vertices as a list but 6 as a strip or fan. The outputs are meaningful only when it returns
// true.
bool primitive_mode(D3DPRIMITIVETYPE type, UINT count, GLenum& mode, UINT& vertices)
{
    switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; vertices = count; break;
    case D3DPT_LINELIST: mode = GL_LINES; vertices = count * 2; break;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; vertices = count + 1; break;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; vertices = count * 3; break;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; vertices = count + 2; break;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertices = count + 2; break;
    default: return false;
    }
    // The products above may wrap for a huge count, but such a count is refused here. At the limit
    // a triangle list has 0x3000000 vertices, which still fits a GLsizei.
    return count > 0 && count <= 0x1000000;
}

}  // namespace

// Returns the layout in force, a declaration taking precedence over a vertex format code. The
// result refers to the declaration or to the member list, so it must not be kept across a layout
// change.
const std::vector<D3DVERTEXELEMENT9>& D3D9Device::current_elements()
{
    if (m_declaration)
        return m_declaration->elements();
    // Decoded once and kept until SetFVF clears it. A code of zero leaves the list empty, which
    // the draw calls refuse.
    if (m_fvf_elements.empty() && m_fvf != 0)
        m_fvf_elements = d3d9_fvf_elements(m_fvf, nullptr);
    return m_fvf_elements;
}

// Fills the vertex half of the key and relies on the caller having zeroed it. The early returns
// leave irrelevant fields at zero, so draws that differ only in unused state share one program.
void D3D9Device::build_vertex_key(const std::vector<D3DVERTEXELEMENT9>& elements, D3D9VertexKey& key)
{
    const DWORD* rs = m_render_states;
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i)
        key.texcoord_index[i] = (uint8_t)(m_stage_states[i][D3DTSS_TEXCOORDINDEX] & 7);
    key.pretransformed = has_usage(elements, D3DDECLUSAGE_POSITIONT, 0);
    // Transformed vertices are already on screen, so tweening and lighting cannot matter.
    if (key.pretransformed)
        return;
    // Tweening needs a second position; without one in the layout the mode is ignored.
    key.tween = rs[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && has_usage(elements, D3DDECLUSAGE_POSITION, 1);
    key.lighting = rs[D3DRS_LIGHTING] != 0;
    if (!key.lighting)
        return;
    key.has_diffuse = has_usage(elements, D3DDECLUSAGE_COLOR, 0);
    key.has_specular = has_usage(elements, D3DDECLUSAGE_COLOR, 1);
    key.color_vertex = rs[D3DRS_COLORVERTEX] != 0;
    key.local_viewer = rs[D3DRS_LOCALVIEWER] != 0;
    key.normalize_normals = rs[D3DRS_NORMALIZENORMALS] != 0;
    key.diffuse_source = (uint8_t)rs[D3DRS_DIFFUSEMATERIALSOURCE];
    key.ambient_source = (uint8_t)rs[D3DRS_AMBIENTMATERIALSOURCE];
    key.specular_source = (uint8_t)rs[D3DRS_SPECULARMATERIALSOURCE];
    key.emissive_source = (uint8_t)rs[D3DRS_EMISSIVEMATERIALSOURCE];
    key.light_count = (uint8_t)m_active_light_count;
    // Types are recorded by slot, not by light number, so two point lights give the same key
    // whichever indices they have.
    for (UINT i = 0; i < m_active_light_count; ++i)
        key.light_types[i] = (uint8_t)m_lights[m_active_lights[i]].light.Type;
}

// Records the leading run of active stages; the first stage that ends it also cuts off those
// above. With stages 0 and 1 active and 2 disabled, stage_count is 2 whatever stage 3 holds.
void D3D9Device::build_pixel_key(D3D9PixelKey& key)
{
    key.specular_add = m_render_states[D3DRS_SPECULARENABLE] != 0;
    for (int i = 0; i < D3D9_MAX_TEXTURE_STAGES; ++i) {
        const DWORD* ts = m_stage_states[i];
        // Values beyond the last defined operation end the chain just as a disabled stage does.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || ts[D3DTSS_COLOROP] > D3DTOP_LERP)
            break;
        // A stage whose first colour argument is a texture it does not have
        // is disabled, and the stages above it with it, as Direct3D's
        // reference rasterizer does: an untextured stage 0 draws the diffuse
        // colour, and an untextured stage 1 leaves the colour below it.
        if (!m_textures[i] && (ts[D3DTSS_COLORARG1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
            break;
        D3D9StageKey& stage = key.stages[i];
        stage.color_op = (uint8_t)ts[D3DTSS_COLOROP];
        stage.color_args[0] = (uint8_t)ts[D3DTSS_COLORARG0];
        stage.color_args[1] = (uint8_t)ts[D3DTSS_COLORARG1];
        stage.color_args[2] = (uint8_t)ts[D3DTSS_COLORARG2];
        // Clamped rather than cut to eight bits, since 260 would otherwise become 4, a valid
        // operation. The colour op needs no clamp because the test above has bounded it.
        stage.alpha_op = (uint8_t)std::min<DWORD>(ts[D3DTSS_ALPHAOP], 255);
        stage.alpha_args[0] = (uint8_t)ts[D3DTSS_ALPHAARG0];
        stage.alpha_args[1] = (uint8_t)ts[D3DTSS_ALPHAARG1];
        stage.alpha_args[2] = (uint8_t)ts[D3DTSS_ALPHAARG2];
        // Can still be false here: a stage may name the texture in another argument, or not at
        // all.
        stage.texture_bound = m_textures[i] != nullptr;
        key.stage_count = (uint8_t)(i + 1);
    }
}

// Builds the key from the current state, finds or builds its program, and sets the input map that
// setup_attributes walks. The key must cover every state that shapes the generated source, or two
// different programs would share one entry.
D3D9Program* D3D9Device::select_program(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    D3D9ProgramKey key;
    // Clears padding as well as fields, and gives the two build functions the zeroed parts they
    // expect.
    memset(&key, 0, sizeof key);
    key.flat = m_render_states[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    DWORD alpha_func = m_render_states[D3DRS_ALPHAFUNC];
    // A test that always passes is the same as no test, so it leaves alpha_func at zero, as does a
    // function out of range. That avoids a second program with the same effect.
    if (m_render_states[D3DRS_ALPHATESTENABLE] && alpha_func >= D3DCMP_NEVER && alpha_func < D3DCMP_ALWAYS)
        key.alpha_func = (uint8_t)alpha_func;
    // With a shader bound its id stands for the whole vertex side, and key.vertex stays zero so
    // that fixed-function state cannot split the cache. The pixel side works the same way.
    if (m_vertex_shader)
        key.vertex_shader = m_vertex_shader->id();
    else
        build_vertex_key(elements, key.vertex);
    if (m_pixel_shader)
        key.pixel_shader = m_pixel_shader->id();
    else
        build_pixel_key(key.pixel);
    D3D9Program* program = m_programs.find(key);
    // Source text is put together only on a miss; a hit costs just the key and the lookup.
    if (!program) {
        std::string vertex = d3d9_vertex_prelude(key.flat) +
                             (m_vertex_shader ? m_vertex_shader->body() : d3d9_generate_vertex_body(key.vertex));
        std::string pixel = d3d9_pixel_prelude(key.flat, key.alpha_func) +
                            (m_pixel_shader ? m_pixel_shader->body() : d3d9_generate_pixel_body(key.pixel));
        program = m_programs.add(key, vertex, pixel);
    }
    // Set on a hit too, since the map still holds the inputs of whichever program was selected
    // last.
    if (m_vertex_shader)
        m_input_map = m_vertex_shader->inputs();
    else
        m_input_map.assign(std::begin(FIXED_INPUTS), std::end(FIXED_INPUTS));
    return program;
}

// Points every input of the current program at its vertex data, or gives it a constant when the
// layout or the stream has none. A non-zero up_buffer stands in for stream 0, whose stride and
// offset still come from streams.
void D3D9Device::setup_attributes(const std::vector<D3DVERTEXELEMENT9>& elements, const D3D9Stream* streams,
                                  GLuint up_buffer)
{
    uint32_t enabled = 0;
    // Starting from zero forces a bind for the first input, so nothing is assumed about what GL
    // had bound before.
    GLuint bound = 0;
    for (const D3DGLSLVertexInput& input : m_input_map) {
        const D3DVERTEXELEMENT9* e = find_element(elements, input.usage, input.usage_index);
        D3D9AttributeFormat format = {};
        GLuint buffer = 0;
        if (e && d3d9_attribute_format(e->Type, format)) {
            const D3D9Stream& stream = streams[e->Stream];
            buffer = up_buffer && e->Stream == 0 ? up_buffer : stream.buffer ? stream.buffer->gl_buffer() : 0;
            if (buffer) {
                if (buffer != bound)
                    glBindBuffer(GL_ARRAY_BUFFER, buffer);
                bound = buffer;
                // GL takes the buffer from the binding at the time of this call, which is why the
                // bind comes first. The pointer is a byte offset: a stream offset of 64 and an
                // element at 12 give 76.
                glVertexAttribPointer(input.reg, format.size, format.type, format.normalized,
                                      (GLsizei)stream.stride, (const void*)(uintptr_t)(stream.offset + e->Offset));
                enabled |= 1u << input.reg;
                // Arrays left on by the previous setup are not enabled again.
                if (!(m_enabled_attributes & (1u << input.reg)))
                    glEnableVertexAttribArray(input.reg);
                continue;
            }
        }
        // A missing colour is opaque white (the specular one black); anything else reads (0, 0, 0, 1).
        if (input.usage == D3DDECLUSAGE_COLOR && (m_vertex_shader || input.usage_index == 0))
            glVertexAttrib4f(input.reg, 1, 1, 1, 1);
        else if (input.usage == D3DDECLUSAGE_COLOR)
            glVertexAttrib4f(input.reg, 0, 0, 0, 0);
        else
            glVertexAttrib4f(input.reg, 0, 0, 0, 1);
    }
    // Arrays that were on and are not used now. If locations 0, 1 and 3 were on and only 0 and 1
    // are used, location 3 is turned off. Left on, it would read its old buffer instead of the
    // constant set above.
    uint32_t stale = m_enabled_attributes & ~enabled;
    for (GLuint i = 0; i < 16; ++i)
        if (stale & (1u << i))
            glDisableVertexAttribArray(i);
    m_enabled_attributes = enabled;
}

// Brings GL in line with the device state before a draw. False means there is nothing to draw
// with, which the callers report as success.
bool D3D9Device::prepare_draw(const std::vector<D3DVERTEXELEMENT9>& elements, const D3D9Stream* streams,
                              GLuint up_buffer)
{
    if (!m_render_target)
        return false;
    // The steps below issue GL calls, so the context has to be current first.
    make_current();
    apply_framebuffer();
    apply_render_states();
    if (m_program_dirty || !m_program) {
        D3D9Program* program = select_program(elements);
        bool changed = program != m_program;
        // Another program may read other inputs at other locations, so the attributes are set up
        // again even if the streams are unchanged.
        if (changed)
            m_attributes_dirty = true;
        m_program = program;
        m_program_dirty = false;
        if (changed && m_program && m_program->program)
            glUseProgram(m_program->program);
    }
    // A program without a GL object stays in m_program, so it is not selected again until some
    // state marks it dirty.
    if (!m_program || !m_program->program)
        return false;
    upload_uniforms(*m_program);
    apply_textures();
    if (m_attributes_dirty || up_buffer) {
        setup_attributes(elements, streams, up_buffer);
        // After a user-pointer draw the attributes still point into the shared upload buffer.
        // Leaving the flag set makes the next draw from streams point them back.
        m_attributes_dirty = up_buffer != 0;
    }
    return true;
}

// The highest vertex every stream used by the layout can supply, from its size.
static UINT vertex_capacity(const std::vector<D3DVERTEXELEMENT9>& elements, const D3D9Stream* streams)
{
    // Lowered by each readable element; a layout with none keeps this maximum.
    UINT capacity = 0xffffffffu;
    for (const D3DVERTEXELEMENT9& e : elements) {
        const D3D9Stream& stream = streams[e.Stream];
        D3D9AttributeFormat format = {};
        if (!d3d9_attribute_format(e.Type, format))
            continue;
        // A stream without a buffer counts as empty, so an element that reads from it makes the
        // capacity zero.
        UINT size = stream.buffer ? stream.buffer->size() : 0;
        uint64_t need = (uint64_t)stream.offset + e.Offset + format.bytes;
        // GL would read a zero stride as tightly packed: refused.
        if (size < need || stream.stride == 0)
            return 0;
        // The last vertex needs room only for this element, not for a full stride. With 100 bytes,
        // a stride of 32 and a 12-byte element at 12, need is 24 and the count is 76 / 32 + 1 = 3.
        UINT count = (UINT)((size - need) / stream.stride + 1);
        capacity = std::min(capacity, count);
    }
    return capacity;
}

// Checks the arguments, culls, prepares and draws. Bad arguments are refused first, so they fail
// even on a lost device, where a valid draw succeeds without drawing.
HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    d3d9_trace("DrawPrimitive", type, start_vertex, primitive_count);
    GLenum mode;
    UINT vertices;
    if (!primitive_mode(type, primitive_count, mode, vertices))
        return D3DERR_INVALIDCALL;
    if (lost())
        return D3D_OK;
    const std::vector<D3DVERTEXELEMENT9>& elements = current_elements();
    UINT capacity = vertex_capacity(elements, m_streams);
    // Written as a subtraction so that start plus count cannot wrap; the middle test keeps the
    // subtraction from going below zero. With capacity 3 and start 1, at most 2 vertices pass.
    if (elements.empty() || start_vertex > capacity || vertices > capacity - start_vertex)
        return D3DERR_INVALIDCALL;
    // Runs before prepare_draw, so a draw that cannot be seen costs no GL work, and pending dirty
    // flags wait for the next one.
    if (draw_outside_view(elements, type, 0, start_vertex, vertices, nullptr))
        return D3D_OK;
    if (!prepare_draw(elements, m_streams, 0))
        return D3D_OK;
    // Declared after the preparation and alive until the return, so its scope encloses the GL draw
    // itself.
    D3D9CaptureDrawScope capture(*this, mode, (GLsizei)vertices);
    glDrawArrays(mode, (GLint)start_vertex, (GLsizei)vertices);
    return D3D_OK;
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex_index, UINT min_vertex_index,
                                         UINT num_vertices, UINT start_index, UINT primitive_count)
{
    d3d9_trace("DrawIndexedPrimitive", type, base_vertex_index, min_vertex_index, num_vertices, start_index,
               primitive_count);
    GLenum mode;
    UINT indices;
    if (!primitive_mode(type, primitive_count, mode, indices) || !m_indices)
        return D3DERR_INVALIDCALL;
    UINT index_size = m_indices->index_size();
    UINT available = m_indices->size() / index_size;
    // Same wrap-proof form as in DrawPrimitive, counted in whole indices.
    if (start_index > available || indices > available - start_index)
        return D3DERR_INVALIDCALL;
    if (lost())
        return D3D_OK;
    const std::vector<D3DVERTEXELEMENT9>& elements = current_elements();
    // The vertex range is a hint only: the indices themselves must stay inside the streams.
    UINT capacity = vertex_capacity(elements, m_streams);
    UINT highest = m_indices->highest_index(start_index, indices);
    // The sum is made in 64 bits so that a large base cannot wrap. Capacity is a count, so with 3
    // vertices the highest index plus base may be at most 2.
    if (elements.empty() || base_vertex_index < 0 || (uint64_t)highest + (UINT)base_vertex_index >= capacity)
        return D3DERR_INVALIDCALL;
    if (draw_outside_view(elements, type, base_vertex_index, start_index, indices, m_indices))
        return D3D_OK;
    if (!prepare_draw(elements, m_streams, 0))
        return D3D_OK;
    // The element binding belongs to the vertex array: bound again only when the index buffer changed.
    if (m_bound_element_buffer != m_indices->gl_buffer()) {
        m_bound_element_buffer = m_indices->gl_buffer();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_bound_element_buffer);
    }
    D3D9CaptureDrawScope capture(*this, mode, (GLsizei)indices);
    // The start is passed in bytes: index 6 of a 16-bit buffer is offset 12. GL adds the base
    // vertex to each index it fetches, so the attribute pointers need not move.
    glDrawElementsBaseVertex(mode, (GLsizei)indices, index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             (const void*)(uintptr_t)(start_index * index_size), base_vertex_index);
    return D3D_OK;
}

// Draws from caller memory by copying it into m_up_buffer and treating that as stream 0. Only the
// first vertices * stride bytes of data are read into the buffer.
HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* data, UINT stride)
{
    d3d9_trace("DrawPrimitiveUP", type, primitive_count, data, stride);
    GLenum mode;
    UINT vertices;
    // The size is worked out in 64 bits and capped at 256 MiB, so the upload size below cannot
    // overflow.
    if (!primitive_mode(type, primitive_count, mode, vertices) || !data || stride == 0 ||
        (uint64_t)vertices * stride > 0x10000000u)
        return D3DERR_INVALIDCALL;
    // As on Windows, a user-pointer draw leaves stream 0 unset.
    if (m_streams[0].buffer) {
        m_streams[0].buffer->unbind_ref();
        // Happens before the lost check, so the stream is cleared even when nothing gets drawn.
        m_streams[0] = {};
        m_attributes_dirty = true;
    }
    if (lost())
        return D3D_OK;
    const std::vector<D3DVERTEXELEMENT9>& elements = current_elements();
    if (elements.empty())
        return D3DERR_INVALIDCALL;
    for (const D3DVERTEXELEMENT9& e : elements) {
        D3D9AttributeFormat format = {};
        // There is just one block of data, so elements of other streams are refused, and a
        // readable element must end within the stride or the last vertex would read past the
        // upload.
        if (e.Stream != 0 || (d3d9_attribute_format(e.Type, format) && e.Offset + format.bytes > stride))
            return D3DERR_INVALIDCALL;
    }
    // Points are left out: their size can reach back over the edge; so are
    // draws through a vertex shader, which places the vertices itself.
    if (type != D3DPT_POINTLIST && !m_vertex_shader &&
        d3d9_screen_vertices_outside(elements, data, vertices, stride, m_viewport))
        return D3D_OK;
    D3D9Stream streams[2] = {{nullptr, 0, stride}, {}};
    make_current();
    glBindBuffer(GL_ARRAY_BUFFER, m_up_buffer);
    // Giving the buffer new storage on each draw lets GL keep the old contents for draws still in
    // progress, instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertices * stride, data, GL_STREAM_DRAW);
    if (!prepare_draw(elements, streams, m_up_buffer))
        return D3D_OK;
    D3D9CaptureDrawScope capture(*this, mode, (GLsizei)vertices);
    glDrawArrays(mode, 0, (GLsizei)vertices);
    return D3D_OK;
}
