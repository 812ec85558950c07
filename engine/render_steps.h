// The device steps whose calls differ between the renderer's two forms; the
// code around them is shared. The Direct3D 9 form is render_steps_d3d9.cpp,
// the Direct3D 8 form d3d8/render_steps_d3d8.cpp.
#pragma once

#include "engine/render_device.h"

// An address mode or filter of a texture stage: a sampler state in Direct3D 9,
// the stage state of the same name in Direct3D 8.
void render_set_sampler(RenderDevice* device, DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value);

// Selects a fixed-function vertex format.
void render_select_fvf(RenderDevice* device, DWORD fvf);

// Binds a vertex buffer to a stream from its first byte, and the indices.
void render_bind_stream(RenderDevice* device, UINT stream, RenderVertexBuffer* buffer, UINT stride);
void render_bind_indices(RenderDevice* device, RenderIndexBuffer* indices);

// Draws an indexed triangle list from the bound indices, base vertex 0.
void render_draw_indexed(RenderDevice* device, UINT min_vertex, UINT vertex_count, UINT start_index,
                         UINT triangles);

// Locks a buffer; size 0 locks from offset to the end.
HRESULT render_lock(RenderVertexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags);
HRESULT render_lock(RenderIndexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags);

// A container's buffer locks. The bytes to lock of a buffer holding `bytes`
// bytes: the whole buffer (0) in Direct3D 9, exactly those bytes in Direct3D
// 8. The vertex lock's flags, where refill says the buffer is dynamic under
// hardware vertex processing with a system copy: Direct3D 9 discards such a
// buffer (the caller copies the system copy in) and locks others with
// D3DLOCK_NOSYSLOCK; Direct3D 8 locks with no flag and keeps the content.
// The index buffer's usage: write-only in Direct3D 9, none in Direct3D 8.
UINT render_container_lock_size(UINT bytes);
DWORD render_container_vertex_lock_flags(bool refill);
DWORD render_container_index_usage();

// Bytes per container index: 16-bit indices with hardware vertex processing
// in Direct3D 9 (32-bit without), 16-bit always in Direct3D 8.
int render_index_bytes(bool hardware_vertex_processing);

// Resource creation.
HRESULT render_create_texture(RenderDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, RenderTexture** texture);
HRESULT render_create_vertex_buffer(RenderDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    RenderVertexBuffer** buffer);
HRESULT render_create_index_buffer(RenderDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   RenderIndexBuffer** buffer);
HRESULT render_create_depth_surface(RenderDevice* device, UINT width, UINT height, D3DFORMAT format,
                                    RenderSurface** surface);

// Makes a colour surface and a depth surface current together.
void render_set_surfaces(RenderDevice* device, RenderSurface* colour, RenderSurface* depth);
// The back buffer and the current colour surface, each with a reference.
HRESULT render_get_back_buffer(RenderDevice* device, RenderSurface** surface);
HRESULT render_get_render_target(RenderDevice* device, RenderSurface** surface);

// An effect from text; on failure *errors (when given) holds the message.
HRESULT render_create_effect(RenderDevice* device, const char* text, UINT length, RenderEffect** effect,
                             ID3DXBuffer** errors);
// The effect's own name of its first technique the device can run after
// the named one (from the first when after is null); null when none can.
const char* render_next_valid_technique(RenderEffect* effect, const char* after);
// Writes a DWORD parameter of an effect.
void render_set_effect_dword(RenderEffect* effect, const char* name, DWORD value);

// The Direct3D object of the form's SDK version; null when there is none.
RenderD3D* render_create_d3d();
// The display modes of adapter 0 the renderer chooses from: the X8R8G8B8
// modes in Direct3D 9, the modes of every format in Direct3D 8.
UINT render_mode_count(RenderD3D* d3d);
HRESULT render_mode(RenderD3D* d3d, UINT index, D3DDISPLAYMODE* mode);
// Writes the full-screen presentation interval of the present parameters.
void render_set_presentation_interval(RenderPresentParameters& parameters, UINT interval);

// Selects an effect's technique by name; an unknown name leaves it as it was.
void render_select_technique(RenderEffect* effect, const char* name);
// Selects again the technique of a container's effect after a reset: the
// first valid one in Direct3D 9, "T0" (the one attached) in Direct3D 8.
void render_restore_container_technique(RenderEffect* effect);

// The depth bias of a code: no constant bias and a slope-scaled one of
// code x -0.5 in Direct3D 9, ZBIAS := code in Direct3D 8.
void render_set_depth_bias(RenderDevice* device, int code);
// Line antialiasing on or off.
void render_set_line_antialias(RenderDevice* device, bool on);

// The distance between the rows of a locked texture the renderer fills: the
// locked pitch in Direct3D 9, that pitch rounded down to an even number in
// Direct3D 8.
INT render_texture_row_pitch(INT locked_pitch);
