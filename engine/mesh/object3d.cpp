#include "engine/mesh/object3d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

Object3D::~Object3D()
{
    destroy();
}

bool Object3D::allocate(int32_t new_vertex_count, int32_t new_face_count)
{
    if (new_vertex_count < 0) new_vertex_count = 0;
    if (new_face_count < 0) new_face_count = 0;
    vertices = new (std::nothrow) ObjectVertex[size_t(new_vertex_count)]();
    faces = new (std::nothrow) ObjectFace[size_t(new_face_count)]();
    if (!vertices || !faces) {
        delete[] vertices;
        delete[] faces;
        vertices = nullptr;
        faces = nullptr;
        vertex_count = face_count = 0;
        return false;
    }
    vertex_count = new_vertex_count;
    face_count = new_face_count;
    return true;
}

void Object3D::link_faces()
{
    for (int32_t f = 0; f < face_count; f++)
        for (int k = 0; k < 3; k++) faces[f].corner[k] = vertices + faces[f].vertex[k];
}

void Object3D::destroy()
{
    delete[] vertices;
    delete[] faces;
    delete[] skin;
    for (int32_t k = 0; k < frame_count && k < OBJECT_MAX_FRAMES; k++) {
        delete[] frames[k];
        frames[k] = nullptr;
    }
    ::free(frame_names);
    vertices = nullptr;
    faces = nullptr;
    skin = nullptr;
    frame_names = nullptr;
    frame_names_size = 0;
    vertex_count = face_count = frame_count = 0;
}

size_t Object3D::text_length() const
{
    if (!frame_names || frame_names_size == 0) return 0;
    const size_t last = frame_names_size - 1;  // never read beyond the block
    if (frame_count <= 0) return strnlen(frame_names, last);
    size_t offset = 0;
    for (int32_t k = 0; k < frame_count; k++) {
        if (k > 0) offset++;
        while (offset < last && frame_names[offset]) offset++;
        if (offset >= last) return last;
    }
    return offset;
}

void Object3D::copy_frame_names_from(const Object3D& source)
{
    if (!source.frame_names) return;
    const size_t n = source.text_length();
    frame_names = static_cast<char*>(calloc(n + 1, 1));
    if (!frame_names) return;
    memcpy(frame_names, source.frame_names, n);
    frame_names_size = n + 1;
}

Object3D* Object3D::clone() const
{
    Object3D* copy = new Object3D;
    memcpy(copy->name, name, sizeof name);
    if (!copy->allocate(vertex_count, face_count)) return copy;
    memcpy(static_cast<void*>(copy->vertices), vertices, sizeof(ObjectVertex) * size_t(vertex_count));
    memcpy(static_cast<void*>(copy->faces), faces, sizeof(ObjectFace) * size_t(face_count));
    for (int32_t k = 0; k < frame_count && k < OBJECT_MAX_FRAMES; k++) {
        copy->frames[k] = new FrameVertex[size_t(vertex_count)];
        memcpy(static_cast<void*>(copy->frames[k]), frames[k], sizeof(FrameVertex) * size_t(vertex_count));
        copy->frame_count = k + 1;
    }
    copy->copy_frame_names_from(*this);
    copy->pivot = pivot;
    copy->texture_switch = texture_switch;
    copy->link_faces();
    return copy;
}

Object3D* Object3D::extract_material(int32_t material)
{
    for (int32_t v = 0; v < vertex_count; v++) vertices[v].tag = 0;
    int32_t kept_faces = 0;
    for (int32_t f = 0; f < face_count; f++) {
        if (faces[f].material != material) continue;
        for (int k = 0; k < 3; k++) vertices[faces[f].vertex[k]].tag = 1;
        kept_faces++;
    }
    int32_t* new_index = new int32_t[size_t(vertex_count) + 1];
    int32_t kept_vertices = 0;
    for (int32_t v = 0; v < vertex_count; v++) new_index[v] = vertices[v].tag == 1 ? kept_vertices++ : -1;

    Object3D* out = new Object3D;
    memcpy(out->name, name, sizeof name);
    out->allocate(kept_vertices, kept_faces);
    const int32_t frames_kept = frame_count < OBJECT_MAX_FRAMES ? frame_count : OBJECT_MAX_FRAMES;
    for (int32_t k = 0; k < frames_kept; k++) out->frames[k] = new FrameVertex[size_t(kept_vertices)];
    out->frame_count = frames_kept;
    out->copy_frame_names_from(*this);

    for (int32_t v = 0; v < vertex_count && out->vertex_count == kept_vertices; v++) {
        const int32_t n = new_index[v];
        if (n < 0) continue;
        const ObjectVertex& s = vertices[v];
        ObjectVertex& d = out->vertices[n];
        d.position = s.position;
        d.normal = s.normal;
        d.uv0 = s.uv0;
        d.uv1 = s.uv1;
        d.colour = s.colour;
        memcpy(d.blend_weights, s.blend_weights, sizeof d.blend_weights);
        memcpy(d.blend_indices, s.blend_indices, sizeof d.blend_indices);
        for (int32_t k = 0; k < frames_kept; k++) out->frames[k][n] = frames[k][v];
    }
    int32_t next_face = 0;
    for (int32_t f = 0; f < face_count && next_face < out->face_count; f++) {
        const ObjectFace& s = faces[f];
        if (s.material != material) continue;
        ObjectFace& d = out->faces[next_face++];
        for (int k = 0; k < 3; k++) d.vertex[k] = new_index[s.vertex[k]];
        d.normal = s.normal;
        d.material = s.material;
        d.texture = s.texture;
        d.texture2 = s.texture2;
        d.group = s.group;
        d.colour = s.colour;
        for (int k = 0; k < 3; k++) d.uv[k] = s.uv[k];
    }
    delete[] new_index;
    out->link_faces();
    out->pivot = pivot;
    out->texture_switch = texture_switch;
    return out;
}

void Object3D::extract_material_into(Object3D& destination, int32_t material)
{
    Object3D* built = extract_material(material);
    destination.destroy();
    memcpy(destination.name, built->name, sizeof name);
    destination.vertex_count = built->vertex_count;
    destination.face_count = built->face_count;
    destination.pivot = built->pivot;
    destination.vertices = built->vertices;
    destination.faces = built->faces;
    destination.skin = built->skin;
    memcpy(destination.frames, built->frames, sizeof frames);
    destination.frame_count = built->frame_count;
    destination.current_frame = built->current_frame;
    destination.stage1_texture = built->stage1_texture;
    destination.texture_switch = built->texture_switch;
    destination.pivot_rotation = built->pivot_rotation;
    destination.frame_names = built->frame_names;
    destination.frame_names_size = built->frame_names_size;
    // The arrays now belong to the destination.
    built->vertices = nullptr;
    built->faces = nullptr;
    built->skin = nullptr;
    memset(built->frames, 0, sizeof built->frames);
    built->frame_count = 0;
    built->frame_names = nullptr;
    delete built;
}

Object3D* Object3D::flipped_copy() const
{
    Object3D* copy = new Object3D;
    memcpy(copy->name, name, sizeof name);
    if (!copy->allocate(vertex_count, face_count)) return copy;
    for (int32_t v = 0; v < vertex_count; v++) {
        copy->vertices[v] = vertices[v];
        copy->vertices[v].normal.set(-vertices[v].normal.x, -vertices[v].normal.y, -vertices[v].normal.z);
    }
    for (int32_t f = 0; f < face_count; f++) {
        const ObjectFace& s = faces[f];
        ObjectFace& d = copy->faces[f];
        d = s;
        const int order[3] = {0, 2, 1};
        for (int k = 0; k < 3; k++) {
            d.vertex[k] = s.vertex[order[k]];
            d.uv[k] = s.uv[order[k]];
        }
        d.normal.set(-s.normal.x, -s.normal.y, -s.normal.z);
    }
    copy->link_faces();
    copy->pivot = pivot;
    copy->texture_switch = texture_switch;
    return copy;
}

void Object3D::clear_face_tags()
{
    for (int32_t v = 0; v < vertex_count; v++) vertices[v].tag = 0;
    for (int32_t f = 0; f < face_count; f++) {
        faces[f].material = 0;
        faces[f].texture = 0;
        faces[f].texture2 = 0;
        faces[f].group = 0;
    }
}

void Object3D::make_sphere(float radius, int n, int mirrored)
{
    if (n < 3) return;
    const float pi = 3.14159265358979f;
    allocate(n * n + 1, 2 * n * (n - 1));
    strcpy(name, "OBJ");
    for (int i = 0; i <= n - 2; i++) {
        const float t = float(i) * pi / float(n - 2);
        const float rho = radius * sinf(t);
        const float z = -radius * cosf(t);
        const float v = asinf(z / radius) / pi + 0.5f;
        for (int j = 0; j <= n; j++) {
            float phi = 2.0f * pi * float(j) / float(n);
            if (j & 1) phi += pi / (2.0f * float(n));
            float u;
            if (!mirrored) {
                u = float(j) / float(n);
            } else {
                const int h = n / 2;
                u = j < h ? float(j) / float(h) : 1.0f - float(j - h) / float(h);
            }
            ObjectVertex& vx = vertices[2 + i * (n + 1) + j];
            vx.position.set(rho * cosf(phi), rho * sinf(phi), z);
            vx.uv0.set(u, v);
            vx.colour.set(1, 1, 1, 1);
        }
    }
    vertices[0].position.set(0, 0, -radius);
    vertices[0].uv0.set(0, 0);
    vertices[0].colour.set(0, 0, 0, 1);
    vertices[1].position.set(0, 0, radius);
    vertices[1].uv0.set(0, 0);
    vertices[1].colour.set(1, 1, 1, 1);
    auto set_face = [this](int f, int a, int b, int c) {
        faces[f].vertex[0] = a;
        faces[f].vertex[1] = b;
        faces[f].vertex[2] = c;
        faces[f].colour.set(1, 1, 1, 1);
        faces[f].material = 0;
    };
    int f = 0;
    for (int b = 0; b <= n - 3; b++) {
        for (int k = 0; k < n; k++) {
            const int p = 2 + b * (n + 1) + k;
            const int q = p + n + 1;
            set_face(f++, p + 1, q, p);
            set_face(f++, p + 1, q + 1, q);
        }
    }
    const int last_ring = 2 + (n - 2) * (n + 1);
    for (int k = 0; k < n; k++) {
        set_face(2 * n * (n - 2) + k, 0, 3 + k, 2 + k);
        set_face(2 * n * (n - 2) + n + k, 1, last_ring + k, last_ring + k + 1);
    }
    link_faces();
    compute_welded_normals(-1);
    clear_face_tags();
}

void Object3D::set_quad(int f, int a, int b, int c, int d)
{
    if (f < 0 || f + 1 >= face_count) return;
    const int first[3] = {a, b, c};
    const int second[3] = {a, c, d};
    const float first_uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    const float second_uv[3][2] = {{0, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 3; k++) {
        faces[f].vertex[k] = first[k];
        faces[f].uv[k].set(first_uv[k][0], first_uv[k][1]);
        faces[f + 1].vertex[k] = second[k];
        faces[f + 1].uv[k].set(second_uv[k][0], second_uv[k][1]);
    }
    faces[f].material = 0;
    faces[f + 1].material = 0;
}

void Object3D::transform(const Mat4& world, const Mat4& normal_matrix)
{
    for (int32_t v = 0; v < vertex_count; v++) {
        transform_point(vertices[v].transformed_position, vertices[v].position, world);
        transform_point(vertices[v].transformed_normal, vertices[v].normal, normal_matrix);
    }
    for (int32_t f = 0; f < face_count; f++) transform_point(faces[f].transformed_normal, faces[f].normal, normal_matrix);
}

void Object3D::apply_transform(Mat4 position_matrix, Mat4 normal_matrix)
{
    Vec3 t;
    for (int32_t v = 0; v < vertex_count; v++) {
        vertices[v].position = transform_point(t, vertices[v].position, position_matrix);
        vertices[v].normal = transform_point(t, vertices[v].normal, normal_matrix);
    }
    for (int32_t f = 0; f < face_count; f++) faces[f].normal = transform_point(t, faces[f].normal, normal_matrix);
    for (int32_t k = 0; k < frame_count && k < OBJECT_MAX_FRAMES; k++) {
        for (int32_t v = 0; v < vertex_count; v++) {
            frames[k][v].position = transform_point(t, frames[k][v].position, position_matrix);
            frames[k][v].normal = transform_point(t, frames[k][v].normal, normal_matrix);
        }
    }
}

Vec3 Object3D::centroid() const
{
    Vec3 sum;
    if (vertex_count <= 0) return sum;
    for (int32_t v = 0; v < vertex_count; v++) sum = sum.add(vertices[v].position);
    sum.set(sum.x / float(vertex_count), sum.y / float(vertex_count), sum.z / float(vertex_count));
    return sum;
}

void Object3D::recentre()
{
    const Vec3 c = centroid();
    for (int32_t v = 0; v < vertex_count; v++) vertices[v].position = vertices[v].position.sub(c);
    for (int32_t k = 0; k < frame_count && k < OBJECT_MAX_FRAMES; k++)
        for (int32_t v = 0; v < vertex_count; v++) frames[k][v].position = frames[k][v].position.sub(c);
}
