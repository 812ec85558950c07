// A frame captured at the Direct3D 9 stand-in drawn again by hand-written GL
// 3.3 core: one vertex buffer uploaded once, one small program per pixel
// combination the frame uses, consecutive draws with the same state merged
// into one glDrawArrays, every state set only when it changes, the same
// render targets (framebuffer objects on textures) and the same present
// into the window. What is left is the cost of the pixels themselves.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/d3d9/d3d9_frame_capture.h"

class FloorReplay {
public:
    // The pixels the draws of one kind wrote (fragments passing the depth
    // and stencil tests): same target, first texture's size, program and blending.
    struct Layer {
        std::string name;
        long long pixels = 0;
        int draws = 0;
    };

    FloorReplay() = default;
    FloorReplay(const FloorReplay&) = delete;
    FloorReplay& operator=(const FloorReplay&) = delete;
    ~FloorReplay();

    // Makes the GL objects of the frame in the current context (a window of
    // the captured drawable size); an error names what the replay cannot draw.
    std::string build(const D3D9CapturedFrame& frame);
    // Every clear and draw, then the back buffer blitted into the window (not swapped).
    void draw_frame();
    // The replay's back buffer, RGBA, GL rows.
    std::vector<uint8_t> read_back_buffer();
    // Draws one frame counting the pixels of each layer, in the order they first draw.
    std::vector<Layer> count_pixels();
    int gl_draws() const { return m_draw_count; }

private:
    enum Program { COLOR, TEXTURE_X_COLOR, TEXTURE_X_COLOR_RGB, TWO_STAGE_ADD_SIGNED, PROGRAM_COUNT };

    struct Step {
        bool clear = false;
        GLuint framebuffer = 0;
        // Draws.
        D3D9CapturedStates states;
        int program = COLOR;
        GLuint textures[2] = {};
        GLuint samplers[2] = {};
        GLint first = 0;
        GLsizei count = 0;
        int captured_draws = 0;
        std::string layer;
        // Clears.
        GLbitfield clear_mask = 0;
        float clear_color[4] = {};
        float clear_depth = 1;
        GLint clear_stencil = 0;
        std::vector<std::array<GLint, 4>> clear_rects;
    };

    GLuint framebuffer_for(const D3D9CapturedTarget& target);
    GLuint sampler_for(const D3D9CapturedSampler& sampler);
    void apply(const Step& step);
    void set_states(const D3D9CapturedStates& want);
    void run(const Step& step);

    std::vector<Step> m_steps;
    GLuint m_programs[PROGRAM_COUNT] = {};
    GLuint m_vao = 0, m_vbo = 0;
    GLuint m_read_framebuffer = 0;
    std::map<GLuint, GLuint> m_textures;       // captured name -> replay texture
    std::map<GLuint, GLuint> m_renderbuffers;  // captured name -> replay renderbuffer
    std::map<std::tuple<GLuint, GLint, GLuint>, GLuint> m_framebuffers;
    std::map<std::vector<float>, GLuint> m_samplers;
    GLuint m_back_buffer = 0;
    int m_back_width = 0, m_back_height = 0;
    int m_present_area[4] = {};
    int m_drawable_height = 0;
    int m_draw_count = 0;

    // What is applied.
    bool m_known = false;
    D3D9CapturedStates m_states;
    GLuint m_bound_framebuffer = 0;
    GLuint m_program = 0;
    GLuint m_bound_textures[2] = {};
    GLuint m_bound_samplers[2] = {};
    bool m_scissor = false;
};
