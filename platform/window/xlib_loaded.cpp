#include "platform/window/xlib_loaded.h"

#include <dlfcn.h>

void* xlib_loaded_function(const char* name)
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return nullptr;
    // SDL keeps the library loaded while its video runs, which is the rest of
    // the process: the function stays valid once this reference is dropped.
    void* function = dlsym(xlib, name);
    dlclose(xlib);
    return function;
}
