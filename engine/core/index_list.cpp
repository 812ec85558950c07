#include "engine/core/index_list.h"

IndexList::~IndexList() { init(); }

void IndexList::init()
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
