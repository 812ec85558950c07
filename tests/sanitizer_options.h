// The sanitizers' settings every test program carries; a test that starts
// another program of the build hands them on through its environment.
#pragma once

extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options();
