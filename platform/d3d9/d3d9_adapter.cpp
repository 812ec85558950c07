// The Direct3D object: one adapter, its display modes, format checks and
// capabilities, or the description a test injects in their place.
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_test_hooks.h"

namespace {

std::unique_ptr<D3D9TestAdapter> g_injected;

const D3DFORMAT MODE_FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

D3DCAPS9 real_caps()
{
    D3DCAPS9 caps = {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE |
                                 D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_THREE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_DEPTHBIAS |
                      D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xff;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x1fff;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    // Every GL 3.3 implementation in use takes 4096; the guaranteed minimum is 1024.
    caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 4096;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = 0x1ff;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                         D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                         D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X |
                         D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_DOTPRODUCT3;
    caps.MaxTextureBlendStages = D3D9_MAX_TEXTURE_STAGES;
    caps.MaxSimultaneousTextures = D3D9_MAX_TEXTURE_STAGES;
    caps.MaxActiveLights = D3D9_MAX_ACTIVE_LIGHTS;
    caps.MaxPointSize = 1.0f;
    caps.MaxPrimitiveCount = 0xffffff;
    caps.MaxVertexIndex = 0xffffff;
    caps.MaxStreams = 2;
    caps.MaxStreamStride = 255;
    // The effect framework translates vs.1.1 and ps.1.4 programs to GLSL.
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.MaxVertexShaderConst = D3D9_VERTEX_CONSTANT_COUNT;
    caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    caps.PixelShader1xMaxValue = 8.0f;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 1;
    return caps;
}

std::vector<D3DDISPLAYMODE> real_modes(D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    bool listed = false;
    for (D3DFORMAT f : MODE_FORMATS)
        listed |= f == format;
    if (!listed)
        return modes;
    UINT sizes[5][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {0, 0}};
    SDL_DisplayMode desktop;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        sizes[4][0] = (UINT)desktop.w;
        sizes[4][1] = (UINT)desktop.h;
    }
    for (auto& size : sizes) {
        if (size[0] == 0)
            continue;
        bool duplicate = false;
        for (const D3DDISPLAYMODE& mode : modes)
            duplicate |= mode.Width == size[0] && mode.Height == size[1];
        if (!duplicate)
            modes.push_back({size[0], size[1], 60, format});
    }
    for (size_t i = 1; i < modes.size(); ++i)
        for (size_t j = i; j > 0 && (modes[j].Width < modes[j - 1].Width ||
                                     (modes[j].Width == modes[j - 1].Width && modes[j].Height < modes[j - 1].Height));
             --j)
            std::swap(modes[j], modes[j - 1]);
    return modes;
}

bool contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format)
{
    for (D3DFORMAT f : list)
        if (f == format)
            return true;
    return false;
}

class D3D9 final : public D3D9Object<IDirect3D9> {
public:
    D3D9()
    {
        if (g_injected)
            m_injected = std::make_unique<D3D9TestAdapter>(*g_injected);
    }

    UINT GetAdapterCount() override
    {
        d3d9_trace("GetAdapterCount");
        return m_injected ? m_injected->adapter_count : 1;
    }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        d3d9_trace("GetAdapterModeCount", adapter, format);
        if (adapter >= GetAdapterCountQuiet())
            return 0;
        return (UINT)modes(format).size();
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        d3d9_trace("EnumAdapterModes", adapter, format, mode);
        if (!out || adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        std::vector<D3DDISPLAYMODE> list = modes(format);
        if (mode >= list.size())
            return D3DERR_INVALIDCALL;
        *out = list[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        d3d9_trace("GetAdapterDisplayMode", adapter);
        if (!out || adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        *out = {1024, 768, 60, D3DFMT_X8R8G8B8};
        SDL_DisplayMode desktop;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            out->Width = (UINT)desktop.w;
            out->Height = (UINT)desktop.h;
        }
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, D3DFORMAT back_buffer_format,
                            BOOL windowed) override
    {
        d3d9_trace("CheckDeviceType", adapter, type, adapter_format, back_buffer_format, windowed);
        if (adapter >= GetAdapterCountQuiet() || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
            return D3DERR_INVALIDCALL;
        bool ok = m_injected ? contains(m_injected->device_type_formats, back_buffer_format)
                             : d3d9_is_back_buffer_format(back_buffer_format);
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                              D3DRESOURCETYPE resource_type, D3DFORMAT check_format) override
    {
        d3d9_trace("CheckDeviceFormat", adapter, type, adapter_format, usage, resource_type, check_format);
        if (adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        if (m_injected) {
            if (usage & D3DUSAGE_RENDERTARGET)
                return contains(m_injected->render_target_formats, check_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
            if (usage & D3DUSAGE_DEPTHSTENCIL)
                return contains(m_injected->depth_formats, check_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
            return d3d9_is_texture_format(check_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        bool ok;
        if (usage & D3DUSAGE_RENDERTARGET)
            ok = resource_type == D3DRTYPE_TEXTURE || resource_type == D3DRTYPE_SURFACE
                     ? d3d9_is_render_target_format(check_format)
                     : false;
        else if (usage & D3DUSAGE_DEPTHSTENCIL)
            ok = d3d9_is_depth_format(check_format);
        else
            ok = d3d9_is_texture_format(check_format);
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                   D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) override
    {
        d3d9_trace("CheckDepthStencilMatch", adapter, type, adapter_format, render_target_format,
                   depth_stencil_format);
        if (adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        bool ok = m_injected ? contains(m_injected->depth_formats, depth_stencil_format)
                             : d3d9_is_depth_format(depth_stencil_format);
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        d3d9_trace("GetDeviceCaps", adapter, type);
        if (!caps || adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        *caps = m_injected ? m_injected->caps : real_caps();
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override
    {
        d3d9_trace("CreateDevice", adapter, type, behavior_flags);
        if (!device || !params || adapter >= GetAdapterCountQuiet())
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (m_injected) {
            HRESULT result = type == D3DDEVTYPE_REF ? m_injected->ref_result : m_injected->hal_result;
            if (FAILED(result))
                return result;
        }
        D3DCAPS9 caps = m_injected ? m_injected->caps : real_caps();
        caps.DeviceType = type;
        return D3D9Device::create(this, caps, focus_window, params, device);
    }

protected:
    const char* trace_kind() const override { return "d3d"; }

private:
    UINT GetAdapterCountQuiet() const { return m_injected ? m_injected->adapter_count : 1; }

    std::vector<D3DDISPLAYMODE> modes(D3DFORMAT format) const
    {
        if (!m_injected)
            return real_modes(format);
        std::vector<D3DDISPLAYMODE> list;
        for (const D3DDISPLAYMODE& mode : m_injected->modes)
            if (mode.Format == format)
                list.push_back(mode);
        return list;
    }

    std::unique_ptr<D3D9TestAdapter> m_injected;
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT sdk_version)
{
    d3d9_trace("Direct3DCreate9", sdk_version);
    if (sdk_version != D3D_SDK_VERSION)
        return nullptr;
    return new D3D9();
}

void d3d9_inject_adapter(const D3D9TestAdapter* adapter)
{
    g_injected = adapter ? std::make_unique<D3D9TestAdapter>(*adapter) : nullptr;
}
