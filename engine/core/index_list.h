// A doubly linked list of int32 values: each contour's vertex numbers in the
// triangulator. The list owns its nodes.
#pragma once

#include <cstdint>

struct IndexNode {
    int32_t value = 0;
    IndexNode* next = nullptr;
    IndexNode* previous = nullptr;
};

struct IndexList {
    IndexNode* first = nullptr;
    IndexNode* last = nullptr;
    IndexNode* iterator = nullptr;
    int32_t count = 0;
    int32_t cursor_index = -1;
    IndexNode* cursor_node = nullptr;

    IndexList() = default;
    ~IndexList();
    IndexList(const IndexList&) = delete;
    IndexList& operator=(const IndexList&) = delete;

    void init();
    IndexNode* append(int32_t value);
};
