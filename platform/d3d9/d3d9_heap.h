// Heap settings for drawing through a software GL renderer.
#pragma once

// Keeps up to 16 MB of freed memory at the top of the process heap, what a
// frame frees and takes again, instead of giving it back to the system after
// every frame. Idempotent.
void d3d9_keep_heap();
