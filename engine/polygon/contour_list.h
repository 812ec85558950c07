// The closed polygons handed to the triangulator, as a linked list that the
// triangulator consumes.
#pragma once

#include <cstdint>

#include "engine/core/index_list.h"

struct Contour {
    IndexList vertices;           // vertex numbers, closed (the last joins the first)
    int32_t bridge_outer = 0;     // position of the outer vertex chosen for this hole's bridge
    int32_t bridge_hole = 0;      // position of this hole's vertex chosen for the bridge
    Contour* next = nullptr;
    Contour* previous = nullptr;

    // Clears the vertex list; with bit 1 of flags set also deletes the contour.
    void destroy(int flags);
};

struct ContourList {
    Contour* first = nullptr;
    Contour* last = nullptr;
    Contour* iterator = nullptr;
    Contour* iterator2 = nullptr;
    int32_t count = 0;
    int32_t cursor_index = -1;

    ContourList() = default;
    ~ContourList();
    ContourList(const ContourList&) = delete;
    ContourList& operator=(const ContourList&) = delete;

    // Takes ownership of a new contour at the end; returns it.
    Contour* append(Contour* contour);
    Contour* begin();
    Contour* next();
    Contour* begin2();
    Contour* next2();
    // Removes and deletes the contour at the iterator; the following one
    // becomes the iterator and is returned.
    Contour* remove_current();
    void remove_first();
    void remove_last();
    void clear();

private:
    void unlink(Contour* contour);
};
