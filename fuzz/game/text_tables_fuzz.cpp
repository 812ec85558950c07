// Language text, help and language-list files, plain or packed.
#include <cstdint>

#include "game/text_tables.h"
#include "fuzz/fuzz_file.h"

// Feeds the same file to all three loaders in turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* input = fuzz_input_file(data, size);
    if (!input) return 0;
    const std::string path = input;
    texts_load(path.c_str());
    // Reading each text's first byte lets a sanitizer catch a pointer outside its buffer.
    for (int i = 0; i < g_text_count; i++) (void)ui_text(i)[0];
    help_texts_load(path.c_str());
    languages_load(path.c_str());
    texts_free();
    help_texts_free();
    return 0;
}
