// Language text, help and language-list files, plain or packed.
#include <cstdint>

#include "game/text_tables.h"
#include "tests/app/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_input_file(data, size);
    texts_load(path.c_str());
    for (int i = 0; i < g_text_count; i++) (void)ui_text(i)[0];
    help_texts_load(path.c_str());
    languages_load(path.c_str());
    texts_free();
    help_texts_free();
    return 0;
}
