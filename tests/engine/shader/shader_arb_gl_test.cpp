// The ARB program text loads in an OpenGL compatibility context, and the
// program computes the vertex positions the script describes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "app/presentation_scripts.h"
#include "tests/engine/shader/shader_test_scripts.h"

namespace {

// One context for the suite: creating it is the slow part.
class ArbContext : public ::testing::Test {
protected:
    static SDL_Window* window;
    static SDL_GLContext context;
    static std::string missing;

    static void SetUpTestSuite() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            missing = std::string("no video: ") + SDL_GetError();
            return;
        }
        // The GL library stays loaded until the program ends, as the game's
        // window layer keeps it: destroying the last GL window would otherwise
        // unload the driver, and the leak check at exit would take what the
        // driver still holds in its own caches for leaks.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            missing = std::string("no GL library: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        window = SDL_CreateWindow("arb", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            missing = std::string("no compatibility context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window, context);
        if (!epoxy_has_gl_extension("GL_ARB_vertex_program")) missing = "no GL_ARB_vertex_program";
    }

    static void TearDownTestSuite() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        // SDL_Quit is left out: it would unload the GL library (see above).
    }

    void SetUp() override {
        if (!missing.empty()) GTEST_SKIP() << missing;
    }

    // Loads a program; returns its name, or 0 with the driver's message.
    GLuint load(const std::string& text, std::string& message) {
        GLuint program = 0;
        glGenProgramsARB(1, &program);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
        while (glGetError() != GL_NO_ERROR) {
        }
        glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                           text.c_str());
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        if (glGetError() != GL_NO_ERROR || position != -1) {
            const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
            message = error ? reinterpret_cast<const char*>(error) : "";
            message += " at " + std::to_string(position);
            glDeleteProgramsARB(1, &program);
            return 0;
        }
        return program;
    }
};

TEST_F(ArbContext, ProgramsOfBothPassesLoad) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    ASSERT_EQ(compiler.compile(EDGE_EXTRUSION_SCRIPT, SHADER_ARB_TEXT), 1);
    for (int pass = 0; pass < 2; pass++) {
        std::string text = compiler.fetch_text(pass);
        std::string message;
        GLuint program = load(text, message);
        EXPECT_NE(program, 0u) << message << "\n" << text;
        if (program) glDeleteProgramsARB(1, &program);
    }
}

TEST_F(ArbContext, ProgramPlacesVerticesThroughItsMatrices) {
    ShaderScriptCompiler compiler;
    compiler.reset();
    ASSERT_EQ(compiler.compile("[VERTEXFORMAT] XYZ [DEFINES] MATRIX WORLD; MATRIX VIEWPROJ; VECTOR shift;\n"
                               "[TECHNIQUE] t [PASS0] [POSITION] p=iPos*4WORLD; oPos=(p+shift)*4VIEWPROJ;\n"
                               "[DIFFUSE] oDiffuse=shift;",
                               SHADER_ARB_TEXT),
              1);
    std::string message;
    GLuint program = load(compiler.fetch_text(0), message);
    ASSERT_NE(program, 0u) << message;
    glEnable(GL_VERTEX_PROGRAM_ARB);
    // Program matrix 0 scales by 0.5, matrix 1 is the identity; shift moves right.
    GLfloat half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    glMatrixMode(GL_MATRIX0_ARB);
    glLoadMatrixf(half);
    glMatrixMode(GL_MATRIX1_ARB);
    glLoadIdentity();
    glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, 0.5f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A quad over the left half of the view: scaled to a quarter and shifted
    // right it covers x in [0.25, 0.75] of the right half in clip space.
    const GLfloat quad[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    glEnableVertexAttribArrayARB(0);
    glVertexAttribPointerARB(0, 4, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    glDisableVertexAttribArrayARB(0);
    unsigned char pixels[16 * 16 * 4];
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    auto red_at = [&](int x, int y) { return pixels[(y * 16 + x) * 4]; };
    // Clip x in [0, 1] is window x 8..15; y in [-0.5, 0.5] is rows 4..11.
    EXPECT_GT(red_at(9, 8), 100);
    EXPECT_GT(red_at(14, 5), 100);
    EXPECT_EQ(red_at(6, 8), 0);
    EXPECT_EQ(red_at(10, 13), 0);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDeleteProgramsARB(1, &program);
}

SDL_Window* ArbContext::window = nullptr;
SDL_GLContext ArbContext::context = nullptr;
std::string ArbContext::missing;

}  // namespace
