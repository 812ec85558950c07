// The list of created containers, and what happens to them around a device
// reset and when the device goes away.
#include "engine/render_steps.h"
#include "engine/container.h"
#include "engine/renderer.h"
#include "engine/renderer_log.h"
#include "engine/shader/shader_compiler.h"

#include <cstring>

ContainerList g_container_list;

ContainerList::~ContainerList()
{
    while (first)
        unlink(first);
}

bool ContainerList::contains(const VertexBufferContainer* container) const
{
    for (ContainerNode* node = first; node; node = node->next)
        if (node->container == container)
            return true;
    return false;
}

ContainerNode* ContainerList::append_node()
{
    ContainerNode* node = new ContainerNode();
    node->previous = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
    cursor_index = -1;
    return node;
}

void ContainerList::add(VertexBufferContainer* container)
{
    if (!container || contains(container))
        return;
    append_node()->container = container;
}

void ContainerList::unlink(ContainerNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last = node->previous;
    if (iterator == node)
        iterator = first;
    delete node;
    --count;
    cursor_index = -1;
}

void ContainerList::remove(VertexBufferContainer* container)
{
    for (ContainerNode* node = first; node; node = node->next)
        if (node->container == container) {
            unlink(node);
            return;
        }
}

void ContainerList::on_lost_device(RenderDevice* device)
{
    for (iterator = first; iterator; iterator = iterator->next) {
        VertexBufferContainer* c = iterator->container;
        if (c->device == device && (c->flags & CONTAINER_HAS_EFFECT) && c->effect)
            c->effect->OnLostDevice();
    }
}

void ContainerList::on_reset_device(RenderDevice* device)
{
    for (iterator = first; iterator; iterator = iterator->next) {
        VertexBufferContainer* c = iterator->container;
        if (c->device != device || !(c->flags & CONTAINER_HAS_EFFECT) || !c->effect)
            continue;
        c->effect->OnResetDevice();
        render_restore_container_technique(c->effect);
    }
}

void ContainerList::release_buffers(RenderDevice* device)
{
    for (iterator = first; iterator; iterator = iterator->next) {
        VertexBufferContainer* c = iterator->container;
        if (c->device != device)
            continue;
        renderer_trace("vertex buffer container release");
        c->unlock_vertices();
        c->unlock_indices();
        release_and_clear(c->index_buffer);
        release_and_clear(c->vertex_buffer);
        for (int s = 0; c->streams && s < c->stream_count; ++s)
            release_and_clear(c->streams[s]);
    }
}

void ContainerList::restore_buffers(RenderDevice* device)
{
    for (iterator = first; iterator; iterator = iterator->next) {
        VertexBufferContainer* c = iterator->container;
        if (c->device != device || !device)
            continue;
        const bool skinned = c->format >= 32;
        const int base = skinned ? c->format - 32 : c->format;
        create_vertex_buffer(c->vertex_capacity, device, &c->vertex_buffer, skinned, base, true, c->dynamic != 0);
        if (c->index_capacity > 0 &&
            FAILED(render_create_index_buffer(device, static_cast<UINT>(c->index_capacity * c->index_bytes),
                                              render_container_index_usage(),
                                              c->index_bytes == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                              D3DPOOL_DEFAULT, &c->index_buffer)))
            c->index_buffer = nullptr;
        c->lock_vertices();
        if (c->locked_vertices && c->vertex_copy)
            memcpy(c->locked_vertices, c->vertex_copy, static_cast<size_t>(c->vertex_capacity) * c->stride);
        c->unlock_vertices();
        c->lock_indices();
        if (c->locked_indices && c->index_copy && c->index_bytes == 2)
            memcpy(c->locked_indices, c->index_copy, static_cast<size_t>(c->index_capacity) * 2);
        c->unlock_indices();
        for (int s = 0; c->streams && s < c->stream_count; ++s)
            create_vertex_buffer(c->vertex_capacity, device, &c->streams[s], skinned, base, true, c->dynamic != 0);
    }
}

void ContainerList::remove_device(RenderDevice* device)
{
    ContainerNode* node = first;
    while (node) {
        ContainerNode* next = node->next;
        VertexBufferContainer* c = node->container;
        if (c->device == device) {
            // The effect and buffers belong to the device: they go with it.
            c->release_effect_textures();
            release_and_clear(c->effect);
            if (c->compiler) {
                c->compiler->release();
                delete c->compiler;
                c->compiler = nullptr;
            }
            c->flags &= ~CONTAINER_HAS_EFFECT;
            c->unlock_vertices();
            c->unlock_indices();
            release_and_clear(c->index_buffer);
            release_and_clear(c->vertex_buffer);
            for (int s = 0; c->streams && s < c->stream_count; ++s)
                release_and_clear(c->streams[s]);
            c->device = nullptr;
            unlink(node);
        }
        node = next;
    }
}
