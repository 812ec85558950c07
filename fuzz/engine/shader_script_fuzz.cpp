// Shader scripts compiled for every back end: effect text for both device
// generations under each capability set, ARB text, and the software program,
// which is run. The effect text the game hands to the device is read back by
// the effect parser, as creating the effect does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/shader/shader_compiler.h"
#include "platform/d3dx9/effect_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The compiler reads a zero-terminated text.
    const std::string script(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const uint32_t every_cap = SHADER_CAP_MULTITEXTURE | SHADER_CAP_DOT3 | SHADER_CAP_SHADERS;
    ShaderScriptCompiler compiler;
    for (uint32_t caps = 0; caps <= every_cap; caps += SHADER_CAP_MULTITEXTURE) {
        compiler.reset();
        compiler.compile(script, SHADER_EFFECT_TEXT | SHADER_D3D9_DECLARATIONS | caps);
        const std::string text = compiler.fetch_text(0);
        EffectDesc desc;
        std::string error;
        effect_parse(text.data(), text.size(), &desc, &error);
    }
    for (uint32_t target : {uint32_t(SHADER_EFFECT_TEXT), uint32_t(SHADER_ARB_TEXT), uint32_t(SHADER_SOFTWARE)}) {
        compiler.reset();
        compiler.compile(script, target | every_cap);
        for (int pass = 0; pass < SHADER_PASSES; pass++) {
            compiler.fetch_text(pass);
            if (compiler.software[pass]) compiler.software[pass]->run();
        }
    }
    return 0;
}
