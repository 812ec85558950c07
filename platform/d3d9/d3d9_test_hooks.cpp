#include "platform/d3d9/d3d9_test_hooks.h"

#include "platform/d3d9/d3d9_device.h"

void d3d9_force_device_lost(IDirect3DDevice9* device, UINT lost_polls)
{
    if (device)
        static_cast<D3D9Device*>(device)->force_lost(lost_polls);
}

UINT d3d9_programs_linked(IDirect3DDevice9* device)
{
    return device ? static_cast<D3D9Device*>(device)->programs_linked() : 0;
}
