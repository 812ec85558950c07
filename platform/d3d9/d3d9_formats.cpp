#include "platform/d3d9/d3d9_formats.h"

namespace {

struct FormatEntry {
    D3DFORMAT format;
    D3D9FormatInfo info;
};

// The packed GL types read each 16- or 32-bit word exactly as the Direct3D
// layout writes it (little-endian words, blue in the low bits).
const FormatEntry FORMATS[] = {
    {D3DFMT_A8R8G8B8, {4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, false, false}},
    {D3DFMT_X8R8G8B8, {4, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, false, false}},
    {D3DFMT_R8G8B8, {3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false, false, false}},
    {D3DFMT_R5G6B5, {2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, false}},
    {D3DFMT_X1R5G5B5, {2, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false, false}},
    {D3DFMT_A1R5G5B5, {2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, false, false}},
    {D3DFMT_A4R4G4B4, {2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, false, false}},
    {D3DFMT_X4R4G4B4, {2, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false, false}},
    {D3DFMT_L8, {1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, false}},
    {D3DFMT_A8, {1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, false, false}},
    {D3DFMT_D16, {0, GL_DEPTH_COMPONENT16, 0, 0, false, true, false}},
    {D3DFMT_D16_LOCKABLE, {0, GL_DEPTH_COMPONENT16, 0, 0, false, true, false}},
    {D3DFMT_D24X8, {0, GL_DEPTH_COMPONENT24, 0, 0, false, true, false}},
    {D3DFMT_D32, {0, GL_DEPTH_COMPONENT24, 0, 0, false, true, false}},
    {D3DFMT_D24S8, {0, GL_DEPTH24_STENCIL8, 0, 0, false, true, true}},
    {D3DFMT_D24X4S4, {0, GL_DEPTH24_STENCIL8, 0, 0, false, true, true}},
    {D3DFMT_D15S1, {0, GL_DEPTH24_STENCIL8, 0, 0, false, true, true}},
};

}  // namespace

const D3D9FormatInfo* d3d9_format_info(D3DFORMAT format)
{
    for (const FormatEntry& entry : FORMATS)
        if (entry.format == format)
            return &entry.info;
    return nullptr;
}

bool d3d9_is_texture_format(D3DFORMAT format)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    return info && !info->depth;
}

bool d3d9_is_render_target_format(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

bool d3d9_is_back_buffer_format(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

bool d3d9_is_depth_format(D3DFORMAT format)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    return info && info->depth;
}

UINT d3d9_lock_pitch(D3DFORMAT format, UINT width)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    UINT bpp = info ? info->bytes_per_pixel : 4;
    return (((width + 3) & ~3u) + 4) * bpp;
}

GLenum d3d9_render_target_internal_format(D3DFORMAT format)
{
    const D3D9FormatInfo* info = d3d9_format_info(format);
    GLenum fallback = info->has_alpha ? GL_RGBA8 : GL_RGB8;
    if (info->internal_format == fallback)
        return fallback;
    // Asked of the driver once per format.
    struct Known {
        D3DFORMAT format;
        GLenum internal_format;
    };
    static Known known[16];
    static int known_count = 0;
    for (int i = 0; i < known_count; ++i)
        if (known[i].format == format)
            return known[i].internal_format;
    GLint previous_texture = 0, previous_framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)info->internal_format, 4, 4, 0, info->upload_format, info->upload_type,
                 nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)previous_framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous_texture);
    glDeleteTextures(1, &texture);
    GLenum answer = complete ? info->internal_format : fallback;
    if (known_count < 16)
        known[known_count++] = {format, answer};
    return answer;
}
