// Fuzz target: a composition file read and rendered at a small size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/text/composition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    composition_set_design(1280, 1024, ".");
    composition_set_output(64, 48);
    Composition* composition = composition_read_memory(data, size, "fuzz");
    if (composition) {
        std::free(composition_render(*composition));
        composition_free(composition);
    }
    return 0;
}
