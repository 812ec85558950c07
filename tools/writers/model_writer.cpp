#include "tools/writers/model_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/win_files.h"
#include "tools/writers/deflate_writer.h"

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k)));
}

void put_f32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    put_u32(out, v);
}

}  // namespace

void ModelChunkWriter::tag(const char* four)
{
    bytes.insert(bytes.end(), four, four + 4);
}

void ModelChunkWriter::i32(int32_t v)
{
    put_u32(bytes, uint32_t(v));
}

void ModelChunkWriter::u32(uint32_t v)
{
    put_u32(bytes, v);
}

void ModelChunkWriter::f32(float v)
{
    put_f32(bytes, v);
}

void ModelChunkWriter::text(const std::string& s)
{
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
}

void ModelChunkWriter::node_header(const ModelNodeHeader& h)
{
    text(h.name);
    i32(h.header_id);
    for (int copy = 0; copy < 2; copy++) {
        for (float v : h.position) f32(v);
        for (float v : h.rotation) f32(v);
        for (float v : h.scale) f32(v);
    }
}

void ModelChunkWriter::header()
{
    tag("HDR_");
    for (int k = 0; k < 6; k++) i32(0);
}

void ModelChunkWriter::info(int32_t a, int32_t b, int32_t c)
{
    tag("INFO");
    i32(a);
    i32(b);
    i32(c);
}

void ModelChunkWriter::material(int32_t texture_index, int32_t texture2, const float ambient[3], const float diffuse[3],
                                const float specular[3])
{
    tag("MAT_");
    i32(0);
    i32(texture_index);
    i32(texture2);
    i32(0);
    for (const float* colour : {ambient, diffuse, specular})
        for (int k = 0; k < 3; k++) f32(colour[k]);
}

void ModelChunkWriter::texture(int32_t number, const std::string& file_name)
{
    tag("TEX_");
    i32(number);
    text(file_name);
}

void ModelChunkWriter::texture_ex(int32_t number, const std::string& file_name, const float uv_matrix[16])
{
    tag("TE2_");
    i32(number);
    text(file_name);
    i32(8);
    i32(8);
    for (float p : {0.0f, 0.0f, 1.0f, 1.0f}) f32(p);
    for (int k = 0; k < 16; k++) f32(uv_matrix[k]);
}

void ModelChunkWriter::mesh(int32_t flags, int32_t id, const ModelNodeHeader& h, const std::vector<ModelVertex>& vertices,
                            const std::vector<ModelFace>& faces)
{
    tag("MESH");
    i32(flags);
    i32(id);
    node_header(h);
    if (flags & 0x08) return;
    i32(int32_t(vertices.size()));
    i32(int32_t(faces.size()));
    for (const ModelVertex& v : vertices)
        for (float x : {v.x, v.y, v.z, v.u, v.v}) f32(x);
    for (const ModelFace& f : faces) {
        for (int32_t c : f.corner) i32(c);
        i32(f.normal_group);
        i32(f.material);
    }
}

void ModelChunkWriter::packed_frames(int32_t id, int32_t n, const std::string& names, const float low[3],
                                     const float high[3], const std::vector<uint32_t>& packed)
{
    tag("ANI2");
    i32(id);
    i32(n ? int32_t(packed.size()) / n : 0);
    i32(0);
    i32(0x40);
    i32(int32_t(names.size()));
    i32(n);
    bytes.insert(bytes.end(), names.begin(), names.end());
    for (int k = 0; k < 3; k++) f32(low[k]);
    for (int k = 0; k < 3; k++) f32(high[k]);
    for (uint32_t p : packed) u32(p);
}

void ModelChunkWriter::float_frames(int32_t id, int32_t n, const std::string& names, const std::vector<float>& xyz)
{
    tag("ANI3");
    i32(id);
    i32(n ? int32_t(xyz.size()) / (3 * n) : 0);
    i32(0);
    i32(0x40);
    i32(int32_t(names.size()));
    i32(n);
    bytes.insert(bytes.end(), names.begin(), names.end());
    for (float v : xyz) f32(v);
}

void ModelChunkWriter::end()
{
    tag("ENDF");
}

std::vector<uint8_t> model_file(const std::vector<uint8_t>& stream, size_t split)
{
    if (split > stream.size()) split = stream.size();
    const char magic[] = "QEV3Dv1.1";
    std::vector<uint8_t> out(9 + 4 + 24, 0);
    std::copy(magic, magic + 9, out.begin());
    const uint8_t* parts[2] = {stream.data(), stream.data() + split};
    const size_t sizes[2] = {split, stream.size() - split};
    for (int b = 0; b < 2; b++) {
        if (sizes[b] == 0) {
            put_u32(out, 0);
            put_u32(out, 0);
            continue;
        }
        const std::vector<uint8_t> packed = deflate_compress(parts[b], sizes[b]);
        put_u32(out, uint32_t(packed.size()));
        put_u32(out, uint32_t(sizes[b]));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

std::vector<uint8_t> mesh3d_file(const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces,
                                 const char* magic)
{
    std::vector<uint8_t> out(magic, magic + 6);
    put_u32(out, 0);
    put_u32(out, uint32_t(vertices.size()));
    put_u32(out, uint32_t(faces.size()));
    for (const ModelVertex& v : vertices)
        for (float x : {v.x, v.y, v.z, v.u, v.v}) put_f32(out, x);
    for (const ModelFace& f : faces)
        for (int32_t c : f.corner) put_u32(out, uint32_t(c));
    return out;
}

int model_write_file(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = win_fopen(path, "wb");
    if (!f) return -1;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (fclose(f) == 0 && ok) ? 0 : -1;
}
