#include "engine/polygon/contour_list.h"

void Contour::destroy(int flags)
{
    vertices.clear();
    if (flags & 1) delete this;
}

ContourList::~ContourList() { clear(); }

Contour* ContourList::append(Contour* contour)
{
    contour->previous = last;
    contour->next = nullptr;
    if (last)
        last->next = contour;
    else
        first = contour;
    last = contour;
    ++count;
    cursor_index = -1;
    return contour;
}

Contour* ContourList::begin() { return iterator = first; }

Contour* ContourList::next() { return iterator = iterator ? iterator->next : nullptr; }

Contour* ContourList::begin2() { return iterator2 = first; }

Contour* ContourList::next2() { return iterator2 = iterator2 ? iterator2->next : nullptr; }

void ContourList::unlink(Contour* contour)
{
    if (contour->previous)
        contour->previous->next = contour->next;
    else
        first = contour->next;
    if (contour->next)
        contour->next->previous = contour->previous;
    else
        last = contour->previous;
    if (iterator == contour) iterator = nullptr;
    if (iterator2 == contour) iterator2 = nullptr;
    --count;
    cursor_index = -1;
    contour->destroy(1);
}

Contour* ContourList::remove_current()
{
    if (!iterator) return nullptr;
    Contour* following = iterator->next;
    unlink(iterator);
    return iterator = following;
}

void ContourList::remove_first()
{
    if (first) unlink(first);
}

void ContourList::remove_last()
{
    if (last) unlink(last);
}

void ContourList::clear()
{
    while (first) unlink(first);
    iterator = iterator2 = nullptr;
    count = 0;
    cursor_index = -1;
}
