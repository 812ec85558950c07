// The picture in the window: each Present copies the back buffer aside and
// shows that copy, scaled into the window. Where another window uncovers
// part of the game's while the device is lost (the game draws nothing
// then), the same copy is shown again: the window keeps the game's last
// picture, never another program's.
#include <SDL.h>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/window/window_bridge.h"

D3D9PresentArea D3D9Device::present_area() const
{
    D3D9PresentArea area = {};
    SDL_GL_GetDrawableSize(m_window, &area.drawable_width, &area.drawable_height);
    area.picture = window_present_rect(m_hwnd);
    return area;
}

void D3D9Device::keep_picture()
{
    const UINT width = m_back_buffer->width(), height = m_back_buffer->height();
    const D3DFORMAT format = m_back_buffer->format();
    if (!m_kept_texture) {
        glGenTextures(1, &m_kept_texture);
        glGenFramebuffers(1, &m_kept_framebuffer);
    }
    // Of the back buffer's size and format: the copy is exact.
    if (width != m_kept_width || height != m_kept_height || format != m_kept_format) {
        const D3D9FormatInfo* info = d3d9_format_info(format);
        glBindTexture(GL_TEXTURE_2D, m_kept_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, (GLint)d3d9_render_target_internal_format(format), (GLsizei)width,
                     (GLsizei)height, 0, info->upload_format, info->upload_type, nullptr);
        gl_texture_binding_changed();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_kept_framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_kept_texture, 0);
        m_kept_width = width;
        m_kept_height = height;
        m_kept_format = format;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_read_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_back_buffer->gl_texture(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_kept_framebuffer);
    // A blit ignores the colour mask, not the scissor.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, (GLint)width, (GLint)height, 0, 0, (GLint)width, (GLint)height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void D3D9Device::show_kept_picture()
{
    const D3D9PresentArea area = present_area();
    const RECT& picture = area.picture;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_kept_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // for the clear
    // Black around the picture when it does not fill the window.
    if (picture.left > 0 || picture.top > 0 || picture.right < area.drawable_width ||
        picture.bottom < area.drawable_height) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The picture holds its top row first; the window's framebuffer is bottom-up.
    const GLint height = area.drawable_height;
    glBlitFramebuffer(0, 0, (GLint)m_kept_width, (GLint)m_kept_height, picture.left, height - picture.top,
                      picture.right, height - picture.bottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    window_swap(m_window);
    m_framebuffer_dirty = true;
    m_render_states_dirty = D3D9_STATES_ALL;
}

void D3D9Device::window_uncovered(void* device)
{
    D3D9Device& uncovered = *static_cast<D3D9Device*>(device);
    // A device that draws shows a new picture at its next Present.
    uncovered.update_lost_state();
    if (!uncovered.lost() || uncovered.m_kept_width == 0)
        return;
    uncovered.make_current();
    uncovered.show_kept_picture();
}
