// Every folder scan of the test program that includes this (in one of its
// files) passes here: counted, then handed on.
#pragma once

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>

inline std::atomic<int> g_folder_scans{0};

extern "C" DIR* opendir(const char* name)
{
    using OpenDir = DIR* (*)(const char*);
    static const OpenDir next = reinterpret_cast<OpenDir>(dlsym(RTLD_NEXT, "opendir"));
    ++g_folder_scans;
    return next(name);
}
