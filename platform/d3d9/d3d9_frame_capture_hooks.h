// The device's side of the frame capture: calls at the draw, clear, present
// and link sites, each doing nothing but a flag test while no capture runs.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9/d3d9_types.h"

class D3D9Device;

extern bool g_d3d9_capturing;

class D3D9FrameCapture {
public:
    static void draw_begin(D3D9Device& device, GLenum mode, GLsizei vertices);
    static void draw_end();
    static void clear(D3D9Device& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil);
    static void present(D3D9Device& device, const RECT& area, int drawable_width, int drawable_height);
};

// Around one GL draw: while a capture runs, the draw's vertex outputs and states are kept.
class D3D9CaptureDrawScope {
public:
    D3D9CaptureDrawScope(D3D9Device& device, GLenum mode, GLsizei vertices) : m_on(g_d3d9_capturing)
    {
        if (m_on)
            D3D9FrameCapture::draw_begin(device, mode, vertices);
    }
    ~D3D9CaptureDrawScope()
    {
        if (m_on)
            D3D9FrameCapture::draw_end();
    }
    D3D9CaptureDrawScope(const D3D9CaptureDrawScope&) = delete;
    D3D9CaptureDrawScope& operator=(const D3D9CaptureDrawScope&) = delete;

private:
    bool m_on;
};

// Before a program is linked: names its vertex outputs for transform feedback when armed.
void d3d9_frame_capture_prepare_link(GLuint program);
