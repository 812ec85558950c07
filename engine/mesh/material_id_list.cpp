#include "engine/mesh/object3d.h"

MaterialIdList::~MaterialIdList()
{
    clear();
}

void MaterialIdList::append(int32_t material)
{
    MaterialIdNode* n = new MaterialIdNode;
    n->material = material;
    n->previous = last;
    if (last) last->next = n;
    else first = n;
    last = n;
    count++;
}

void MaterialIdList::clear()
{
    for (MaterialIdNode* n = first; n;) {
        MaterialIdNode* next = n->next;
        delete n;
        n = next;
    }
    first = last = iterator = nullptr;
    count = 0;
}
