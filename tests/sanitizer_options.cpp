// The sanitizers' settings of every test program, the same whether CTest or
// a maintainer starts it.
// - Leaks inside the system's GL and audio libraries, which never run the
//   project's code, are listed in tests/lsan.supp and not reported.
// - Thread-local storage of libraries loaded at run time (the GL driver) is
//   not tracked: once the driver has been unloaded, the leak check at exit
//   would read its stale entry and crash in its own tracer.

#include "tests/sanitizer_options.h"

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=1:intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "suppressions=" GAME_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
