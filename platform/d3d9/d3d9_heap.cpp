// The heap settings a device needs. A software GL renderer builds each
// frame's command lists in blocks of tens of kilobytes and frees them when
// the frame is drawn; with the C library's defaults those blocks come from
// fresh memory mappings or a heap that is trimmed back every frame, so every
// frame pays again for zeroed pages (more than half of a busy frame's time).
// Kept in the heap instead, the blocks are reused.
#include "platform/d3d9/d3d9_heap.h"

#include <malloc.h>

namespace {

constexpr int MMAP_THRESHOLD = 32 * 1024 * 1024;  // the largest the C library accepts
constexpr int TRIM_THRESHOLD = 512 * 1024 * 1024;
constexpr int TOP_PAD = 64 * 1024 * 1024;

}  // namespace

void d3d9_keep_heap()
{
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
        mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
        mallopt(M_TOP_PAD, TOP_PAD);
        return true;
    }();
    (void)done;
}
