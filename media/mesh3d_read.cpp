#include "media/mesh3d_read.h"

#include <cstring>
#include <vector>

#include "media/media_file.h"
#include "platform/win32/win_files.h"

namespace {

int32_t i32_at(const uint8_t* p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

}  // namespace

Object3D* mesh3d_read_memory(const uint8_t* bytes, size_t size, std::string* fault)
{
    std::string ignored;
    std::string& why = fault ? *fault : ignored;
    why.clear();
    if (!bytes || size < 18) {
        why = size == 0 ? "empty" : "cut short inside its 18-byte header";
        return nullptr;
    }
    const int32_t v = i32_at(bytes + 10);
    const int32_t f = i32_at(bytes + 14);
    const std::string counts = std::to_string(v) + " vertices and " + std::to_string(f) + " faces";
    if (v < 0 || f < 0) {
        why = "a vertex count of " + std::to_string(v) + " and a face count of " + std::to_string(f);
        return nullptr;
    }
    if (uint64_t(v) * 20 + uint64_t(f) * 12 > size - 18) {
        why = counts + " that need " + std::to_string(18 + uint64_t(v) * 20 + uint64_t(f) * 12) +
              " bytes, in a file of " + std::to_string(size);
        return nullptr;
    }
    Object3D* o = new Object3D;
    if (!o->allocate(v, f)) {
        delete o;
        why = "no memory for " + counts;
        return nullptr;
    }
    const uint8_t* p = bytes + 18;
    for (int32_t i = 0; i < v; i++, p += 20) {
        memcpy(&o->vertices[i].position, p, 12);
        memcpy(&o->vertices[i].uv0, p + 12, 8);
    }
    for (int32_t i = 0; i < f; i++, p += 12) {
        for (int k = 0; k < 3; k++) {
            const int32_t c = i32_at(p + 4 * k);
            if (c < 0 || c >= v) {
                delete o;
                why = "face " + std::to_string(i) + " names vertex " + std::to_string(c) + " of " + std::to_string(v);
                return nullptr;
            }
            o->faces[i].vertex[k] = c;
        }
    }
    o->link_faces();
    o->compute_welded_normals(-1);
    return o;
}

Object3D* mesh3d_read(const char* path, std::string* fault)
{
    std::vector<uint8_t> bytes;
    if (!win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, fault)) return nullptr;
    return mesh3d_read_memory(bytes.data(), bytes.size(), fault);
}
