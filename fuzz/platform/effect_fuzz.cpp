// Effect texts as the Direct3D 9 stand-in reads them: the text is not
// zero-terminated, its length is exact, and pass shaders are translated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3dx9/effect_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EffectDesc desc;
    std::string error;
    effect_parse(reinterpret_cast<const char*>(data), size, &desc, &error);
    return 0;
}
