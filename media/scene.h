// What one model file brings: nodes (meshes, cameras, lights) with their
// transforms, animation keys and vertex-animation frames, the materials and
// the texture names. Reads the chunked "QEV3Dv1.1" format and the older
// single-mesh "3Dv1.0" and "B!" forms. Every count, index and text of a file
// is checked against what the file holds: a damaged chunk ends the reading
// and the scene keeps what was read before it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

struct Renderer;
struct VertexBufferContainer;

struct NodeTransform {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// One animation key; rotation and position are allocated on first use.
struct SceneKey {
    Quat* rotation = nullptr;
    Vec3* position = nullptr;
    int key = 0;  // frame number
    SceneKey* next = nullptr;
    SceneKey* prev = nullptr;

    SceneKey() = default;
    ~SceneKey();
    SceneKey(const SceneKey&) = delete;
    SceneKey& operator=(const SceneKey&) = delete;
};

struct SceneKeyList {
    SceneKey* first = nullptr;
    SceneKey* last = nullptr;
    SceneKey* iterator = nullptr;
    int count = 0;

    SceneKeyList() = default;
    ~SceneKeyList();
    SceneKeyList(const SceneKeyList&) = delete;
    SceneKeyList& operator=(const SceneKeyList&) = delete;

    SceneKey* append(int key);
    // The first key with that frame number, or null.
    SceneKey* find(int key) const;
    void clear();
};

// The 13 words of a MAT_ chunk.
struct SceneMaterial {
    int32_t unused0 = 0;
    int32_t texture = -1;   // index into the scene's textures, or -1
    int32_t texture2 = -1;  // second texture index, or -1
    int32_t unused3 = 0;
    float ambient[3] = {};
    float diffuse[3] = {};
    float specular[3] = {};
    SceneMaterial* next = nullptr;
    SceneMaterial* prev = nullptr;
};

struct SceneTexture {
    int32_t number = 0;
    std::string file_name;  // only its last path component counts
    int texture_id = 0;
    uint8_t has_alpha = 0;
    int32_t param0 = 8;
    int32_t param1 = 8;
    float param2 = 0.0f;
    float param3 = 0.0f;
    float param4 = 1.0f;
    float param5 = 1.0f;
    Mat4 uv_matrix;  // identity
    SceneTexture* next = nullptr;
    SceneTexture* prev = nullptr;
};

// A doubly linked list whose elements are reached by index from a cached
// cursor; an index past either end gives the element at that end.
template <class T>
struct SceneList {
    T* first = nullptr;
    T* last = nullptr;
    T* iterator = nullptr;
    int count = 0;
    int cursor_index = -1;
    T* cursor_node = nullptr;

    SceneList() = default;
    ~SceneList() { clear(); }
    SceneList(const SceneList&) = delete;
    SceneList& operator=(const SceneList&) = delete;

    void append(T* element)
    {
        element->prev = last;
        element->next = nullptr;
        if (last) last->next = element;
        else first = element;
        last = element;
        count++;
        cursor_index = -1;
    }
    T* at(int index)
    {
        if (!first) return nullptr;
        if (cursor_index < 0 || !cursor_node) {
            cursor_index = 0;
            cursor_node = first;
        }
        while (cursor_index < index && cursor_node->next) {
            cursor_node = cursor_node->next;
            cursor_index++;
        }
        while (cursor_index > index && cursor_node->prev) {
            cursor_node = cursor_node->prev;
            cursor_index--;
        }
        return cursor_node;
    }
    void clear()
    {
        for (T* e = first; e;) {
            T* next = e->next;
            delete e;
            e = next;
        }
        first = last = iterator = cursor_node = nullptr;
        count = 0;
        cursor_index = -1;
    }
};

struct SceneNode {
    std::string name;
    int flags = 0;
    int header_id = -1;
    Object3D* mesh = nullptr;
    VertexBufferContainer* container = nullptr;  // built by the node's users, owned by the node
    VertexBufferContainer* container2 = nullptr;
    SceneKeyList keys;
    uint8_t* extra = nullptr;  // malloc'd, owned
    int extra_count = 0;
    Mat4 matrices[12];
    NodeTransform transform;
    NodeTransform transform2;
    int info0 = 0;
    int info1 = 0;
    int anim_value = 0;
    int frame_count = 0;
    uint8_t second_textures = 0;
    int id = 0;
    SceneNode* next = nullptr;
    SceneNode* prev = nullptr;

    SceneNode() = default;
    ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Reads name, header id and both transforms from the model stream; false
    // when the stream ends first.
    bool read_header();
};

struct SceneNodeList {
    SceneNode* first = nullptr;
    SceneNode* last = nullptr;
    SceneNode* iterator = nullptr;
    int count = 0;
};

struct Scene {
    uint8_t smooth_normals = 0;
    Renderer* renderer = nullptr;  // null: the global renderer
    SceneList<SceneMaterial> materials;
    SceneList<SceneTexture> textures;
    SceneNodeList nodes;
    int info[3] = {};
    int default_texture = 0;
    uint8_t options[3] = {1, 1, 1};
    std::string name;

    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Reads a model file into the scene (adding to what it holds). A missing
    // file or an unknown magic leaves the scene unchanged.
    void load(const char* path);
    // The same from a file's bytes: the two older forms, or the chunked one.
    void load_memory(const uint8_t* bytes, size_t size);
    // The chunked ("QEV3Dv1.1") form; any other magic leaves the scene as it is.
    void load_chunked(const uint8_t* bytes, size_t size);
    SceneNode* add_node(int id);
    // The last node with exactly that name, or null.
    SceneNode* find_node(const char* name) const;
    void set_option(int index, int value);
    // Binds the scene's textures and materials for drawing, under the group
    // name "QEV3D_GROUP_<group>"; texture files are looked for in base_folder.
    void upload_group_textures(int group, const char* base_folder);
    // Option 0: load the texture pictures and create renderer textures;
    // option 2: white textures and material colours for the materials;
    // option 1: faces take their material's texture, draw group and
    // texture-coordinate transform. Textures made carry the name as owner tag.
    void upload_textures(const char* group_name, const char* base_folder);
    SceneMaterial* material_at(int index) { return materials.at(index); }
    SceneTexture* texture_at(int index) { return textures.at(index); }
    void clear();
};

// The block of bytes the chunk reader reads from, during one chunked file.
extern ByteStream g_model_stream;

// A new stream holding the first block then the second (null blocks skipped).
ByteStream model_join_blocks(const uint8_t* first, uint32_t first_size, const uint8_t* second, uint32_t second_size);
