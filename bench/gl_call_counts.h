// Counts of the GL calls a stretch of drawing makes, by kind: each counted
// entry point of libepoxy is swapped for a counting one that calls the real
// function, between gl_call_counts_start() and gl_call_counts_stop(). The
// entry points counted are those a Direct3D stand-in uses per draw.
#pragma once

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <type_traits>

enum GlCallKind { GL_KIND_DRAW, GL_KIND_UNIFORM, GL_KIND_PROGRAM, GL_KIND_BUFFER, GL_KIND_TEXTURE_UPLOAD,
                  GL_KIND_BIND, GL_KIND_STATE, GL_KIND_COUNT };

struct GlCallCounts {
    int by_kind[GL_KIND_COUNT] = {};
    int total() const
    {
        int sum = 0;
        for (int n : by_kind) sum += n;
        return sum;
    }
};

inline GlCallCounts g_gl_call_counts;

template <class F>
struct GlHook;

template <class R, class... A>
struct GlHook<R (*)(A...)> {
    template <R (**Slot)(A...), int Kind>
    struct On {
        static inline R (*original)(A...) = nullptr;
        // libepoxy resolves an entry point on its first call by writing the
        // slot: the counting function takes the slot back after each call.
        static void keep()
        {
            if (*Slot != &call) {
                original = *Slot;
                *Slot = &call;
            }
        }
        static R call(A... a)
        {
            ++g_gl_call_counts.by_kind[Kind];
            if constexpr (std::is_void_v<R>) {
                original(a...);
                keep();
            } else {
                R result = original(a...);
                keep();
                return result;
            }
        }
        static void start() { keep(); }
        static void stop()
        {
            if (*Slot == &call) *Slot = original;
        }
    };
};

#define GL_COUNTED_CALLS(X)                                                                                         \
    X(glDrawArrays, GL_KIND_DRAW) X(glDrawElements, GL_KIND_DRAW) X(glDrawElementsBaseVertex, GL_KIND_DRAW)       \
    X(glUniform1f, GL_KIND_UNIFORM) X(glUniform1i, GL_KIND_UNIFORM) X(glUniform4f, GL_KIND_UNIFORM)               \
    X(glUniform4fv, GL_KIND_UNIFORM) X(glUniformMatrix4fv, GL_KIND_UNIFORM) X(glUseProgram, GL_KIND_PROGRAM)      \
    X(glBufferData, GL_KIND_BUFFER) X(glBufferSubData, GL_KIND_BUFFER) X(glTexImage2D, GL_KIND_TEXTURE_UPLOAD)    \
    X(glTexSubImage2D, GL_KIND_TEXTURE_UPLOAD) X(glBindBuffer, GL_KIND_BIND) X(glBindTexture, GL_KIND_BIND)       \
    X(glActiveTexture, GL_KIND_BIND) X(glBindFramebuffer, GL_KIND_BIND) X(glFramebufferTexture2D, GL_KIND_BIND)   \
    X(glFramebufferRenderbuffer, GL_KIND_BIND) X(glVertexAttribPointer, GL_KIND_BIND)                             \
    X(glEnableVertexAttribArray, GL_KIND_BIND) X(glDisableVertexAttribArray, GL_KIND_BIND)                        \
    X(glVertexAttrib4f, GL_KIND_BIND) X(glEnable, GL_KIND_STATE) X(glDisable, GL_KIND_STATE)                      \
    X(glBlendFuncSeparate, GL_KIND_STATE) X(glBlendEquationSeparate, GL_KIND_STATE)                               \
    X(glBlendColor, GL_KIND_STATE) X(glDepthFunc, GL_KIND_STATE) X(glDepthMask, GL_KIND_STATE)                    \
    X(glCullFace, GL_KIND_STATE) X(glFrontFace, GL_KIND_STATE) X(glColorMask, GL_KIND_STATE)                      \
    X(glPolygonMode, GL_KIND_STATE) X(glPolygonOffset, GL_KIND_STATE) X(glViewport, GL_KIND_STATE)                \
    X(glDepthRange, GL_KIND_STATE) X(glStencilFuncSeparate, GL_KIND_STATE) X(glStencilOpSeparate, GL_KIND_STATE)  \
    X(glStencilMaskSeparate, GL_KIND_STATE) X(glSamplerParameteri, GL_KIND_STATE)                                 \
    X(glSamplerParameterf, GL_KIND_STATE) X(glSamplerParameterfv, GL_KIND_STATE) X(glClear, GL_KIND_STATE)        \
    X(glClearColor, GL_KIND_STATE) X(glClearDepth, GL_KIND_STATE) X(glDrawBuffer, GL_KIND_STATE)

// `name` arrives expanded to libepoxy's pointer, epoxy_glName.
#define GL_COUNTED_HOOK(name, kind) GlHook<decltype(name)>::On<&name, kind>

inline void gl_call_counts_start()
{
    g_gl_call_counts = GlCallCounts();
#define GL_COUNTED_START(name, kind) GL_COUNTED_HOOK(name, kind)::start();
    GL_COUNTED_CALLS(GL_COUNTED_START)
#undef GL_COUNTED_START
}

inline void gl_call_counts_stop()
{
#define GL_COUNTED_STOP(name, kind) GL_COUNTED_HOOK(name, kind)::stop();
    GL_COUNTED_CALLS(GL_COUNTED_STOP)
#undef GL_COUNTED_STOP
}

inline GlCallCounts gl_call_counts() { return g_gl_call_counts; }

// The counts as benchmark counters: gl_calls and one per kind.
inline void gl_call_counts_report(benchmark::State& state, const GlCallCounts& counts)
{
    static const char* const NAMES[GL_KIND_COUNT] = {"gl_draws",   "gl_uniforms", "gl_programs", "gl_buffers",
                                                     "gl_textures", "gl_binds",   "gl_states"};
    state.counters["gl_calls"] = counts.total();
    for (int k = 0; k < GL_KIND_COUNT; ++k) state.counters[NAMES[k]] = counts.by_kind[k];
}
