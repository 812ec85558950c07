// Fuzz target: a font picture cut into glyphs and measured. The first byte
// chooses between a PNG file and a raw RGBA strip (width from the next two
// bytes, height from the one after).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/png_read.h"
#include "media/text/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    static BitmapFont font;
    Image image;
    std::vector<uint8_t> raw;
    if (data[0] & 1) {
        png_read_memory(data + 1, size - 1, image, AlphaMode::Opaque);
    } else {
        image.width = data[1] | (data[2] << 8);
        image.height = data[3];
        image.has_alpha = 1;
        raw.assign(size_t(image.width) * image.height * 4, 0);
        for (size_t i = 4; i < size && i - 4 < raw.size(); ++i) raw[i - 4] = data[i];
        image.pixels = raw.data();
    }
    const char* list = (data[0] & 2) ? FONT_LIST_MAIN : nullptr;
    font.build_pages(image, list, 0);
    font.text_width("Hello, World! 0123456789");
    if (data[0] & 1) image_free(image);
    return 0;
}
