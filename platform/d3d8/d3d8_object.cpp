// The Direct3D 8 object: adapters, display modes over every format, format
// checks, capabilities and device creation, over a Direct3D 9 object.
#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_test_hooks.h"

namespace {

// Direct3D 8 lists the modes of every display format in one list.
constexpr D3DFORMAT MODE_FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};

// Most calls pass straight through. The work lies in the mode list, which joins several per-format
// lists into one, and in the records whose layout differs between the versions: capabilities and
// present parameters.
class D3D8Object : public D3D8Wrapped<IDirect3D8, IDirect3D9> {
public:
    explicit D3D8Object(IDirect3D9* inner) : Base(inner, "d3d") {}

    UINT GetAdapterCount() override
    {
        d3d8_trace("GetAdapterCount");
        return inner()->GetAdapterCount();
    }

    // The sum over MODE_FORMATS, and so the upper bound for the mode index of EnumAdapterModes.
    // Both walk the same array, which keeps count and index in step.
    UINT GetAdapterModeCount(UINT adapter) override
    {
        d3d8_trace("GetAdapterModeCount", adapter);
        UINT count = 0;
        for (D3DFORMAT format : MODE_FORMATS)
            count += inner()->GetAdapterModeCount(adapter, format);
        return count;
    }

    // Treats mode as an index into the per-format lists laid end to end. With counts of 10, 6 and
    // 4, mode 12 skips the first list, becomes 2 and picks the third R5G6B5 mode; mode 20 passes
    // all three lists and is rejected.
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override
    {
        d3d8_trace("EnumAdapterModes", adapter, mode);
        for (D3DFORMAT format : MODE_FORMATS) {
            const UINT count = inner()->GetAdapterModeCount(adapter, format);
            // Testing before subtracting keeps the unsigned index from wrapping below zero. A
            // format without modes has count 0 and is passed over.
            if (mode < count)
                return inner()->EnumAdapterModes(adapter, format, mode, out);
            mode -= count;
        }
        return D3DERR_INVALIDCALL;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                            BOOL windowed) override
    {
        d3d8_trace("CheckDeviceType", adapter, type, display_format, back_buffer_format, windowed);
        return inner()->CheckDeviceType(adapter, type, display_format, back_buffer_format, windowed);
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                              D3DRESOURCETYPE resource_type, D3DFORMAT check_format) override
    {
        d3d8_trace("CheckDeviceFormat", adapter, type, adapter_format, usage, resource_type, check_format);
        return inner()->CheckDeviceFormat(adapter, type, adapter_format, usage, resource_type, check_format);
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                   D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) override
    {
        d3d8_trace("CheckDepthStencilMatch", adapter, type, adapter_format, render_target_format,
                   depth_stencil_format);
        return inner()->CheckDepthStencilMatch(adapter, type, adapter_format, render_target_format,
                                               depth_stencil_format);
    }

    // The Direct3D 9 record is larger and laid out differently, so it is read into a local and the
    // fields of D3DCAPS8 are picked from it. The list is matched by position: its order must
    // follow the declaration of D3DCAPS8.
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        d3d8_trace("GetDeviceCaps", adapter, type);
        if (!caps)
            return D3DERR_INVALIDCALL;
        D3DCAPS9 caps9 = {};
        const HRESULT result = inner()->GetDeviceCaps(adapter, type, &caps9);
        // On failure the caller's record is left as it was.
        if (result != D3D_OK)
            return result;
        *caps = {caps9.DeviceType,          caps9.AdapterOrdinal,      caps9.DevCaps,
                 caps9.RasterCaps,          caps9.TextureOpCaps,       caps9.MaxTextureWidth,
                 caps9.MaxTextureHeight,    caps9.MaxSimultaneousTextures, caps9.VertexShaderVersion,
                 caps9.PixelShaderVersion};
        return D3D_OK;
    }

    // Converts the parameters, creates the Direct3D 9 device and hands it back wrapped. The
    // caller's device pointer is cleared first, so it is null after a failed creation.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                         D3DPRESENT_PARAMETERS8* params, IDirect3DDevice8** device) override
    {
        d3d8_trace("CreateDevice", adapter, type, behavior_flags);
        if (!params || !device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        // A separate copy, because Direct3D 9 takes the parameters by pointer and may fill in
        // values such as a back buffer size given as 0.
        D3DPRESENT_PARAMETERS params9 = d3d8_present_parameters_to9(*params);
        IDirect3DDevice9* device9 = nullptr;
        const HRESULT result = inner()->CreateDevice(adapter, type, focus_window, behavior_flags, &params9, &device9);
        // Done whatever the result, so the caller sees what Direct3D 9 wrote even when creation
        // failed.
        d3d8_present_parameters_from9(params9, params);
        if (result == D3D_OK)
            *device = d3d8_wrap<D3D8Device>(device9);
        return result;
    }
};

} // namespace

namespace {

// The fields both versions' present parameters share, by name.
template <class From, class To>
void copy_shared_present_fields(const From& from, To* to)
{
    // Works in both directions because each name exists in both records. The presentation interval
    // is named differently in the two, so the callers copy it themselves.
    to->BackBufferWidth = from.BackBufferWidth;
    to->BackBufferHeight = from.BackBufferHeight;
    to->BackBufferFormat = from.BackBufferFormat;
    to->BackBufferCount = from.BackBufferCount;
    to->MultiSampleType = from.MultiSampleType;
    to->SwapEffect = from.SwapEffect;
    to->hDeviceWindow = from.hDeviceWindow;
    to->Windowed = from.Windowed;
    to->EnableAutoDepthStencil = from.EnableAutoDepthStencil;
    to->AutoDepthStencilFormat = from.AutoDepthStencilFormat;
    to->Flags = from.Flags;
    to->FullScreen_RefreshRateInHz = from.FullScreen_RefreshRateInHz;
}

} // namespace

D3DPRESENT_PARAMETERS d3d8_present_parameters_to9(const D3DPRESENT_PARAMETERS8& params)
{
    // Zeroed first, which leaves MultiSampleQuality, a field Direct3D 8 lacks, at 0.
    D3DPRESENT_PARAMETERS params9 = {};
    copy_shared_present_fields(params, &params9);
    params9.PresentationInterval = params.FullScreen_PresentationInterval;
    return params9;
}

// The way back drops MultiSampleQuality, which has no place in the Direct3D 8 record.
void d3d8_present_parameters_from9(const D3DPRESENT_PARAMETERS& from, D3DPRESENT_PARAMETERS8* to)
{
    copy_shared_present_fields(from, to);
    to->FullScreen_PresentationInterval = from.PresentationInterval;
}

// Returns null for a version other than Direct3D 8's own, and also when Direct3D 9 gives no
// object, since d3d8_wrap passes null on.
IDirect3D8* Direct3DCreate8(UINT sdk_version)
{
    if (sdk_version != D3D8_SDK_VERSION)
        return nullptr;
    // Direct3D 9 gets its own version number; the caller's would not match it.
    return d3d8_wrap<D3D8Object>(Direct3DCreate9(D3D_SDK_VERSION));
}

// The cast is unchecked, so the pointer must come from Direct3DCreate8; null gives null.
IDirect3D9* d3d8_wrapped_object(IDirect3D8* d3d) { return d3d8_unwrap<D3D8Object>(d3d); }

IDirect3DDevice9* d3d8_wrapped_device(IDirect3DDevice8* device) { return d3d8_unwrap<D3D8Device>(device); }
