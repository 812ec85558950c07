// Pixel formats: sizes, and the GL storage and client layout of each, which
// read the caller's 16-bit and 32-bit words exactly as written.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9/d3d9_types.h"

struct D3D9FormatInfo {
    UINT bytes_per_pixel;     // 0 for formats not stored as colour texels
    GLenum internal_format;   // GL storage
    GLenum upload_format;     // client layout of one texel in memory
    GLenum upload_type;
    bool has_alpha;           // false: alpha reads as 1
    bool depth;
    bool stencil;
};

// Null for a format the stand-in does not store.
const D3D9FormatInfo* d3d9_format_info(D3DFORMAT format);

bool d3d9_is_texture_format(D3DFORMAT format);
bool d3d9_is_render_target_format(D3DFORMAT format);
bool d3d9_is_back_buffer_format(D3DFORMAT format);
bool d3d9_is_depth_format(D3DFORMAT format);

// Row pitch of a lock: whole texels, padded past the row so that callers
// that ignore the pitch are caught.
UINT d3d9_lock_pitch(D3DFORMAT format, UINT width);

// The GL storage to render into for a colour format: its own when the driver
// renders into it, else 8 bits a channel (16-bit layouts then come from
// conversion on read-back). Needs a current context.
GLenum d3d9_render_target_internal_format(D3DFORMAT format);
