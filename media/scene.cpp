/*
 * Turns the bytes of a model file into the contents of a Scene. load hands the file to
 * load_memory, which chooses by the leading bytes: the two single-mesh readers build one Object3D
 * for the node with id 0, and anything else goes to load_chunked. That one unpacks two blocks,
 * joins them in g_model_stream and runs a ChunkReader over the result. Chunks refer to nodes by
 * id, and a node is made the first time its id appears. Order in the stream matters: INFO values
 * and meshes affect only the chunks after them.
 */
#include "media/scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/container.h"
#include "media/media_file.h"
#include "media/packed_block.h"
#include "platform/win32/win_files.h"

// Shared by load_chunked, which fills and frees it, and SceneNode::read_header, which reads from
// it directly. Because there is one stream for the whole program, two chunked loads must not
// overlap.
ByteStream g_model_stream;

namespace {

constexpr uint32_t CHUNKED_HEADER = 9 + 4 + 24;

// Builds the number from single bytes, lowest first, so p needs no alignment: 10 27 00 00 (hex)
// gives 16 + 39 * 256 = 10000.
uint32_t u32_at(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Separate statements fix the reading order x, y, z; as arguments of one call the reads could
// happen in any order.
Vec3 read_vec3(ByteStream& s)
{
    Vec3 v;
    v.x = s.read_float();
    v.y = s.read_float();
    v.z = s.read_float();
    return v;
}

// A rotation stored x, y, z, w, normalised; a zero one reads as identity.
Quat read_rotation(ByteStream& s)
{
    Quat q;
    q.x = s.read_float();
    q.y = s.read_float();
    q.z = s.read_float();
    q.w = s.read_float();
    if (q.length() > 0.0f) q.normalize();
    else q.set_identity();
    return q;
}

// Takes 10 floats, 40 bytes: position, rotation, scale. It does not check the length itself;
// read_header does so for both transforms at once.
NodeTransform read_transform(ByteStream& s)
{
    NodeTransform t;
    t.position = read_vec3(s);
    t.rotation = read_rotation(s);
    t.scale = read_vec3(s);
    return t;
}

// Sets only the scale; position and rotation keep what their own constructors give them.
NodeTransform rest_transform()
{
    NodeTransform t;
    t.scale.set(1, 1, 1);
    return t;
}

// True when n records of `record` bytes each are still in the stream.
bool fits(const ByteStream& s, int64_t n, int64_t record)
{
    // Dividing the remaining bytes avoids a product that could overflow: with 100 bytes left and
    // 12-byte records, n may be at most 8. A negative n is refused too, so callers can pass counts
    // straight from the file.
    return n >= 0 && n <= int64_t(s.remaining()) / record;
}

// Corner indices come unchecked from the file, so each loader runs this before link_faces and the
// normal computation. A mesh without faces passes.
bool faces_in_range(const Object3D& o)
{
    for (int32_t f = 0; f < o.face_count; f++)
        for (int k = 0; k < 3; k++)
            if (o.faces[f].vertex[k] < 0 || o.faces[f].vertex[k] >= o.vertex_count) return false;
    return true;
}

// The node owns its mesh, so the old one is deleted here and pointers to it held elsewhere become
// invalid.
void replace_mesh(SceneNode& node, Object3D* mesh)
{
    delete node.mesh;
    node.mesh = mesh;
}

// Resets the pointers and the count along with the memory, so that store_frames can fill the slots
// again from 0.
void free_frames(Object3D& mesh)
{
    for (int32_t k = 0; k < mesh.frame_count && k < OBJECT_MAX_FRAMES; k++) {
        delete[] mesh.frames[k];
        mesh.frames[k] = nullptr;
    }
    mesh.frame_count = 0;
}

// Reads one chunked stream into a scene. Returns when the stream ends, after
// ENDF, or at the first chunk the stream cannot hold.
class ChunkReader {
public:
    // Nodes already in the scene are entered first, so a second file can add keys or frames to
    // nodes an earlier one made. emplace keeps the existing entry, so among nodes with the same id
    // the first in the list is used.
    ChunkReader(Scene& scene, ByteStream& stream) : scene_(scene), s_(stream)
    {
        for (SceneNode* n = scene.nodes.first; n; n = n->next) by_id_.emplace(n->id, n);
    }

    void run()
    {
        // A tag needs four bytes; one to three bytes left over at the end are ignored.
        while (s_.remaining() >= 4 && !s_.failed) {
            char tag[4];
            s_.read_bytes(tag, 4);
            if (memcmp(tag, "ENDF", 4) == 0) return;
            if (!chunk(tag)) return;
        }
    }

private:
    // Finds the node for an id or adds it to the scene. A chunk may therefore name a node before
    // its MESH, CAM_ or LIGH chunk has come, and both end up on the same node.
    SceneNode* node(int id)
    {
        auto it = by_id_.find(id);
        if (it != by_id_.end()) return it->second;
        SceneNode* n = scene_.add_node(id);
        by_id_.emplace(id, n);
        return n;
    }

    // Reads the body of the chunk the tag announces. False ends the whole reading, since chunks
    // carry no length by which the next one could be found; true means the stream stands at the
    // next tag.
    bool chunk(const char* tag)
    {
        if (memcmp(tag, "HDR_", 4) == 0) return skip_ints(6);
        if (memcmp(tag, "MAT_", 4) == 0) return material();
        if (memcmp(tag, "INFO", 4) == 0) {
            // These stay in the scene and are copied later: MESH takes the first two into its
            // node, a key-based ANIM the third.
            for (int& v : scene_.info) v = s_.read_int();
            return !s_.failed;
        }
        if (memcmp(tag, "TEX_", 4) == 0) return texture(false);
        if (memcmp(tag, "TE2_", 4) == 0) return texture(true);
        if (memcmp(tag, "ANI2", 4) == 0) return frames_chunk(true);
        if (memcmp(tag, "ANI3", 4) == 0) return frames_chunk(false);
        if (memcmp(tag, "ANIM", 4) == 0) return anim();
        if (memcmp(tag, "CAM_", 4) == 0) return camera();
        if (memcmp(tag, "LIGH", 4) == 0) return light();
        if (memcmp(tag, "MESH", 4) == 0) return mesh();
        return true;  // unknown tags cost their four bytes
    }

    bool skip_ints(int n)
    {
        for (int k = 0; k < n; k++) s_.read_int();
        return !s_.failed;
    }

    bool material()
    {
        // One check for all 13 words (52 bytes) before the allocation, so a material is appended
        // complete or not at all.
        if (!fits(s_, 13, 4)) return false;
        SceneMaterial* m = new SceneMaterial;
        m->unused0 = s_.read_int();
        m->texture = s_.read_int();
        m->texture2 = s_.read_int();
        m->unused3 = s_.read_int();
        for (float& c : m->ambient) c = s_.read_float();
        for (float& c : m->diffuse) c = s_.read_float();
        for (float& c : m->specular) c = s_.read_float();
        scene_.materials.append(m);
        return true;
    }

    bool texture(bool extended)
    {
        const int32_t number = s_.read_int();
        const char* name = s_.read_text();
        // The extended form has 22 more words: two ints, four floats and a 16-float matrix, 88
        // bytes. The plain form leaves these at the defaults of SceneTexture.
        if (!name || (extended && !fits(s_, 2 + 4 + 16, 4))) return false;
        SceneTexture* t = new SceneTexture;
        t->number = number;
        t->file_name = name;
        if (extended) {
            t->param0 = s_.read_int();
            t->param1 = s_.read_int();
            t->param2 = s_.read_float();
            t->param3 = s_.read_float();
            t->param4 = s_.read_float();
            t->param5 = s_.read_float();
            for (float& e : t->uv_matrix.m) e = s_.read_float();
        }
        scene_.textures.append(t);
        return true;
    }

    // Frames for a node's mesh; they are read in any case, and kept only when
    // the node has a mesh of exactly that many vertices.
    bool store_frames(SceneNode& n, int32_t k, int32_t count, const std::vector<Vec3>& positions,
                      const uint8_t* names, int32_t names_size)
    {
        // Returning true without storing is deliberate: the caller has already consumed the
        // chunk's bytes, so the stream is in step and later chunks can be read.
        Object3D* m = n.mesh;
        if (!m || count != m->vertex_count || k > OBJECT_MAX_FRAMES) return true;
        free_frames(*m);
        for (int32_t f = 0; f < k; f++) {
            m->frames[f] = new FrameVertex[size_t(count)];
            // The positions lie frame after frame: with 8 vertices, vertex 3 of frame 2 is element
            // 2 * 8 + 3 = 19.
            for (int32_t v = 0; v < count; v++) m->frames[f][v].position = positions[size_t(f) * size_t(count) + size_t(v)];
        }
        m->frame_count = k;
        if (names) {
            ::free(m->frame_names);
            // The extra zeroed byte ends the text even when the file's block has no terminator,
            // and frame_names_size counts it.
            m->frame_names = static_cast<char*>(calloc(size_t(names_size) + 1, 1));
            memcpy(m->frame_names, names, size_t(names_size));
            m->frame_names_size = size_t(names_size) + 1;
            m->current_frame = 0;
            n.anim_value = names_size;
        }
        n.frame_count = k;
        return true;
    }

    // Reads ANI2 (packed, 4 bytes a position) and ANI3 (three floats, 12 bytes). Everything is
    // read into a temporary vector first, and store_frames then decides whether the node's mesh
    // can take it.
    bool frames_chunk(bool packed)
    {
        const int32_t id = s_.read_int();
        const int32_t k = s_.read_int();
        s_.read_int();
        const int32_t flags = s_.read_int();
        if (s_.failed) return false;
        // Without this flag the chunk ends after its four ints, and no node is looked up or made.
        if (!(flags & 0x40)) return true;
        const int32_t text_size = s_.read_int();
        const int32_t count = s_.read_int();
        if (s_.failed || !fits(s_, text_size, 1)) return false;
        // Points into the stream's own buffer, so it is good only until the stream is freed;
        // store_frames makes the lasting copy.
        const uint8_t* names = s_.data + s_.position;
        s_.position += text_size;
        Vec3 low, high;
        if (packed) {
            low = read_vec3(s_);
            high = read_vec3(s_);
        }
        // Must come before the vector is sized, or a damaged count could ask for a huge
        // allocation. The product is taken in 64 bits: 3 frames of 100 vertices need 1200 bytes
        // packed, 3600 otherwise.
        if (k < 0 || count < 0 || !fits(s_, int64_t(k) * count, packed ? 4 : 12)) return false;
        std::vector<Vec3> positions(size_t(k) * size_t(count));
        const float scale = 1.0f / 1023.0f;
        for (Vec3& p : positions) {
            if (packed) {
                // Ten bits per coordinate, x highest and z lowest, each a fraction of the box from
                // low to high. 0 gives low and 1023 gives high; with low 0 and high 2, 511 gives
                // 511 * 2 / 1023, about 0.999.
                const uint32_t v = s_.read_u32();
                p.x = low.x + float((v >> 20) & 1023) * (high.x - low.x) * scale;
                p.y = low.y + float((v >> 10) & 1023) * (high.y - low.y) * scale;
                p.z = low.z + float(v & 1023) * (high.z - low.z) * scale;
            } else {
                p = read_vec3(s_);
            }
        }
        return store_frames(*node(id), k, count, positions, names, text_size);
    }

    // Has two forms: with flag 0x40 unpacked vertex frames without names, otherwise a list of
    // transform keys.
    bool anim()
    {
        const int32_t id = s_.read_int();
        const int32_t k = s_.read_int();
        s_.read_int();
        const int32_t flags = s_.read_int();
        if (s_.failed || k < 0) return false;
        SceneNode& n = *node(id);
        if (flags & 0x40) {
            const int32_t value = s_.read_int();
            const int32_t count = s_.read_int();
            if (s_.failed || count < 0 || !fits(s_, int64_t(k) * count, 12)) return false;
            std::vector<Vec3> positions(size_t(k) * size_t(count));
            for (Vec3& p : positions) p = read_vec3(s_);
            // Repeats the test in store_frames, so the value changes only when the frames are kept
            // as well.
            if (n.mesh && count == n.mesh->vertex_count && k <= OBJECT_MAX_FRAMES) n.anim_value = value;
            return store_frames(n, k, count, positions, nullptr, 0);
        }
        // Bit 0 wins over bit 1. A record is the key number plus a rotation (4 + 16 = 20 bytes), a
        // position (4 + 12 = 16) or, with neither bit set, position then rotation (32).
        const bool rotation = flags & 1;
        const bool position = !rotation && (flags & 2);
        const int record = rotation ? 20 : position ? 16 : 32;
        if (!fits(s_, k, record)) return false;
        n.anim_value = scene_.info[2];
        std::unordered_map<int, SceneKey*> keys;
        // Walking from the last key to the first lets earlier keys overwrite later ones, which
        // matches SceneKeyList::find. The map spares a list search for each record.
        for (SceneKey* key = n.keys.last; key; key = key->prev) keys[key->key] = key;  // first match wins
        for (int32_t e = 0; e < k; e++) {
            const int value = s_.read_int();
            // A reference into the map, so assigning a new key also records it. A number that
            // comes again, in this chunk or a later one, updates the same key instead of adding
            // another.
            SceneKey*& key = keys[value];
            if (!key) key = n.keys.append(value);
            if (!rotation) {
                if (!key->position) key->position = new Vec3;
                *key->position = read_vec3(s_);
                // Whichever part the record lacks is created with its default value unless the key
                // already has it, so after this loop each key read has both pointers set. A
                // position chunk and a rotation chunk can thus fill the same key in turn.
                if (!key->rotation) key->rotation = new Quat;
            }
            if (!position) {
                if (!key->rotation) key->rotation = new Quat;
                *key->rotation = read_rotation(s_);
                if (!key->position) key->position = new Vec3;
            }
        }
        return true;
    }

    bool camera()
    {
        const int32_t flags = s_.read_int();
        s_.read_int();
        s_.read_float();
        const int32_t id = s_.read_int();
        if (s_.failed) return false;
        SceneNode& n = *node(id);
        n.flags = flags;
        // Reads from g_model_stream, not s_; the two are the same stream here, so the position
        // stays in step.
        if (!n.read_header()) return false;
        return skip_ints(3);
    }

    bool light()
    {
        const int32_t flags = s_.read_int();
        const int32_t id = s_.read_int();
        if (s_.failed) return false;
        SceneNode& n = *node(id);
        n.flags = flags;
        if (!n.read_header()) return false;
        // This flag adds one int to the record; leaving it unread would shift all that follows by
        // four bytes.
        if (flags & 0x40) s_.read_int();
        return skip_ints(5);
    }

    // Reads the influences of each vertex after the mesh's faces. A negative first word means
    // there is no skin, which is not an error. On false the weights may be partly filled, and the
    // caller deletes the mesh.
    bool skin(Object3D& m)
    {
        const int32_t s = s_.read_int();
        if (s_.failed) return false;
        if (s < 0) return true;
        // Each vertex's record holds at least its influence count: a stream
        // too short for that many is refused before the records are made.
        if (!fits(s_, m.vertex_count, 4)) return false;
        m.skin = new SkinWeights[size_t(m.vertex_count)];
        for (int32_t v = 0; v < m.vertex_count; v++) {
            SkinWeights& w = m.skin[v];
            const int32_t c = s_.read_int();
            // An influence takes 24 bytes: 12 for its offset and 12 for two bone numbers and a
            // weight. The upper limit protects the fixed arrays in SkinWeights.
            if (s_.failed || c < 0 || c > SKIN_MAX_INFLUENCES || !fits(s_, c, 24)) return false;
            w.count = int16_t(c);
            // All offsets of a vertex come first, then all bone and weight triples, so the two
            // loops cannot be merged.
            for (int32_t i = 0; i < c; i++) w.offset[i] = read_vec3(s_);
            for (int32_t i = 0; i < c; i++) {
                w.bone[i] = int16_t(s_.read_int());
                w.bone2[i] = int16_t(s_.read_int());
                w.weight[i] = s_.read_float();
            }
        }
        const int32_t p = s_.read_int();
        if (s_.failed) return false;
        if (p >= 0) {
            if (!fits(s_, p, 8)) return false;
            // The check above has shown that p * 8 bytes remain, so the product cannot overflow.
            // The records are passed over to reach the next tag.
            s_.position += p * 8;
        }
        return true;
    }

    // Reads the node's header and, unless flag 0x08 or a negative vertex count says there is none,
    // its geometry. The new mesh is attached only at the very end, so until then the node keeps
    // the mesh it had.
    bool mesh()
    {
        const int32_t flags = s_.read_int();
        const int32_t id = s_.read_int();
        if (s_.failed) return false;
        SceneNode& n = *node(id);
        n.flags = flags;
        if (!n.read_header()) return false;
        n.info0 = scene_.info[0];
        n.info1 = scene_.info[1];
        if (flags & 0x08) return true;
        const int32_t v = s_.read_int();
        if (s_.failed) return false;
        if (v < 0) return true;
        const int32_t f = s_.read_int();
        // Each table is checked alone, which also refuses a negative f, and then both together:
        // with 400 bytes left, 15 vertices (300) and 10 faces (200) fit singly but not as a pair.
        if (s_.failed || !fits(s_, v, 20) || !fits(s_, f, 20) || int64_t(v) * 20 + int64_t(f) * 20 > int64_t(s_.remaining()))
            return false;
        Object3D* m = new Object3D;
        // The transform was filled by read_header just above, so the header must be read before
        // the mesh is built.
        m->pivot = n.transform.position;
        m->pivot_rotation = n.transform.rotation;
        if (!m->allocate(v, f)) {
            delete m;
            return false;
        }
        for (int32_t i = 0; i < v; i++) {
            ObjectVertex& vx = m->vertices[i];
            vx.position = read_vec3(s_);
            vx.uv0.u = s_.read_float();
            vx.uv0.v = s_.read_float();
            vx.colour.set(1, 1, 1, 1);
        }
        for (int32_t i = 0; i < f; i++) {
            ObjectFace& face = m->faces[i];
            for (int32_t& corner : face.vertex) corner = s_.read_int();
            face.material = s_.read_int();
            face.texture = int16_t(s_.read_int());
            face.group = 0;
        }
        if ((flags & 0x04) && !skin(*m)) {
            delete m;
            return false;
        }
        // Faces that name missing vertices make the mesh unusable; the stream
        // is still in step, so reading goes on without it.
        if (!faces_in_range(*m)) {
            delete m;
            return true;
        }
        m->link_faces();
        if (scene_.smooth_normals) m->compute_smooth_normals_per_material();
        else m->compute_normals_per_material();
        // The file's material numbers are needed by the per-material normals above, so they are
        // cleared only now.
        for (int32_t i = 0; i < f; i++) {
            m->faces[i].material = 0;
            m->faces[i].group = 0;
        }
        m->frame_count = 0;
        replace_mesh(n, m);
        return true;
    }

    Scene& scene_;
    ByteStream& s_;
    std::unordered_map<int, SceneNode*> by_id_;
};

// The older single-mesh forms; null when the counts or indices do not fit.
Object3D* read_3dv10(const uint8_t* b, size_t size)
{
    if (size < 18) return nullptr;
    const int32_t v = int32_t(u32_at(b + 10));
    const int32_t f = int32_t(u32_at(b + 14));
    // The sum is taken in 64 bits so that large counts cannot wrap. 8 vertices and 12 faces need
    // 160 + 144 = 304 bytes after the 18-byte header.
    if (v < 0 || f < 0 || uint64_t(v) * 20 + uint64_t(f) * 12 > size - 18) return nullptr;
    Object3D* m = new Object3D;
    if (!m->allocate(v, f)) {
        delete m;
        return nullptr;
    }
    const uint8_t* p = b + 18;
    for (int32_t i = 0; i < v; i++, p += 20) {
        float x[5];
        // Copied because p starts at offset 18 and need not be aligned for floats.
        memcpy(x, p, 20);
        m->vertices[i].position.set(x[0], x[1], x[2]);
        m->vertices[i].uv0.set(x[3], x[4]);
        m->vertices[i].colour.set(1, 1, 1, 1);
    }
    for (int32_t i = 0; i < f; i++, p += 12)
        for (int k = 0; k < 3; k++) m->faces[i].vertex[k] = int32_t(u32_at(p + 4 * k));
    return m;
}

// Both counts are 16-bit, at offsets 4 and 6, and vertices and faces take 16 bytes each. Corner
// indices are checked later, by load_memory.
Object3D* read_b16(const uint8_t* b, size_t size)
{
    if (size < 8) return nullptr;
    const int v = b[4] | b[5] << 8;
    const int f = b[6] | b[7] << 8;
    if (uint64_t(v) * 16 + uint64_t(f) * 16 > size - 8) return nullptr;
    Object3D* m = new Object3D;
    m->allocate(v, f);
    const uint8_t* p = b + 8;
    for (int i = 0; i < v; i++, p += 16) {
        int16_t c[3];
        memcpy(c, p, 6);
        // The y axis is turned round: a stored 100 becomes -100. Texture coordinates are bytes
        // scaled to 0..1, so 51 gives 0.2.
        m->vertices[i].position.set(float(c[0]), -float(c[1]), float(c[2]));
        m->vertices[i].uv0.set(float(p[12]) / 255.0f, float(p[13]) / 255.0f);
        m->vertices[i].colour.set(1, 1, 1, 1);
    }
    for (int i = 0; i < f; i++, p += 16)
        for (int k = 0; k < 3; k++) m->faces[i].vertex[k] = p[2 + 2 * k] | p[3 + 2 * k] << 8;
    return m;
}

}  // namespace

SceneKey::~SceneKey()
{
    delete rotation;
    delete position;
}

SceneKeyList::~SceneKeyList()
{
    clear();
}

// Does not look for an existing key with this number; anim does that before calling. The list owns
// the key.
SceneKey* SceneKeyList::append(int key)
{
    SceneKey* k = new SceneKey;
    k->key = key;
    k->prev = last;
    if (last) last->next = k;
    else first = k;
    last = k;
    count++;
    return k;
}

SceneKey* SceneKeyList::find(int key) const
{
    for (SceneKey* k = first; k; k = k->next)
        if (k->key == key) return k;
    return nullptr;
}

void SceneKeyList::clear()
{
    for (SceneKey* k = first; k;) {
        SceneKey* next = k->next;
        delete k;
        k = next;
    }
    first = last = iterator = nullptr;
    count = 0;
}

SceneNode::~SceneNode()
{
    // Allocated with malloc, hence free rather than delete. The keys are released by the
    // destructor of their list.
    free(extra);
    delete mesh;
    // Deleting a container releases its buffers and effect.
    delete container;
    delete container2;
}

bool SceneNode::read_header()
{
    const char* text = g_model_stream.read_text();
    // One int and two transforms of 10 floats make 21 words, 84 bytes. Checking them together
    // leaves the node's name, id and transforms untouched when the stream is too short.
    if (!text || !fits(g_model_stream, 1 + 20, 4)) return false;
    name = text;
    header_id = g_model_stream.read_int();
    transform = read_transform(g_model_stream);
    transform2 = read_transform(g_model_stream);
    return true;
}

Scene::~Scene()
{
    clear();
}

// Copies both blocks, so the caller may free them afterwards and has to free the returned stream.
// With no bytes at all, more than 0x7FFFFFFF, or no memory, the stream comes back empty.
ByteStream model_join_blocks(const uint8_t* first, uint32_t first_size, const uint8_t* second, uint32_t second_size)
{
    ByteStream s;
    if (!first) first_size = 0;
    if (!second) second_size = 0;
    const uint64_t total = uint64_t(first_size) + second_size;
    if (total == 0 || total > 0x7FFFFFFF) return s;
    s.data = static_cast<uint8_t*>(malloc(size_t(total)));
    if (!s.data) return s;
    if (first_size) memcpy(s.data, first, first_size);
    if (second_size) memcpy(s.data + first_size, second, second_size);
    s.size = uint32_t(total);
    return s;
}

void Scene::load(const char* path)
{
    std::vector<uint8_t> bytes;
    if (win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES)) load_memory(bytes.data(), bytes.size());
}

void Scene::load_memory(const uint8_t* bytes, size_t size)
{
    if (!bytes) return;
    Object3D* single = nullptr;
    if (size >= 6 && memcmp(bytes, "3Dv1.0", 6) == 0) {
        single = read_3dv10(bytes, size);
    } else if (size >= 2 && memcmp(bytes, "B!", 2) == 0) {
        single = read_b16(bytes, size);
    } else {
        load_chunked(bytes, size);
        return;
    }
    // A refused file leaves the scene as it was: no node is made or changed until the mesh has
    // passed both checks.
    if (!single) return;
    if (!faces_in_range(*single)) {
        delete single;
        return;
    }
    single->link_faces();
    single->compute_normals(-1);
    strcpy(single->name, "OBJECT");
    // Reuses the first node with id 0, so loading a second single-mesh file replaces the first
    // one's mesh.
    SceneNode* n = nodes.first;
    while (n && n->id != 0) n = n->next;
    if (!n) n = add_node(0);
    replace_mesh(*n, single);
    n->flags = 1;
    n->info0 = n->info1 = 0;
    n->transform = n->transform2 = rest_transform();
}

void Scene::load_chunked(const uint8_t* bytes, size_t size)
{
    if (size < 9 || memcmp(bytes, "QEV3Dv1.1", 9) != 0) return;
    // Two packed blocks after the header; a block cut short gives what it holds.
    uint8_t* blocks[2] = {nullptr, nullptr};
    uint32_t sizes[2] = {0, 0};
    size_t pos = CHUNKED_HEADER;
    for (int b = 0; b < 2 && pos + 8 <= size; b++) {
        uint32_t packed = u32_at(bytes + pos);
        const uint32_t unpacked = u32_at(bytes + pos + 4);
        pos += 8;
        if (packed == 0 || unpacked == 0) continue;
        // The loop condition guarantees pos <= size, so the subtraction cannot wrap. A block said
        // to hold 500 bytes when 300 are left is unpacked from those 300.
        if (packed > size - pos) packed = uint32_t(size - pos);
        PackedBlock block{0, int(packed > 0x7FFFFFFF ? 0x7FFFFFFF : packed), unpacked, bytes + pos};
        blocks[b] = packed_block_unpack(block);
        // Stays 0 when unpacking gives nothing, and the join then skips the block.
        if (blocks[b]) sizes[b] = unpacked;
        pos += packed;
    }
    // The blocks form one continuous stream, so a chunk may begin in the first and end in the
    // second.
    g_model_stream = model_join_blocks(blocks[0], sizes[0], blocks[1], sizes[1]);
    free(blocks[0]);
    free(blocks[1]);
    // The reader has to be given g_model_stream itself, because read_header takes its bytes from
    // there; with another stream the two positions would drift apart.
    ChunkReader(*this, g_model_stream).run();
    g_model_stream.free();
}

// Appends without checking whether the id is in use; callers search first. The scene owns the node
// and deletes it in clear.
SceneNode* Scene::add_node(int id)
{
    SceneNode* n = new SceneNode;
    n->id = id;
    n->prev = nodes.last;
    if (nodes.last) nodes.last->next = n;
    else nodes.first = n;
    nodes.last = n;
    nodes.count++;
    return nodes.last;
}

SceneNode* Scene::find_node(const char* wanted) const
{
    if (!wanted) return nullptr;
    // Searches backwards, so of several nodes with one name the most recently added is found.
    for (SceneNode* n = nodes.last; n; n = n->prev)
        if (n->name == wanted) return n;
    return nullptr;
}

void Scene::set_option(int index, int value)
{
    if (index >= 0 && index < 3) options[index] = uint8_t(value);
}

void Scene::clear()
{
    for (SceneNode* n = nodes.first; n;) {
        SceneNode* next = n->next;
        delete n;
        n = next;
    }
    // Unlike the material and texture lists, SceneNodeList does not delete its elements, which is
    // why the loop above does. The info values, options and smooth_normals survive a clear.
    nodes = SceneNodeList{};
    materials.clear();
    textures.clear();
}
