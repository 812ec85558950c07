// The heap setting a device needs. A software GL renderer builds each frame's
// command lists in blocks of tens of kilobytes and frees them when the frame
// is drawn. By default the C library gives the top of the heap back to the
// system once more than 128 KB of it is free, or, once a large block has been
// freed, lets what it keeps grow to twice that block (up to 64 MB), so a frame
// either pays again for zeroed pages or the heap keeps far more than any
// frame needs. Here the heap keeps at most 16 MB of free memory at its top:
// the main menu at 1024x768, the busiest frame, frees and takes again between
// 4 and 8 MB a frame, and the largest display mode has 1.7 times its pixels.
// Blocks of 128 KB and more keep coming from mappings of their own, which go
// back to the system when freed.
#include "platform/d3d9/d3d9_heap.h"

#include <malloc.h>

namespace {

constexpr int TRIM_THRESHOLD = 16 * 1024 * 1024;

}  // namespace

void d3d9_keep_heap()
{
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
        return true;
    }();
    (void)done;
}
