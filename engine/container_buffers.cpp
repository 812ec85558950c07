// Creating, locking and releasing a container's buffers.
#include "engine/render_steps.h"
#include "engine/container.h"
#include "engine/renderer.h"
#include "engine/shader/shader_compiler.h"

#include <cstdlib>
#include <cstring>

namespace {

// 16-bit indices cannot address more vertices than this.
constexpr int INDEX16_VERTEX_LIMIT = 65536;

} // namespace

VertexBufferContainer::~VertexBufferContainer()
{
    release();
}

void VertexBufferContainer::set_renderer(Renderer* r)
{
    renderer = r;
    if (r)
        device = r->device;
}

void VertexBufferContainer::create(int vertex_count, int index_count)
{
    create_with_streams(vertex_count, index_count, 0);
}

void VertexBufferContainer::create_with_streams(int vertex_count, int index_count, int extra_streams)
{
    // Creating over live buffers would leak them.
    if (vertex_buffer || index_buffer || vertex_copy || index_copy || streams)
        release();
    if (!renderer)
        renderer = g_first_renderer;
    // The renderer's live device; the first device only without a renderer.
    if (!device)
        device = renderer ? renderer->device : g_first_device;
    if (vertex_count < 0)
        vertex_count = 0;
    if (index_count < 0)
        index_count = 0;
    if (extra_streams < 0)
        extra_streams = 0;
    dynamic = (flags & CONTAINER_STATIC) ? 0 : 1;
    vertex_capacity = draw_vertex_count = vertex_count;
    index_capacity = draw_index_count = index_count;
    stream_count = extra_streams;
    locked_vertices = nullptr;
    locked_indices = nullptr;
    has_runs = 0;
    format = container_format_for_flags(flags);
    stride = vertex_size_for_format(format);

    const bool hardware = g_hardware_vertex_processing != 0;
    index_bytes = render_index_bytes(hardware);
    g_container_list.add(this);
    // With 16-bit indices a larger mesh would draw wrong triangles: it gets no buffers.
    if (index_bytes == 2 && vertex_count > INDEX16_VERTEX_LIMIT) {
        vertex_capacity = draw_vertex_count = 0;
        index_capacity = draw_index_count = 0;
        stream_count = 0;
        return;
    }
    if (hardware) {
        vertex_copy = static_cast<uint8_t*>(calloc(static_cast<size_t>(vertex_count) * stride + 1, 1));
        index_copy = static_cast<uint16_t*>(calloc(static_cast<size_t>(index_count) + 1, sizeof(uint16_t)));
    }
    const bool skinned = format >= 32;
    const int base = skinned ? format - 32 : format;
    create_vertex_buffer(vertex_count, device, &vertex_buffer, skinned, base, hardware, dynamic != 0);
    if ((flags & CONTAINER_EXTRA_STREAMS) && stream_count > 0) {
        streams = new RenderVertexBuffer*[stream_count]();
        for (int s = 0; s < stream_count; ++s)
            create_vertex_buffer(vertex_count, device, &streams[s], skinned, base, hardware, dynamic != 0);
    } else {
        stream_count = 0;
    }
    if (device && index_count > 0) {
        const D3DFORMAT index_format = index_bytes == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
        const D3DPOOL pool = hardware ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        if (FAILED(render_create_index_buffer(device, static_cast<UINT>(index_count * index_bytes),
                                              render_container_index_usage(), index_format, pool, &index_buffer)))
            index_buffer = nullptr;
    }
}

void VertexBufferContainer::lock_vertices()
{
    if (!vertex_buffer || locked_vertices)
        return;
    void* data = nullptr;
    const DWORD lock_flags = render_container_vertex_lock_flags(g_hardware_vertex_processing && dynamic && vertex_copy);
    const UINT bytes = static_cast<UINT>(vertex_capacity) * static_cast<UINT>(stride);
    if (FAILED(render_lock(vertex_buffer, 0, render_container_lock_size(bytes), &data, lock_flags)) || !data)
        return;
    locked_vertices = static_cast<uint8_t*>(data);
    // A discarded buffer comes back undefined: the copy keeps the vertices not rewritten.
    if (lock_flags & D3DLOCK_DISCARD)
        memcpy(locked_vertices, vertex_copy, static_cast<size_t>(vertex_capacity) * stride);
}

void VertexBufferContainer::unlock_vertices()
{
    if (vertex_buffer && locked_vertices)
        vertex_buffer->Unlock();
    locked_vertices = nullptr;
}

void VertexBufferContainer::lock_indices()
{
    if (!index_buffer || locked_indices)
        return;
    void* data = nullptr;
    const UINT bytes = static_cast<UINT>(index_capacity) * static_cast<UINT>(index_bytes);
    if (FAILED(render_lock(index_buffer, 0, render_container_lock_size(bytes), &data, D3DLOCK_NOSYSLOCK)) || !data)
        return;
    locked_indices = data;
}

void VertexBufferContainer::unlock_indices()
{
    if (index_buffer && locked_indices)
        index_buffer->Unlock();
    locked_indices = nullptr;
}

void VertexBufferContainer::release()
{
    if (flags & CONTAINER_HAS_EFFECT) {
        release_effect_textures();
        release_and_clear(effect);
        if (compiler) {
            compiler->release();
            delete compiler;
            compiler = nullptr;
        }
        flags &= ~CONTAINER_HAS_EFFECT;
    }
    // A failed attach leaves a context without the flag.
    if (compiler) {
        compiler->release();
        delete compiler;
        compiler = nullptr;
    }
    release_and_clear(effect);
    unlock_vertices();
    unlock_indices();
    release_and_clear(vertex_buffer);
    release_and_clear(index_buffer);
    if (streams) {
        for (int s = 0; s < stream_count; ++s)
            release_and_clear(streams[s]);
        delete[] streams;
        streams = nullptr;
    }
    stream_count = 0;
    g_container_list.remove(this);
    free(vertex_copy);
    vertex_copy = nullptr;
    free(index_copy);
    index_copy = nullptr;
    runs.clear();
    has_runs = 0;
    delete[] source_vertices;
    source_vertices = nullptr;
    delete[] source_faces;
    source_faces = nullptr;
    if (companion) {
        companion->release();
        companion = nullptr;
    }
}

DrawRun* DrawRunList::append()
{
    DrawRun* run = new DrawRun();
    run->previous = last;
    if (last)
        last->next = run;
    else
        first = run;
    last = run;
    ++count;
    cursor_index = -1;
    return run;
}

void DrawRunList::clear()
{
    DrawRun* run = first;
    while (run) {
        DrawRun* next = run->next;
        delete run;
        run = next;
    }
    first = last = iterator = cursor = nullptr;
    count = 0;
    cursor_index = -1;
}
