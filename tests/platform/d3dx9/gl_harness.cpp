#include "tests/platform/d3dx9/gl_harness.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

const char VERTEX_PRELUDE[] = "#version 330 core\n"
                              "uniform vec4 c[96];\n"
                              "out vec4 oD0; out vec4 oD1;\n"
                              "out vec4 oT0; out vec4 oT1; out vec4 oT2; out vec4 oT3;\n"
                              "out vec4 oT4; out vec4 oT5; out vec4 oT6; out vec4 oT7;\n"
                              "out vec4 hPos;\n"
                              "void d3d_set_position(vec4 p) { hPos = p; gl_Position = p; }\n";

const char FRAGMENT_PRELUDE[] = "#version 330 core\n"
                                "in vec4 oD0; in vec4 oD1;\n"
                                "in vec4 oT0; in vec4 oT1; in vec4 oT2; in vec4 oT3;\n"
                                "in vec4 oT4; in vec4 oT5; in vec4 oT6; in vec4 oT7;\n"
                                "uniform vec4 cp[8];\n"
                                "uniform sampler2D s0; uniform sampler2D s1; uniform sampler2D s2;\n"
                                "uniform sampler2D s3; uniform sampler2D s4; uniform sampler2D s5;\n"
                                "uniform sampler2D s6; uniform sampler2D s7;\n"
                                "layout(location = 0) out vec4 fragment;\n"
                                "void d3d_write_color(vec4 color) { fragment = color; }\n";

GLuint compile(GLenum type, const std::string& text, std::string* error)
{
    GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = log + std::string("\n") + text;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool link(GLuint program, std::string* error)
{
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = log;
    }
    return ok != 0;
}

} // namespace

bool gl_harness_open(std::string* why)
{
    if (g_context)
        return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    g_window = SDL_CreateWindow("shader harness", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_window) {
        *why = SDL_GetError();
        SDL_Quit();
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        *why = SDL_GetError();
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        SDL_Quit();
        return false;
    }
    return true;
}

std::vector<VertexOutputs> gl_run_vertex(const std::string& body, const std::vector<std::vector<Vec4f>>& inputs,
                                         const Vec4f* constants, int constant_count, std::string* error)
{
    std::vector<VertexOutputs> result;
    const GLuint vs = compile(GL_VERTEX_SHADER, std::string(VERTEX_PRELUDE) + body, error);
    if (!vs)
        return result;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, "#version 330 core\nout vec4 f;\nvoid main() { f = vec4(1.0); }\n",
                              error);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const char* varyings[] = {"oD0", "oD1", "oT0", "oT1", "oT2", "oT3", "hPos"};
    glTransformFeedbackVaryings(program, 7, varyings, GL_INTERLEAVED_ATTRIBS);
    const bool linked = link(program, error);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!linked) {
        glDeleteProgram(program);
        return result;
    }
    glUseProgram(program);
    if (constant_count > 0)
        glUniform4fv(glGetUniformLocation(program, "c"), constant_count, &constants[0].v[0]);

    const size_t count = inputs.empty() ? 1 : inputs[0].size();
    GLuint vao = 0, vbo[16] = {}, tfb = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(16, vbo);
    for (size_t loc = 0; loc < inputs.size() && loc < 16; ++loc) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo[loc]);
        glBufferData(GL_ARRAY_BUFFER, inputs[loc].size() * sizeof(Vec4f), inputs[loc].data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glGenBuffers(1, &tfb);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, tfb);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, count * sizeof(VertexOutputs), nullptr, GL_STATIC_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, tfb);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    result.resize(count);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, count * sizeof(VertexOutputs), result.data());
    glDeleteBuffers(1, &tfb);
    glDeleteBuffers(16, vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return result;
}

bool gl_run_pixel(const std::string& body, const PixelInputs& in, Vec4f* out, std::string* error)
{
    // A full-screen point whose varyings are constant.
    std::string vertex = "#version 330 core\n"
                         "uniform vec4 vd[2]; uniform vec4 vt[6];\n"
                         "out vec4 oD0; out vec4 oD1;\n"
                         "out vec4 oT0; out vec4 oT1; out vec4 oT2; out vec4 oT3;\n"
                         "out vec4 oT4; out vec4 oT5; out vec4 oT6; out vec4 oT7;\n"
                         "void main() { oD0 = vd[0]; oD1 = vd[1]; oT0 = vt[0]; oT1 = vt[1]; oT2 = vt[2];\n"
                         "  oT3 = vt[3]; oT4 = vt[4]; oT5 = vt[5]; oT6 = vec4(0.0); oT7 = vec4(0.0);\n"
                         "  gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 1.0; }\n";
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(FRAGMENT_PRELUDE) + body, error);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const bool linked = link(program, error);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!linked) {
        glDeleteProgram(program);
        return false;
    }
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "vd"), 2, &in.d[0].v[0]);
    glUniform4fv(glGetUniformLocation(program, "vt"), 6, &in.t[0].v[0]);
    glUniform4fv(glGetUniformLocation(program, "cp"), 8, &in.constants[0].v[0]);

    GLuint tex[6];
    glGenTextures(6, tex);
    for (int s = 0; s < 6; ++s) {
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, tex[s]);
        // Row 0 of the upload is sampled at v = 0: the top of the picture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 2, 2, 0, GL_RGBA, GL_FLOAT, &in.textures[s][0].v[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const char name[3] = {'s', static_cast<char>('0' + s), 0};
        glUniform1i(glGetUniformLocation(program, name), s);
    }
    GLuint target = 0, fbo = 0, vao = 0;
    glGenTextures(1, &target);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 1, 1);
    const float sentinel[4] = {-99.0f, -99.0f, -99.0f, -99.0f};
    glClearBufferfv(GL_COLOR, 0, sentinel);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glDrawArrays(GL_POINTS, 0, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, out->v);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteTextures(6, tex);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return glGetError() == GL_NO_ERROR;
}
