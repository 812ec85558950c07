#include "engine/core/index_list.h"

IndexList::~IndexList() { clear(); }

void IndexList::init() { clear(); }

void IndexList::clear()
{
    IndexNode* node = first;
    while (node) {
        IndexNode* next = node->next;
        delete node;
        node = next;
    }
    first = last = iterator = cursor_node = nullptr;
    count = 0;
    cursor_index = -1;
}

IndexNode* IndexList::append(int32_t value)
{
    IndexNode* node = new IndexNode;
    node->value = value;
    node->previous = last;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
    cursor_index = -1;
    return node;
}

void IndexList::copy_from(const IndexList& other)
{
    if (&other == this) return;
    clear();
    for (const IndexNode* node = other.first; node; node = node->next) append(node->value);
}

IndexNode* IndexList::at(int32_t k)
{
    if (!first) {
        cursor_index = -1;
        cursor_node = nullptr;
        return nullptr;
    }
    IndexNode* node = first;
    int32_t position = 0;
    if (cursor_index >= 0 && cursor_node) {
        node = cursor_node;
        position = cursor_index;
    }
    while (position < k && node->next) {
        node = node->next;
        ++position;
    }
    while (position > k && node->previous) {
        node = node->previous;
        --position;
    }
    cursor_index = position;
    cursor_node = node;
    return node;
}

void IndexList::insert_after(int32_t value)
{
    if (iterator == last && iterator) {
        iterator = append(value);
        return;
    }
    IndexNode* node = new IndexNode;
    node->value = value;
    if (!iterator) {
        node->next = first;
        if (first) first->previous = node;
        first = node;
        if (!last) last = node;
    } else {
        node->previous = iterator;
        node->next = iterator->next;
        iterator->next->previous = node;
        iterator->next = node;
    }
    iterator = node;
    ++count;
    cursor_index = -1;
}

void IndexList::unlink(IndexNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        last = node->previous;
    if (iterator == node) iterator = nullptr;
    delete node;
    --count;
    cursor_index = -1;
    cursor_node = nullptr;
}

void IndexList::remove_at(int32_t k)
{
    if (k < 0) return;
    IndexNode* node = first;
    for (int32_t step = 0; node && step < k; ++step) node = node->next;
    if (node) unlink(node);
}

void IndexList::remove_first()
{
    if (first) unlink(first);
}

void IndexList::remove_last()
{
    if (last) unlink(last);
}

void IndexList::splice_hole(int32_t i, const IndexList& hole, int32_t j)
{
    IndexNode* anchor = at(i);
    if (!anchor) return;
    int32_t outer_value = anchor->value;
    iterator = anchor;
    int32_t position = 0;
    for (const IndexNode* node = hole.first; node; node = node->next, ++position)
        if (position >= j) insert_after(node->value);
    position = 0;
    for (const IndexNode* node = hole.first; node && position <= j; node = node->next, ++position)
        insert_after(node->value);
    insert_after(outer_value);
}
