#include "media/png_crc.h"

namespace {

// Eight tables so that the update takes eight bytes per step.
uint32_t g_crc_table[8][256];
bool g_crc_built = false;

}  // namespace

void png_crc_build_table()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crc_table[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++)
        for (int t = 1; t < 8; t++) g_crc_table[t][n] = g_crc_table[0][g_crc_table[t - 1][n] & 255] ^ (g_crc_table[t - 1][n] >> 8);
    g_crc_built = true;
}

uint32_t png_crc_update(uint32_t crc, const uint8_t* bytes, size_t length)
{
    if (!g_crc_built) png_crc_build_table();
    const auto& t = g_crc_table;
    while (length >= 8) {
        const uint32_t lo = crc ^ (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                   uint32_t(bytes[3]) << 24);
        crc = t[7][lo & 255] ^ t[6][(lo >> 8) & 255] ^ t[5][(lo >> 16) & 255] ^ t[4][lo >> 24] ^ t[3][bytes[4]] ^
              t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
        bytes += 8;
        length -= 8;
    }
    while (length--) crc = t[0][(crc ^ *bytes++) & 255] ^ (crc >> 8);
    return crc;
}

uint32_t png_chunk_crc(const uint8_t* type, const uint8_t* data, size_t length)
{
    return ~png_crc_update(png_crc_update(0xFFFFFFFFu, type, 4), data, length);
}
