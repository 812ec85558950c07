// The device interface the renderer draws through, named once for both forms
// of the program: Direct3D 9 by default, Direct3D 8 when GAME_D3D8 is
// defined. The renderer's records and shared sources use these names only;
// a library's form is the set of per-form files it compiles (engine/ for
// Direct3D 9, engine/d3d8/ for Direct3D 8).
#pragma once

#include <cstdint>

// A source built once for both forms (game_form_free_sources in its
// library's CMakeLists.txt) must not depend on the form.
#ifdef GAME_FORM_FREE
#error "this source depends on the renderer's form: take it out of game_form_free_sources"
#endif

#ifdef GAME_D3D8

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx8/d3dx8.h"

typedef IDirect3D8 RenderD3D;
typedef IDirect3DDevice8 RenderDevice;
typedef IDirect3DBaseTexture8 RenderBaseTexture;
typedef IDirect3DTexture8 RenderTexture;
typedef IDirect3DSurface8 RenderSurface;
typedef IDirect3DVertexBuffer8 RenderVertexBuffer;
typedef IDirect3DIndexBuffer8 RenderIndexBuffer;
typedef ID3DXEffect8 RenderEffect;
typedef D3DPRESENT_PARAMETERS8 RenderPresentParameters;
typedef D3DCAPS8 RenderCaps;

// Two-stream tweening goes through a declaration-only vertex shader (0
// while none exists).
#define RENDER_TWEEN_LAYOUT_FIELD DWORD tween_vertex_shader = 0

// The builders' colour rule: the container flag that carries the object's
// vertex colours with their alpha, and the one that carries them without
// (none: every colour keeps its alpha).
constexpr int32_t CONTAINER_COLOUR_WITH_ALPHA = 0x02;
constexpr int32_t CONTAINER_COLOUR_WITHOUT_ALPHA = 0;

// Attached shader scripts compile to declaration blocks, read by D3DX8.
constexpr bool RENDER_D3D9_DECLARATIONS = false;

#else

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"

typedef IDirect3D9 RenderD3D;
typedef IDirect3DDevice9 RenderDevice;
typedef IDirect3DBaseTexture9 RenderBaseTexture;
typedef IDirect3DTexture9 RenderTexture;
typedef IDirect3DSurface9 RenderSurface;
typedef IDirect3DVertexBuffer9 RenderVertexBuffer;
typedef IDirect3DIndexBuffer9 RenderIndexBuffer;
typedef ID3DXEffect RenderEffect;
typedef D3DPRESENT_PARAMETERS RenderPresentParameters;
typedef D3DCAPS9 RenderCaps;

// Two-stream tweening goes through vertex declarations: without and with
// texture coordinates in stream 1.
#define RENDER_TWEEN_LAYOUT_FIELD IDirect3DVertexDeclaration9* tween_declarations[2] = {}

// The builders' colour rule: the container flag that carries the object's
// vertex colours with their alpha, and the one that carries them without.
constexpr int32_t CONTAINER_COLOUR_WITH_ALPHA = 0x20;
constexpr int32_t CONTAINER_COLOUR_WITHOUT_ALPHA = 0x02;

// Attached shader scripts compile to Direct3D 9 vertex declarations.
constexpr bool RENDER_D3D9_DECLARATIONS = true;

#endif
