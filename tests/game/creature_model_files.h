// Model files for the enemy and boss tests: a chunked animation model of n
// one-triangle frames, and a one-triangle .3D plane, as file contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/model_writer.h"

inline std::string creature_bytes_text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A chunked model of n mesh nodes with ids 0 .. n - 1, each the triangle.
inline std::string creature_model_of(int nodes, const std::vector<ModelVertex>& triangle)
{
    const std::vector<ModelFace> one_face = {{{0, 1, 2}, 0, 0}};
    ModelChunkWriter w;
    w.header();
    for (int i = 0; i < nodes; ++i) {
        ModelNodeHeader h;
        h.name = "frame" + std::to_string(i);
        w.mesh(0, i, h, triangle, one_face);
    }
    w.end();
    return creature_bytes_text(model_file(w.bytes, w.bytes.size()));
}

// A .3D plane of the one triangle.
inline std::string creature_plane_of(const std::vector<ModelVertex>& triangle)
{
    return creature_bytes_text(mesh3d_file(triangle, {{{0, 1, 2}, 0, 0}}));
}
