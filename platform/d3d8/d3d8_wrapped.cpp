#include "platform/d3d8/d3d8_wrapped.h"

#include <unordered_map>

namespace {
// Facade objects are made and used on the renderer's thread only.
std::unordered_map<IUnknown*, void*>& wrappers()
{
    static std::unordered_map<IUnknown*, void*> map;
    return map;
}
}

void* d3d8_find_wrapper(IUnknown* inner)
{
    auto found = wrappers().find(inner);
    return found == wrappers().end() ? nullptr : found->second;
}

void d3d8_register_wrapper(IUnknown* inner, void* wrapper) { wrappers()[inner] = wrapper; }

void d3d8_unregister_wrapper(IUnknown* inner) { wrappers().erase(inner); }
