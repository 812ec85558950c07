// Device creation and reset, the frame cycle and lost-device recovery.
#include "engine/renderer.h"
#include "engine/container.h"
#include "engine/renderer_log.h"
#include "engine/render_steps.h"
#include "engine/tween_layout.h"
#include "engine/texture_manager.h"

#include <cstring>

static bool hal_accepts(RenderD3D* d3d, UINT adapter, D3DFORMAT format)
{
    return SUCCEEDED(d3d->CheckDeviceType(adapter, D3DDEVTYPE_HAL, format, format, FALSE));
}

void Renderer::choose_display_mode(unsigned w, unsigned h)
{
    // Only the width bounds the best mode: a taller one may win.
    unsigned best_width = 0;
    unsigned best_height = 0;
    bool exact = false;
    UINT count = render_mode_count(d3d);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode = {};
        if (FAILED(render_mode(d3d, i, &mode)))
            continue;
        if (mode.Width == w && mode.Height == h)
            exact = true;
        else if ((mode.Width > best_width || mode.Height > best_height) && mode.Width <= w) {
            best_width = mode.Width;
            best_height = mode.Height;
        }
    }
    width = static_cast<int>(exact ? w : best_width);
    height = static_cast<int>(exact ? h : best_height);
}

D3DFORMAT Renderer::choose_depth_format(int colour_mode, D3DFORMAT back_format)
{
    static const D3DFORMAT STENCIL_16 = D3DFMT_D15S1;
    static const D3DFORMAT PLAIN_16[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
    static const D3DFORMAT STENCIL_32 = D3DFMT_D24S8;
    static const D3DFORMAT PLAIN_32[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
    bool sixteen = colour_mode == 1;
    D3DFORMAT& chosen = chosen_depth_formats[sixteen ? 0 : 1];
    auto accepted = [&](D3DFORMAT format) {
        return SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, back_format, back_format, format));
    };
    if (stencil && accepted(sixteen ? STENCIL_16 : STENCIL_32)) {
        stencil = 1;
        chosen = sixteen ? STENCIL_16 : STENCIL_32;
        return chosen;
    }
    stencil = 0;
    for (D3DFORMAT format : sixteen ? PLAIN_16 : PLAIN_32)
        if (accepted(format)) {
            chosen = format;
            break;
        }
    return chosen;
}

static UINT presentation_interval(int vbl)
{
    switch (vbl) {
    case 1:
        return D3DPRESENT_INTERVAL_ONE;
    case 2:
        return D3DPRESENT_INTERVAL_TWO;
    case 3:
        return D3DPRESENT_INTERVAL_THREE;
    default:
        return D3DPRESENT_INTERVAL_IMMEDIATE;
    }
}

void Renderer::read_caps_and_vertex_processing(DWORD* behaviour)
{
    RenderCaps caps = {};
    d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps);
    options.set("Texture : max width", static_cast<int>(caps.MaxTextureWidth));
    g_caps_multitexture = caps.MaxSimultaneousTextures > 1;
    g_caps_dot3 = (caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3) != 0;
    read_shader_caps(caps);

    *behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    g_hardware_vertex_processing = 0;
    options.set("HVP", 0);
    if (options.get("HVP:e") != 0 && D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) >= 2) {
        *behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        g_hardware_vertex_processing = 1;
        options.set("HVP", 1);
    }
    options.set("HVP:mm", (caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) ? 1 : 0);
}

int Renderer::create_device(unsigned w, unsigned h, int colour_mode)
{
    if (!g_first_renderer)
        g_first_renderer = this;
    clear_light_switches_on_creation();
    bool new_device = adapter == -1 || !d3d || !device;
    UINT adapter_count = 1;
    if (new_device) {
        if (!d3d) {
            d3d = render_create_d3d();
            if (!d3d)
                return 0;
        }
        adapter_count = d3d->GetAdapterCount();
    }

    choose_display_mode(w, h);

    if (new_device) {
        adapter = 0;
        if (adapter_count >= 2) {
            for (UINT a = 0; a < adapter_count; ++a) {
                bool ok = colour_mode == 1 ? hal_accepts(d3d, a, D3DFMT_R5G6B5) || hal_accepts(d3d, a, D3DFMT_X1R5G5B5)
                                           : hal_accepts(d3d, a, D3DFMT_X8R8G8B8);
                if (ok) {
                    adapter = static_cast<int>(a);
                    break;
                }
            }
        }
    }
    if (colour_mode != 1 && !hal_accepts(d3d, adapter, D3DFMT_X8R8G8B8))
        colour_mode = 1;
    format_16bit = hal_accepts(d3d, adapter, D3DFMT_R5G6B5) ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
    D3DFORMAT back_format = colour_mode == 1 ? format_16bit : D3DFMT_X8R8G8B8;
    D3DFORMAT depth_format = choose_depth_format(colour_mode, back_format);

    RenderPresentParameters& pp = present_parameters;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = static_cast<UINT>(width);
    pp.BackBufferHeight = static_cast<UINT>(height);
    pp.BackBufferFormat = back_format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window;
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = depth_format;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.FullScreen_RefreshRateInHz = 0;
    render_set_presentation_interval(pp, presentation_interval(options.get("VBL")));
    display_format = back_format;
    back_viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};

    if (new_device) {
        main_textures->destroy();
        DWORD behaviour = 0;
        read_caps_and_vertex_processing(&behaviour);
        if (FAILED(d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, behaviour | D3DCREATE_FPU_PRESERVE, &pp,
                                     &device)) ||
            !device) {
            device = nullptr;
            if (FAILED(d3d->CreateDevice(adapter, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                         &device)) ||
                !device) {
                device = nullptr;
                release_and_clear(d3d);
                adapter = -1;
                return 0;
            }
        }
        remember_first_device(device);
        render_create_vertex_buffer(device, 96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                    D3DPOOL_MANAGED, &quad_buffer);
        render_create_vertex_buffer(device, 64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                    &line_buffer);
        create_builtin_resources();
        for (int i = 0; i < RENDERER_LIGHT_SLOTS; ++i) {
            light_used[i] = 0;
            lights[i].enabled = 0;
        }
    } else {
        g_container_list.on_lost_device(device);
        if (g_hardware_vertex_processing)
            g_container_list.release_buffers(device);
        // Everything in the default pool goes before the reset, or it fails.
        release_and_clear(back_surface);
        release_saved_surfaces();
        release_targets();
        effects_on_lost_device();
        // A refused mode is reported so that the caller can go back to the old one.
        if (FAILED(device->Reset(&pp)))
            return 0;
        if (g_hardware_vertex_processing)
            g_container_list.restore_buffers(device);
        g_container_list.on_reset_device(device);
        effects_on_reset_device();
        resend_lights();
    }

    if (targets_enabled)
        create_targets();
    render_get_back_buffer(device, &back_surface);
    apply_device_defaults();
    current_target = TARGET_BACK_BUFFER;
    toggle = 1;
    map_screen_on_creation();

    clear();
    present();
    clear_targets();
    return 1;
}

void Renderer::apply_device_defaults()
{
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (DWORD stage = 0; stage < 2; ++stage) {
        render_set_sampler(device, stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        render_set_sampler(device, stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        render_set_sampler(device, stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void Renderer::create_targets()
{
    int max_width = options.get("Texture : max width");
    for (int i = 0; i < target_count; ++i)
        if (target_sizes[i] > max_width)
            target_sizes[i] = max_width;

    static const D3DFORMAT TARGET_FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8};
    static const D3DFORMAT DEPTH_FORMATS[] = {D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
    target_format = D3DFMT_UNKNOWN;
    for (D3DFORMAT format : TARGET_FORMATS)
        if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, display_format, D3DUSAGE_RENDERTARGET,
                                             D3DRTYPE_TEXTURE, format))) {
            target_format = format;
            break;
        }
    if (target_format == D3DFMT_UNKNOWN) {
        targets_enabled = 0;
        release_targets();
        return;
    }
    target_depth_format = D3DFMT_UNKNOWN;
    for (D3DFORMAT format : DEPTH_FORMATS)
        if (SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, display_format, target_format, format))) {
            target_depth_format = format;
            break;
        }
    make_targets();
}

void Renderer::make_targets()
{
    for (int i = 0; i < target_count && i < RENDERER_TARGET_SLOTS; ++i) {
        UINT size = static_cast<UINT>(target_sizes[i] > 0 ? target_sizes[i] : 1);
        bool ok = SUCCEEDED(render_create_texture(device, size, size, 1, D3DUSAGE_RENDERTARGET, target_format,
                                                  D3DPOOL_DEFAULT, &target_textures[i])) &&
                  target_textures[i] &&
                  SUCCEEDED(target_textures[i]->GetSurfaceLevel(0, &target_surfaces[i])) && target_surfaces[i];
        ok = ok && target_depth_format != D3DFMT_UNKNOWN &&
             SUCCEEDED(render_create_depth_surface(device, size, size, target_depth_format,
                                                   &target_depth_surfaces[i])) &&
             target_depth_surfaces[i];
        target_viewports[i] = {0, 0, size, size, 0.0f, 1.0f};
        if (!ok)
            targets_enabled = 0;
    }
    if (!targets_enabled)
        release_targets();
}

void Renderer::release_targets()
{
    for (int i = 0; i < RENDERER_TARGET_SLOTS; ++i) {
        release_and_clear(target_depth_surfaces[i]);
        release_and_clear(target_surfaces[i]);
        release_and_clear(target_textures[i]);
    }
}

void Renderer::release_saved_surfaces()
{
    release_and_clear(saved_back_surface);
    release_and_clear(saved_depth_surface);
    current_target = TARGET_BACK_BUFFER;
}

void Renderer::clear_targets()
{
    if (!targets_enabled)
        return;
    for (int i = 0; i < target_count; ++i) {
        set_state(9, 38 + i);
        set_state(1, 1);
        clear();
    }
    set_state(9, TARGET_BACK_BUFFER);
}

void Renderer::create_builtin_resources()
{
    if (!sizes_derived) {
        target_sizes[0] = target_size_base / 2;
        for (int i = 1; i < RENDERER_TARGET_SLOTS; ++i)
            target_sizes[i] = target_size_base;
        sizes_derived = 1;
    }
    int max_width = options.get("Texture : max width");
    for (int& size : target_sizes)
        if (size > max_width)
            size = max_width;

    static const D3DFORMAT FORMATS[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4};
    RenderTexture** textures[] = {&black_texture, &white_texture};
    const int fills[] = {0x00, 0xFF};
    for (int t = 0; t < 2; ++t) {
        RenderTexture*& texture = *textures[t];
        for (D3DFORMAT format : FORMATS) {
            if (SUCCEEDED(render_create_texture(device, 16, 16, 1, 0, format, D3DPOOL_MANAGED, &texture)) &&
                texture)
                break;
            texture = nullptr;
        }
        D3DLOCKED_RECT locked = {};
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits)
            continue;
        const INT pitch = render_texture_row_pitch(locked.Pitch);
        for (int row = 0; row < 16; ++row)
            memset(static_cast<uint8_t*>(locked.pBits) + row * pitch, fills[t], 32);
        texture->UnlockRect(0);
    }
}

void Renderer::release_builtin_resources()
{
    release_and_clear(black_texture);
    release_and_clear(white_texture);
}

void Renderer::reset_screen_mapping()
{
    if (!device)
        return;
    D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->GetViewport(&back_viewport);
}

static const char* reset_error_name(HRESULT hr)
{
    switch (hr) {
    case D3DERR_DRIVERINTERNALERROR:
        return "drvier error";
    case D3DERR_INVALIDCALL:
        return "invalid call";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "memory";
    case D3DERR_DEVICELOST:
        return "lost";
    default:
        return nullptr;
    }
}

bool Renderer::begin_frame()
{
    frame_vertex_count = 0;
    frame_triangle_count = 0;
    if (!device)
        return false;
    HRESULT state = device->TestCooperativeLevel();
    if (state == D3D_OK) {
        device->BeginScene();
        return true;
    }
    if (state != D3DERR_DEVICENOTRESET)
        return false;

    renderer_trace("on lost device");
    effects_on_lost_device();
    g_container_list.on_lost_device(device);
    release_tween_layout_at_reset(*this);
    if (g_hardware_vertex_processing) {
        renderer_trace("container release");
        g_container_list.release_buffers(device);
    }
    renderer_trace("surface back release");
    release_and_clear(back_surface);
    release_saved_surfaces();
    renderer_trace("secondary release");
    release_targets();
    renderer_trace("reset");
    HRESULT reset = device->Reset(&present_parameters);
    if (FAILED(reset)) {
        renderer_trace("ERROR");
        if (const char* name = reset_error_name(reset))
            renderer_trace(name);
        renderer_trace("on reset");
        // Holding no default-pool object, the next frame can try again.
        return false;
    }
    renderer_trace("on reset");
    effects_on_reset_device();
    render_get_back_buffer(device, &back_surface);
    // The reset put every state back to the device's own defaults: set those
    // that creation sets, so that frames look as they did before the loss.
    apply_device_defaults();
    if (g_hardware_vertex_processing) {
        renderer_trace("container restore");
        g_container_list.restore_buffers(device);
    }
    renderer_trace("container on reset");
    g_container_list.on_reset_device(device);
    if (targets_enabled) {
        renderer_trace("secondary");
        make_targets();
        clear_targets();
    }
    resend_lights();
    return false;
}

bool Renderer::device_lost()
{
    return device && device->TestCooperativeLevel() == D3DERR_DEVICELOST;
}

void Renderer::clear()
{
    if (!device)
        return;
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0);
    device->Clear(0, nullptr, flags, 0, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void Renderer::clear_depth()
{
    if (device)
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void Renderer::end_frame()
{
    if (!device)
        return;
    flush_2d();
    if (current_target != TARGET_BACK_BUFFER) {
        render_set_surfaces(device, saved_back_surface, saved_depth_surface);
        device->SetViewport(&saved_viewport);
        release_saved_surfaces();
    }
    main_textures->flush_dirty_rects();
    lightmap_textures->flush_dirty_rects();
    device->EndScene();
}

void Renderer::present()
{
    if (device)
        device->Present(nullptr, nullptr, nullptr, nullptr);
}

void Renderer::free_video()
{
    renderer_trace("free video");
    release_builtin_resources();
    if (device) {
        g_container_list.release_buffers(device);
        g_container_list.remove_device(device);
    }
    release_effects();
    renderer_trace("textures & lightmaps");
    free_textures_and_lightmaps();
    delete_all_textures();
    renderer_trace("vb basic");
    release_and_clear(quad_buffer);
    release_and_clear(line_buffer);
    renderer_trace("surface back");
    release_and_clear(back_surface);
    release_saved_surfaces();
    if (targets_enabled)
        renderer_trace("surface secondary");
    release_targets();
    renderer_trace("D3D device");
    release_and_clear(device);
    renderer_trace("D3D");
    release_and_clear(d3d);
    adapter = -1;
}
