// The engine's mesh in main memory: a named vertex array and triangles that
// index it, with optional animation frames and skin records; the MeshBuilder
// that concatenates transformed objects; the ByteStream the model reader takes
// its numbers from; the MaterialIdList of the per-material passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/math3d.h"

// One vertex; plain data, copied with memory copies.
struct ObjectVertex {
    int16_t tag = 0;       // scratch of the normal passes, builders and material extraction
    int16_t selected = 0;  // scratch selector of the welded and smooth normal passes
    Vec3 position;
    Vec3 transformed_position;
    Vec3 normal;
    Vec3 transformed_normal;
    Vec2 uv0;
    Vec2 uv1;
    Vec4 colour;
    float blend_weights[4] = {};
    uint8_t blend_indices[4] = {};
};

struct Object3D;

// One triangle; plain data. `corner` is valid after Object3D::link_faces.
struct ObjectFace {
    int32_t vertex[3] = {};
    ObjectVertex* corner[3] = {};
    Vec3 normal;
    Vec3 transformed_normal;
    Vec2 uv[3];
    Vec4 colour;
    int32_t material = 0;
    int16_t texture = 0;
    int16_t texture2 = 0;
    uint8_t group = 0;

    // Face normal from the first corner whose two edges and cross product are
    // not degenerate; adds it to the corners' normals and counts it in their
    // tags. False (face untouched) when no corner qualifies.
    bool accumulate_normal(Object3D& object);
    // Face normal, added to every selected vertex of the object that lies
    // within 1e-5 of a corner.
    void accumulate_normal_flagged(Object3D& object);
    void accumulate_normal_welded(Object3D& object);
};

constexpr int SKIN_MAX_INFLUENCES = 32;

struct SkinWeights {
    int16_t count = 0;
    Vec3 offset[SKIN_MAX_INFLUENCES];
    float weight[SKIN_MAX_INFLUENCES] = {};
    int16_t bone[SKIN_MAX_INFLUENCES] = {};
    int16_t bone2[SKIN_MAX_INFLUENCES] = {};
};

// One vertex of an animation frame.
struct FrameVertex {
    Vec3 position;
    Vec3 normal;
};

constexpr int OBJECT_MAX_FRAMES = 512;

struct Object3D {
    char name[128] = {};
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    Vec3 pivot;
    ObjectVertex* vertices = nullptr;
    ObjectFace* faces = nullptr;
    SkinWeights* skin = nullptr;        // vertex_count records or null
    FrameVertex* frames[OBJECT_MAX_FRAMES] = {};  // vertex_count records each
    int32_t frame_count = 0;
    int32_t current_frame = 0;
    int32_t stage1_texture = 0;
    int32_t texture_switch = 0;
    Quat pivot_rotation;
    char* frame_names = nullptr;  // frame_count names one after another
    size_t frame_names_size = 0;  // bytes of the frame_names block

    Object3D() = default;
    ~Object3D();
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    // New zeroed vertex and face arrays (negative counts count as 0); arrays
    // held before are not released. False when memory runs out (counts 0).
    bool allocate(int32_t vertex_count, int32_t face_count);
    void link_faces();
    // Releases arrays, skin, frames and frame names; the record stays.
    void destroy();
    // Length of the frame names up to the terminator of the last frame's name.
    size_t text_length() const;
    // Copies frame names into a new zero-filled block of text_length() + 1.
    void copy_frame_names_from(const Object3D& source);

    Object3D* clone() const;
    Object3D* extract_material(int32_t material);
    void extract_material_into(Object3D& destination, int32_t material);
    Object3D* flipped_copy() const;
    void clear_face_tags();
    // A sphere of radius r around the origin with n segments (n >= 3); u runs
    // to 1 and back when mirrored. Fewer segments leave the object empty.
    void make_sphere(float radius, int n, int mirrored);
    void set_quad(int f, int a, int b, int c, int d);

    // Row-vector products with the fourth row included, nothing normalised.
    void transform(const Mat4& world, const Mat4& normal_matrix);
    void apply_transform(Mat4 position_matrix, Mat4 normal_matrix);
    // Mean of the vertex positions; the origin for an object without vertices.
    Vec3 centroid() const;
    void recentre();

    // Plain normals of the faces of material m (-1: all faces).
    void compute_normals(int32_t material);
    void compute_normals_per_material();
    // Normals shared by coincident vertices (within 1e-5) of the selection.
    void compute_smooth_normals(int32_t material);
    void compute_smooth_normals_per_material();
    void compute_welded_normals(int32_t material);
};

// Concatenates transformed objects into one. Appends beyond the capacity
// given at creation are refused.
struct MeshBuilder {
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    ObjectVertex* vertices = nullptr;
    ObjectFace* faces = nullptr;
    int32_t vertex_capacity = 0;
    int32_t face_capacity = 0;

    MeshBuilder(int32_t vertex_room, int32_t face_room);
    ~MeshBuilder();
    MeshBuilder(const MeshBuilder&) = delete;
    MeshBuilder& operator=(const MeshBuilder&) = delete;

    // Adds the object's transformed vertices and faces; false when they do
    // not fit (nothing added).
    bool append(const Object3D& object);
    Object3D* to_object() const;
    void free();
};

// A block of bytes with a read position. Reads past the end give 0 and mark
// the stream failed, so a damaged chunk is noticed rather than overrun.
struct ByteStream {
    uint8_t* data = nullptr;  // owned (malloc)
    int32_t position = 0;
    uint32_t size = 0;
    bool failed = false;

    size_t remaining() const;
    int32_t read_int();
    float read_float();
    uint32_t read_u32();
    // Copies n bytes out; false (nothing copied, stream failed) past the end.
    bool read_bytes(void* destination, size_t n);
    // A zero-terminated text inside the stream; null (stream failed) when no
    // terminator comes before the end.
    const char* read_text();
    // The value stored at an offset of data, without moving; 0 outside.
    int32_t int_at(size_t offset) const;
    float float_at(size_t offset) const;
    // A new malloc'd buffer with the next n bytes; null past the end.
    uint8_t* take(size_t n);
    void free();
};

struct MaterialIdNode {
    int32_t material = 0;
    MaterialIdNode* next = nullptr;
    MaterialIdNode* previous = nullptr;
};

struct MaterialIdList {
    MaterialIdNode* first = nullptr;
    MaterialIdNode* last = nullptr;
    MaterialIdNode* iterator = nullptr;
    int32_t count = 0;

    MaterialIdList() = default;
    ~MaterialIdList();
    MaterialIdList(const MaterialIdList&) = delete;
    MaterialIdList& operator=(const MaterialIdList&) = delete;

    void append(int32_t material);
    void clear();
};
