// Containers with draw runs from an object: vertices shared within a
// material and duplicated between materials, triangles grouped by texture and
// draw group, then by material.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int MATERIAL_SLOTS = 8;
constexpr int TEXTURE_ID_LIMIT = 2048;
constexpr int SECOND_ID_LIMIT = 512;
// Keys of faces without a (valid) texture sort after every texture.
constexpr uint64_t KEY_NO_TEXTURE = uint64_t(1) << 40;
constexpr uint64_t KEY_NO_SECOND = uint64_t(1) << 41;

struct KeyNode {
    uint64_t key = 0;
    std::vector<int> faces[MATERIAL_SLOTS];
    KeyNode* next = nullptr;
    KeyNode* previous = nullptr;
};

// Key nodes in ascending key order; a search starts where the last one ended.
struct KeyList {
    KeyNode* first = nullptr;
    KeyNode* last = nullptr;
    KeyNode* cursor = nullptr;

    ~KeyList()
    {
        while (first) {
            KeyNode* next = first->next;
            delete first;
            first = next;
        }
    }

    KeyNode* insert_before(KeyNode* place, uint64_t key)
    {
        KeyNode* node = new KeyNode();
        node->key = key;
        node->next = place;
        node->previous = place ? place->previous : last;
        if (node->previous)
            node->previous->next = node;
        else
            first = node;
        if (place)
            place->previous = node;
        else
            last = node;
        return node;
    }

    KeyNode* find_or_insert(uint64_t key)
    {
        KeyNode* node = cursor ? cursor : first;
        if (!node)
            return cursor = insert_before(nullptr, key);
        if (key < node->key) {
            while (node && key < node->key)
                node = node->previous;
            if (node && node->key == key)
                return cursor = node;
            return cursor = insert_before(node ? node->next : first, key);
        }
        while (node && key > node->key)
            node = node->next;
        if (node && node->key == key)
            return cursor = node;
        return cursor = insert_before(node, key);
    }
};

bool usable_face(const Object3D& object, const ObjectFace& f)
{
    if (f.material < 0 || f.material >= MATERIAL_SLOTS)
        return false;
    for (int k = 0; k < 3; ++k)
        if (f.vertex[k] < 0 || f.vertex[k] >= object.vertex_count)
            return false;
    return true;
}

uint64_t run_key(const ObjectFace& f, int32_t flags)
{
    uint64_t key = f.group;
    const bool texture_ok = f.texture >= 0 && f.texture < TEXTURE_ID_LIMIT;
    uint64_t texture = texture_ok ? static_cast<uint64_t>(f.texture) : 0;
    uint64_t second = 0;
    if (flags & CONTAINER_UV2) {
        if (f.texture2 >= 0 && f.texture2 < SECOND_ID_LIMIT)
            second = static_cast<uint64_t>(f.texture2);
        else
            key |= KEY_NO_SECOND;
    }
    key += 4 * ((texture * 512 + second) * 512);
    if (!texture_ok)
        key |= KEY_NO_TEXTURE;
    return key;
}

// Tags the corners of the usable faces of material m; the count of tagged vertices.
int tag_material(Object3D& object, int m)
{
    for (int j = 0; j < object.vertex_count; ++j)
        object.vertices[j].tag = 0;
    for (int i = 0; i < object.face_count; ++i) {
        const ObjectFace& f = object.faces[i];
        if (usable_face(object, f) && f.material == m)
            for (int k = 0; k < 3; ++k)
                object.vertices[f.vertex[k]].tag = 1;
    }
    int count = 0;
    for (int j = 0; j < object.vertex_count; ++j)
        count += object.vertices[j].tag == 1;
    return count;
}

void write_vertex(VertexBufferContainer& c, int i, const ObjectVertex& v, int32_t flags)
{
    const bool transformed = flags & CONTAINER_TRANSFORMED_POSITIONS;
    const Vec3& p = transformed ? v.transformed_position : v.position;
    c.set_position(i, p.x, p.y, p.z);
    if (flags & CONTAINER_COLOUR_WITH_ALPHA)
        c.set_color4(i, v.colour.x, v.colour.y, v.colour.z, v.colour.w);
    else if (flags & CONTAINER_COLOUR_WITHOUT_ALPHA)
        c.set_color3(i, v.colour.x, v.colour.y, v.colour.z);
    if (flags & CONTAINER_NORMALS) {
        const Vec3& n = transformed ? v.transformed_normal : v.normal;
        c.set_normal(i, n.x, n.y, n.z);
    }
    if (flags & CONTAINER_FACE_UV)
        c.set_uv0(i, v.uv0.u, v.uv0.v);
    if (flags & CONTAINER_UV2)
        c.set_uv1(i, v.uv1.u, v.uv1.v);
    if (flags & CONTAINER_SKINNED)
        for (int k = 0; k < 4; ++k) {
            c.set_blend_weight(i, k, v.blend_weights[k]);
            c.set_blend_index(i, k, v.blend_indices[k]);
        }
}

} // namespace

VertexBufferContainer* Renderer::build_container(Object3D& object, int flags)
{
    return build_container_from_object(object, flags);
}

VertexBufferContainer* Renderer::build_container_from_object(Object3D& object, int flags)
{
    VertexBufferContainer* c = new VertexBufferContainer();
    c->set_renderer(this);
    c->flags = flags;

    int top = 0;
    int faces_kept = 0;
    for (int i = 0; i < object.face_count; ++i)
        if (usable_face(object, object.faces[i])) {
            top = std::max(top, static_cast<int>(object.faces[i].material));
            ++faces_kept;
        }
    int total = 0;
    for (int m = 0; m <= top; ++m)
        total += tag_material(object, m);
    if (flags & CONTAINER_SOURCE_VERTICES)
        c->source_vertices = new int[static_cast<size_t>(total) + 1];

    int* keep_sources = c->source_vertices;
    c->source_vertices = nullptr;  // create releases a table it finds
    c->create(total, 3 * faces_kept);
    c->source_vertices = keep_sources;
    c->lock_vertices();
    std::vector<std::vector<int>> remap(static_cast<size_t>(top) + 1);
    int next = 0;
    for (int m = 0; m <= top; ++m) {
        remap[m].assign(static_cast<size_t>(std::max(object.vertex_count, 0)), -1);
        tag_material(object, m);
        for (int j = 0; j < object.vertex_count; ++j) {
            if (object.vertices[j].tag != 1)
                continue;
            write_vertex(*c, next, object.vertices[j], flags);
            remap[m][j] = next;
            if (c->source_vertices)
                c->source_vertices[next] = j;
            ++next;
        }
    }

    KeyList keys;
    for (int i = 0; i < object.face_count; ++i) {
        const ObjectFace& f = object.faces[i];
        if (usable_face(object, f))
            keys.find_or_insert(run_key(f, flags))->faces[f.material].push_back(i);
    }
    c->unlock_vertices();
    c->lock_indices();

    int triangle = 0;
    for (KeyNode* node = keys.first; node; node = node->next) {
        for (int m = 0; m <= top; ++m) {
            if (node->faces[m].empty())
                continue;
            const int first = 3 * triangle;
            int lowest = total;
            int highest = -1;
            for (int face : node->faces[m]) {
                const ObjectFace& f = object.faces[face];
                int corners[3];
                for (int k = 0; k < 3; ++k) {
                    corners[k] = remap[m][f.vertex[k]];
                    lowest = std::min(lowest, corners[k]);
                    highest = std::max(highest, corners[k]);
                }
                c->set_triangle(triangle++, corners[0], corners[1], corners[2]);
            }
            DrawRun* run = c->runs.append();
            run->first_index = first;
            run->end_index = 3 * triangle;
            run->lowest_vertex = std::max(lowest - 1, 0);
            run->vertex_limit = std::min(highest + 1, total);
            const uint32_t key = static_cast<uint32_t>(node->key);
            run->base_id = (node->key & KEY_NO_TEXTURE) ? -1 : static_cast<int16_t>((key >> 20) & 0x7FF);
            if ((flags & CONTAINER_UV2) && !(node->key & KEY_NO_SECOND))
                run->second_id = static_cast<int16_t>((key >> 11) & 0x1FF);
            else
                run->second_id = (flags & CONTAINER_UV2) ? -1 : 0;
            run->group = static_cast<int16_t>(key & 3);
            run->material = static_cast<int16_t>(m);
        }
    }
    c->unlock_indices();
    c->has_runs = 1;
    return c;
}
