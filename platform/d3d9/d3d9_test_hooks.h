// Hooks for tests of the Direct3D 9 stand-in and of its callers: a call
// trace, an injectable adapter description and forced device loss.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

// Call trace. While on, every call on the Direct3D object, the device and
// its resources is appended as one line: the method name and its arguments
// in order, "Name(a, b, c)". Integers, enumerations and flags are written in
// decimal (D3DCOLOR and other DWORD masks too), floats with "%g", objects as
// "null" or "obj", structures by their main fields in braces, e.g.
// "SetRenderState(137, 0)", "SetTexture(0, null)", "Clear(0, null, 3, 0, 1, 0)",
// "Reset({800, 600, 23})", "SetViewport({0, 0, 800, 600, 0, 1})",
// "SetTransform(256, m)", "LightEnable(3, 1)",
// "CreateDevice(0, 1, 66)" (adapter, type, behaviour flags).
// Release and AddRef are traced as "Release(texture)" etc. with the
// interface kind ("d3d", "device", "texture", "surface", "vertexbuffer",
// "indexbuffer", "declaration", "vertexshader", "pixelshader").
void d3d9_trace_enable(bool on);
void d3d9_trace_clear();
const std::vector<std::string>& d3d9_trace_calls();

// An adapter description replacing the real one for every IDirect3D9 made
// while it is in force. CreateDevice returns the result given for its device
// type; D3D_OK makes a real device (a GL context on the given window).
struct D3D9TestAdapter {
    UINT adapter_count = 1;
    std::vector<D3DDISPLAYMODE> modes;              // in adapter order; counted per format
    std::vector<D3DFORMAT> device_type_formats;     // back-buffer formats CheckDeviceType accepts
    std::vector<D3DFORMAT> depth_formats;           // depth formats CheckDepthStencilMatch accepts
    std::vector<D3DFORMAT> render_target_formats;   // texture formats CheckDeviceFormat accepts as targets
    D3DCAPS9 caps = {};
    HRESULT hal_result = D3D_OK;
    HRESULT ref_result = D3D_OK;
};
// Copies the description; null restores the real adapter.
void d3d9_inject_adapter(const D3D9TestAdapter* adapter);

// Makes the device lost: TestCooperativeLevel answers D3DERR_DEVICELOST for
// the next lost_polls calls, then D3DERR_DEVICENOTRESET until Reset succeeds.
void d3d9_force_device_lost(IDirect3DDevice9* device, UINT lost_polls);

// GL programs linked by the device since its creation (the fixed-function
// program cache and shader pairs): a steady frame adds none.
UINT d3d9_programs_linked(IDirect3DDevice9* device);
