#include "platform/window/xlib_loaded.h"

#include <dlfcn.h>

bool xlib_load()
{
    // The reference is never dropped: the library stays for the process.
    return dlopen("libX11.so.6", RTLD_LAZY) != nullptr;
}

void* xlib_loaded_function(const char* name)
{
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return nullptr;
    // SDL keeps the library loaded while its video runs, which is the rest of
    // the process, or xlib_load holds it: the function stays valid once this
    // reference is dropped.
    void* function = dlsym(xlib, name);
    dlclose(xlib);
    return function;
}
