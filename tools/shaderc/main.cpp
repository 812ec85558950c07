// shaderc [--arb] [--d3d8] [--caps HEX] [--pass N] FILE
//
// Compiles one shader script file and prints the text that the engine would
// hand to the effect framework: the effect text with the Direct3D 9 input
// declarations (all capabilities unless --caps names them), the Direct3D 8
// form with --d3d8, or the ARB program of one pass with --arb. Errors go to
// standard error. Exit status: 0 compiled, 1 refused or a render-state error,
// 2 the file could not be read or the command line is wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shader/shader_compiler.h"
#include "platform/win32/win_files.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: shaderc [--arb] [--d3d8] [--caps HEX] [--pass N] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t target = SHADER_EFFECT_TEXT | SHADER_D3D9_DECLARATIONS;
    uint32_t caps = SHADER_CAP_MULTITEXTURE | SHADER_CAP_DOT3 | SHADER_CAP_SHADERS;
    int pass = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--arb") == 0) target = SHADER_ARB_TEXT;
        else if (std::strcmp(argv[i], "--d3d8") == 0) target = SHADER_EFFECT_TEXT;
        else if (std::strcmp(argv[i], "--caps") == 0 && i + 1 < argc) caps = std::strtoul(argv[++i], nullptr, 16);
        else if (std::strcmp(argv[i], "--pass") == 0 && i + 1 < argc) pass = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && !path) path = argv[i];
        else return usage();
    }
    if (!path) return usage();
    FILE* file = win_fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return 2;
    }
    std::string script;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) script.append(buffer, n);
    std::fclose(file);
    // The script is a zero-terminated text: anything after a zero byte is not part of it.
    script.resize(std::strlen(script.c_str()));

    ShaderScriptCompiler compiler;
    compiler.reset();
    int ok = compiler.compile(script, target | (caps & 0x3800));
    std::fputs(compiler.fetch_text(pass).c_str(), stdout);
    if (compiler.refused) std::fprintf(stderr, "%s: refused: %s\n", path, compiler.refusal.c_str());
    if (!compiler.render_state_error.empty()) std::fprintf(stderr, "%s: %s\n", path, compiler.render_state_error.c_str());
    return ok ? 0 : 1;
}
