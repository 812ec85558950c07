// Writers of the model formats: the chunked "QEV3Dv1.1" files and the
// single-mesh "3Dv1.0" form (also the simple .3D mesh).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ModelVertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

struct ModelFace {
    int32_t corner[3] = {};
    int32_t normal_group = 0;  // faces of one group share normals
    int32_t material = 0;      // index into the file's MAT_ list
};

struct ModelNodeHeader {
    std::string name;
    int32_t header_id = 0;
    float position[3] = {};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale[3] = {1, 1, 1};
};

// A chunk stream, written field by field in the order the reader takes them.
struct ModelChunkWriter {
    std::vector<uint8_t> bytes;

    void tag(const char* four);
    void i32(int32_t v);
    void u32(uint32_t v);
    void f32(float v);
    void text(const std::string& s);  // with its terminating zero
    void node_header(const ModelNodeHeader& h);

    void header();  // HDR_
    void info(int32_t a, int32_t b, int32_t c);
    // MAT_: texture indices (or -1), then ambient, diffuse, specular RGB.
    void material(int32_t texture, int32_t texture2, const float ambient[3], const float diffuse[3],
                  const float specular[3]);
    void texture(int32_t number, const std::string& file_name);
    void texture_ex(int32_t number, const std::string& file_name, const float uv_matrix[16]);
    // MESH; with flags 0x08 only the node header is written.
    void mesh(int32_t flags, int32_t id, const ModelNodeHeader& h, const std::vector<ModelVertex>& vertices,
              const std::vector<ModelFace>& faces);
    // ANI2: K frames of N packed positions (x bits 29-20, y 19-10, z 9-0).
    void packed_frames(int32_t id, int32_t n, const std::string& names, const float low[3], const float high[3],
                       const std::vector<uint32_t>& packed);
    // ANI3: K frames of N positions, 3 floats each.
    void float_frames(int32_t id, int32_t n, const std::string& names, const std::vector<float>& xyz);
    void end();  // ENDF
};

// A whole chunked file: the stream split into two packed blocks at `split`
// (the whole stream in the first block when split is past its end).
std::vector<uint8_t> model_file(const std::vector<uint8_t>& stream, size_t split);

// A "3Dv1.0" file: magic, unused int, V, F, vertices, faces of 3 ints.
std::vector<uint8_t> mesh3d_file(const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces,
                                 const char* magic = "3Dv1.0");

// Writes bytes to a file; 0, or -1 on failure.
int model_write_file(const char* path, const std::vector<uint8_t>& bytes);
