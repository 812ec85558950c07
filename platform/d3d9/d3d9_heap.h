// Heap settings for drawing through a software GL renderer.
#pragma once

// Keeps freed blocks of up to 32 MB in the process heap instead of giving
// them back to the system after every frame. Idempotent.
void d3d9_keep_heap();
