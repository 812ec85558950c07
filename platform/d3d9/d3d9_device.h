// The device: one GL 3.3 core context on the game window, the back buffer as
// a framebuffer object of the presented size, the Direct3D state blocks, and
// drawing through the program cache.
#pragma once

#include <epoxy/gl.h>

#include <unordered_set>
#include <vector>

#include "platform/d3d9/d3d9_program.h"
#include "platform/d3d9/d3d9_resources.h"

struct SDL_Window;
typedef void* SDL_GLContext;

enum class D3D9LostState { OK, LOST, NOT_RESET };

// Render states applied to GL together.
enum D3D9StateGroup : uint32_t {
    D3D9_STATES_DEPTH = 1,
    D3D9_STATES_BLEND = 2,
    D3D9_STATES_CULL = 4,
    D3D9_STATES_STENCIL = 8,
    D3D9_STATES_RASTER = 16,  // fill mode, depth bias, colour writes, scissor
    D3D9_STATES_ALL = 31
};

struct D3D9LightEntry {
    D3DLIGHT9 light;
    bool enabled;
};

// Row-vector matrices: the product applies a first, then b.
D3DMATRIX d3d9_matrix_multiply(const D3DMATRIX& a, const D3DMATRIX& b);

struct D3D9Stream {
    D3D9VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// One attribute of a draw: where its data is and which location reads it.
struct D3D9Attribute {
    GLuint location;
    GLuint buffer;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    uintptr_t offset;
};

// The window's drawable and the rectangle of it the picture is scaled into
// (the rest is black), in drawable pixels from the top left.
struct D3D9PresentArea {
    RECT picture;
    int drawable_width, drawable_height;
};

class D3D9Device final : public D3D9Object<IDirect3DDevice9> {
    friend class D3D9FrameCapture;  // reads the bound state of a captured frame
public:
    static HRESULT create(IDirect3D9* d3d, const D3DCAPS9& caps, HWND focus_window,
                          D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty) override;
    HRESULT GetBackBuffer(UINT swap_chain, UINT back_buffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                      DWORD multisample_quality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;

    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex_index, UINT min_vertex_index,
                                 UINT num_vertices, UINT start_index, UINT primitive_count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* data, UINT stride) override;

    HRESULT CreateVertexShaderGLSL(const char* body, const D3DGLSLVertexInput* inputs, UINT input_count,
                                   IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShaderGLSL(const char* body, IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT vec4_count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT vec4_count) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT vec4_count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT vec4_count) override;

    // Resources register for their whole life.
    void resource_added(D3D9RefCounts* resource, bool default_pool);
    void resource_removed(D3D9RefCounts* resource, bool default_pool);
    // A shader is going away: its programs are dropped.
    void shader_destroyed(uint64_t id);
    // A texture or surface is going away: the framebuffer forgets it.
    void render_target_storage_destroyed();
    // GL's texture binding was changed behind the device's back.
    void gl_texture_binding_changed();
    // Reads back the back buffer (or the target colour texture) into rows
    // of the surface format, top row first.
    void read_color(D3D9Surface* surface, BYTE* out, UINT pitch);
    void write_color(D3D9Surface* surface, const BYTE* in, UINT pitch);

    // Makes the device's context current if another one is (tests and tools may hold several).
    void make_current() const;

    void force_lost(UINT lost_polls);
    unsigned programs_linked() const { return m_programs.linked(); }

protected:
    ~D3D9Device() override;
    const char* trace_kind() const override { return "device"; }
    void on_unreferenced() override;

private:
    D3D9Device(IDirect3D9* d3d, const D3DCAPS9& caps, SDL_Window* window, SDL_GLContext context,
               HWND hwnd);
    bool init_gl();
    bool configure(const D3DPRESENT_PARAMETERS& params);
    void set_default_state();
    void release_bindings();
    void update_lost_state();
    bool lost() const { return m_lost != D3D9LostState::OK; }
    D3D9PresentArea present_area() const;
    // The picture shown: the back buffer copied at each Present, shown again
    // where the window is uncovered while the device is lost.
    void keep_picture();
    void show_kept_picture();
    static void window_uncovered(void* device);
    void mark_render_state(DWORD state);

    // Drawing.
    bool prepare_draw(const std::vector<D3DVERTEXELEMENT9>& elements, const D3D9Stream* streams,
                      GLuint up_buffer);
    void apply_framebuffer();
    void apply_render_states();
    void apply_textures();
    D3D9Program* select_program(const std::vector<D3DVERTEXELEMENT9>& elements);
    void upload_uniforms(D3D9Program& program);
    void setup_attributes(const std::vector<D3DVERTEXELEMENT9>& elements, const D3D9Stream* streams,
                          GLuint up_buffer);
    const std::vector<D3DVERTEXELEMENT9>& current_elements();
    void build_vertex_key(const std::vector<D3DVERTEXELEMENT9>& elements, D3D9VertexKey& key);
    void build_pixel_key(D3D9PixelKey& key);
    // True when `count` vertices from `first` (or the vertices `count` indices
    // from `first` name), moved by `base_vertex`, all lie beyond one side of
    // the view under the fixed-function transform.
    bool draw_outside_view(const std::vector<D3DVERTEXELEMENT9>& elements, D3DPRIMITIVETYPE type, INT base_vertex,
                           UINT first, UINT count, D3D9IndexBuffer* indices);
    const D3DMATRIX& clip_matrix();
    void update_active_lights();

    IDirect3D9* m_d3d;
    D3DCAPS9 m_caps;
    SDL_Window* m_window;
    SDL_GLContext m_context;
    HWND m_hwnd;
    ULONG m_resource_refs = 0;
    bool m_releasing = false;

    D3DPRESENT_PARAMETERS m_params = {};
    D3D9LostState m_lost = D3D9LostState::OK;
    UINT m_forced_lost_polls = 0;
    bool m_forced = false;
    bool m_in_scene = false;

    D3D9Surface* m_back_buffer = nullptr;
    D3D9Surface* m_auto_depth = nullptr;
    std::unordered_set<D3D9RefCounts*> m_default_pool;

    // Bound objects (each holds a binding reference).
    D3D9Surface* m_render_target = nullptr;
    D3D9Surface* m_depth_stencil = nullptr;
    D3D9Texture* m_textures[D3D9_MAX_TEXTURE_STAGES] = {};
    D3D9Stream m_streams[2];
    D3D9IndexBuffer* m_indices = nullptr;
    D3D9VertexDeclaration* m_declaration = nullptr;
    D3D9VertexShader* m_vertex_shader = nullptr;
    D3D9PixelShader* m_pixel_shader = nullptr;
    DWORD m_fvf = 0;
    std::vector<D3DVERTEXELEMENT9> m_fvf_elements;

    // State blocks.
    DWORD m_render_states[D3D9_RENDER_STATE_COUNT] = {};
    DWORD m_stage_states[D3D9_MAX_TEXTURE_STAGES][D3D9_STAGE_STATE_COUNT] = {};
    DWORD m_sampler_states[D3D9_MAX_TEXTURE_STAGES][D3D9_SAMPLER_STATE_COUNT] = {};
    D3DMATRIX m_world = {};
    D3DMATRIX m_view = {};
    D3DMATRIX m_projection = {};
    D3DMATRIX m_texture_transforms[D3D9_MAX_TEXTURE_STAGES] = {};
    D3DVIEWPORT9 m_viewport = {};
    D3DMATRIX m_clip_matrix = {};  // world * view * projection
    uint32_t m_clip_matrix_version = ~0u;
    D3DMATERIAL9 m_material = {};
    std::vector<D3D9LightEntry> m_lights;
    std::vector<DWORD> m_enabled_lights;  // in the order they were enabled
    DWORD m_active_lights[D3D9_MAX_ACTIVE_LIGHTS] = {};
    UINT m_active_light_count = 0;
    float m_vs_constants[D3D9_VERTEX_CONSTANT_COUNT * 4] = {};
    float m_ps_constants[D3D9_PIXEL_CONSTANT_COUNT * 4] = {};

    // GL objects and what is known to be applied.
    GLuint m_vao = 0;
    GLuint m_framebuffer = 0;
    GLuint m_read_framebuffer = 0;
    GLuint m_up_buffer = 0;
    GLuint m_black_texture = 0;
    GLuint m_kept_texture = 0;
    GLuint m_kept_framebuffer = 0;
    UINT m_kept_width = 0;  // 0 until the first picture is shown
    UINT m_kept_height = 0;
    D3DFORMAT m_kept_format = D3DFMT_UNKNOWN;
    GLuint m_samplers[D3D9_MAX_TEXTURE_STAGES] = {};
    bool m_framebuffer_dirty = true;
    uint32_t m_render_states_dirty = D3D9_STATES_ALL;  // D3D9StateGroup bits
    bool m_samplers_dirty[D3D9_MAX_TEXTURE_STAGES] = {};
    bool m_program_dirty = true;
    bool m_attributes_dirty = true;
    uint32_t m_versions[D3D9_GROUP_COUNT] = {};
    D3D9ProgramCache m_programs;
    D3D9Program* m_program = nullptr;
    GLuint m_bound_textures[D3D9_MAX_TEXTURE_STAGES] = {};
    uint32_t m_enabled_attributes = 0;
    GLuint m_bound_element_buffer = 0;  // the index buffer bound to m_vao
    uint64_t m_next_shader_id = 1;
    // The vertex-side input map of the current program: location per usage.
    std::vector<D3DGLSLVertexInput> m_input_map;
};
