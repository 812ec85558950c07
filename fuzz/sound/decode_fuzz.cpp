// Sound effect files: Ogg Vorbis, else a canonical WAVE.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "sound/sound_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz_input_file(data, size);
    if (!path) return 0;
    std::vector<int16_t> samples;
    sound_decode_file(path, samples);
    return 0;
}
