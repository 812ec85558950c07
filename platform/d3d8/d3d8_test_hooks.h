// Hooks for tests of the Direct3D 8 facade and of its callers: the facade's
// call trace and the Direct3D 9 objects it wraps, so that the Direct3D 9
// hooks (d3d9_test_hooks.h: injected adapter, forced device loss, program
// counts) reach a Direct3D 8 program too. An adapter injected with
// d3d9_inject_adapter applies to every Direct3D 8 object made afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// Call trace of the Direct3D 8 calls, in the Direct3D 9 trace's format:
// "SetRenderTarget(obj, obj)", "SetVertexShader(322)", "Lock(0, 96, 0)",
// "Release(texture)".
void d3d8_trace_enable(bool on);
void d3d8_trace_clear();
const std::vector<std::string>& d3d8_trace_calls();

// The wrapped Direct3D 9 object and device (no reference added).
IDirect3D9* d3d8_wrapped_object(IDirect3D8* d3d);
IDirect3DDevice9* d3d8_wrapped_device(IDirect3DDevice8* device);
