// Simple .3D meshes: the "3Dv1.0" layout (magic not compared), positions,
// texture coordinates and faces, with welded normals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mesh/object3d.h"

// A new object (release with delete), or null when the file cannot be read
// or its counts or face indices do not fit the file, with what is wrong in
// fault when given.
Object3D* mesh3d_read(const char* path, std::string* fault = nullptr);
Object3D* mesh3d_read_memory(const uint8_t* bytes, size_t size, std::string* fault = nullptr);
