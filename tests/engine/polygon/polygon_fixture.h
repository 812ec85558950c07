// Builds planar contours in the z = 0 plane for the polygon tests.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/index_list.h"
#include "engine/mesh/object3d.h"

struct PolygonFixture {
    std::vector<ObjectVertex> vertices;

    // Adds the points as new vertices and lists their numbers in order.
    void contour(IndexList& list, std::initializer_list<std::pair<float, float>> points)
    {
        for (auto [x, y] : points) {
            ObjectVertex v;
            v.position.set(x, y, 0.0f);
            v.uv0.set(x * 0.5f, y);
            list.append(int32_t(vertices.size()));
            vertices.push_back(v);
        }
    }
};
