// Renderer::save_screenshot: the back buffer as a numbered 24-bit TGA file.
#include "engine/renderer.h"
#include "engine/screenshot_file.h"

#include <cstdlib>

static bool screen_format_of(D3DFORMAT format, ScreenPixelFormat* out)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        *out = ScreenPixelFormat::X8R8G8B8;
        return true;
    case D3DFMT_R5G6B5:
        *out = ScreenPixelFormat::R5G6B5;
        return true;
    case D3DFMT_X1R5G5B5:
        *out = ScreenPixelFormat::X1R5G5B5;
        return true;
    default:
        return false;
    }
}

int Renderer::save_screenshot(const char* prefix)
{
    ScreenPixelFormat format;
    if (!device || !back_surface || !prefix || width <= 0 || height <= 0 ||
        !screen_format_of(display_format, &format))
        return -1;
    // Sprites still queued belong in the picture.
    flush_2d();
    uint8_t* rgb = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height * 3));
    if (!rgb)
        return -1;
    D3DLOCKED_RECT locked = {};
    if (FAILED(back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) {
        free(rgb);
        return -1;
    }
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits);
    for (int y = 0; y < height; ++y, row += locked.Pitch)
        screenshot_convert_row(format, row, width, rgb + static_cast<size_t>(y) * width * 3);
    back_surface->UnlockRect();

    const int result = screenshot_save(prefix, rgb, width, height);
    free(rgb);
    return result;
}
