// A doubly linked list of int32 values: each contour's vertex numbers in the
// triangulator. The list owns its nodes. Positions are reached through a
// cached cursor, so walks by consecutive positions are cheap.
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

    // An empty list; nodes still held are deleted.
    void init();
    void clear();
    IndexNode* append(int32_t value);
    void copy_from(const IndexList& other);
    // The node at position k (the last node past the end; null when empty);
    // it becomes the cursor.
    IndexNode* at(int32_t k);
    // Inserts after the iterator (at the front when it is null) and makes the
    // new node the iterator.
    void insert_after(int32_t value);
    void remove_at(int32_t k);
    void remove_first();
    void remove_last();
    // Bridges a hole into this outer list: outer[0..i], hole[j..end],
    // hole[0..j], outer[i], outer[i+1..].
    void splice_hole(int32_t i, const IndexList& hole, int32_t j);

private:
    void unlink(IndexNode* node);
};
