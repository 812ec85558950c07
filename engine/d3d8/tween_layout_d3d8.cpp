// Two-stream tweening through one declaration-only vertex shader: stream 1
// carries the second position and normal (no texture coordinates), for fixed
// function and effects alike.
#include "engine/tween_layout.h"
#include "engine/renderer.h"

void select_tween_layout(Renderer& r, TweenUse)
{
    if (!r.tween_vertex_shader) {
        const DWORD declaration[] = {
            D3DVSD_STREAM(0),
            D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
            D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
            D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
            D3DVSD_STREAM(1),
            D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3),
            D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
            D3DVSD_END(),
        };
        if (FAILED(r.device->CreateVertexShader(declaration, nullptr, &r.tween_vertex_shader, 0)))
            r.tween_vertex_shader = 0;
    }
    // A failed shader leaves the layout unselected: the device then refuses
    // the tweened draw rather than reading stream 1 with the wrong layout.
    r.device->SetVertexShader(r.tween_vertex_shader);
}

// Direct3D 8 leaves the shader when the next draw selects its vertex format.
void end_tween_layout(Renderer&) {}

void release_tween_layout(Renderer& r)
{
    if (r.tween_vertex_shader && r.device)
        r.device->DeleteVertexShader(r.tween_vertex_shader);
    r.tween_vertex_shader = 0;
}

void release_tween_layout_at_reset(Renderer& r) { release_tween_layout(r); }
