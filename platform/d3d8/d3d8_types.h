// Direct3D 8 values and records that Direct3D 9 does not share: our own
// declarations with Direct3D 8's names and values. Where a name would collide
// with the Direct3D 9 stand-in's, the Direct3D 8 record takes the suffix 8.
// Records the two versions lay out alike (viewport, light, material, display
// mode, locked rectangle) are the Direct3D 9 types.
#pragma once

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/d3d9_types.h"

#define D3D8_SDK_VERSION 220

typedef D3DVIEWPORT9 D3DVIEWPORT8;
typedef D3DLIGHT9 D3DLIGHT8;
typedef D3DMATERIAL9 D3DMATERIAL8;

// Render states of Direct3D 8 only.
constexpr D3DRENDERSTATETYPE D3DRS_EDGEANTIALIAS = static_cast<D3DRENDERSTATETYPE>(40);
constexpr D3DRENDERSTATETYPE D3DRS_ZBIAS = static_cast<D3DRENDERSTATETYPE>(47);

// Direct3D 8 keeps texture addressing and filtering among the stage states.
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ADDRESSU = static_cast<D3DTEXTURESTAGESTATETYPE>(13);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ADDRESSV = static_cast<D3DTEXTURESTAGESTATETYPE>(14);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_BORDERCOLOR = static_cast<D3DTEXTURESTAGESTATETYPE>(15);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MAGFILTER = static_cast<D3DTEXTURESTAGESTATETYPE>(16);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MINFILTER = static_cast<D3DTEXTURESTAGESTATETYPE>(17);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MIPFILTER = static_cast<D3DTEXTURESTAGESTATETYPE>(18);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MIPMAPLODBIAS = static_cast<D3DTEXTURESTAGESTATETYPE>(19);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MAXMIPLEVEL = static_cast<D3DTEXTURESTAGESTATETYPE>(20);
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_MAXANISOTROPY = static_cast<D3DTEXTURESTAGESTATETYPE>(21);

// The 13-field present parameters.
struct D3DPRESENT_PARAMETERS8 {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

// The capability fields a Direct3D 8 program reads.
struct D3DCAPS8 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD DevCaps;
    DWORD RasterCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxSimultaneousTextures;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
};

// Vertex shader declaration tokens: a stream selector, then one token per
// input register with its data type, then the end token.
#define D3DVSD_TOKEN_STREAM 1u
#define D3DVSD_TOKEN_STREAMDATA 2u
#define D3DVSD_TOKENTYPESHIFT 29
#define D3DVSD_TOKENTYPE(token) ((token) >> D3DVSD_TOKENTYPESHIFT)
#define D3DVSD_STREAM(stream) ((D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | (stream))
#define D3DVSD_REG(reg, type) \
    ((D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | ((DWORD)(type) << 16) | (reg))
#define D3DVSD_END() 0xFFFFFFFFu
#define D3DVSD_DATATYPE(token) (((token) >> 16) & 0xF)
#define D3DVSD_REGISTER(token) ((token) & 0x1F)
#define D3DVSD_STREAMNUMBER(token) ((token) & 0xF)

#define D3DVSDT_FLOAT1 0x00
#define D3DVSDT_FLOAT2 0x01
#define D3DVSDT_FLOAT3 0x02
#define D3DVSDT_FLOAT4 0x03
#define D3DVSDT_D3DCOLOR 0x04
#define D3DVSDT_UBYTE4 0x05
#define D3DVSDT_SHORT2 0x06
#define D3DVSDT_SHORT4 0x07

// Input registers of the fixed-function pipeline.
#define D3DVSDE_POSITION 0
#define D3DVSDE_BLENDWEIGHT 1
#define D3DVSDE_BLENDINDICES 2
#define D3DVSDE_NORMAL 3
#define D3DVSDE_PSIZE 4
#define D3DVSDE_DIFFUSE 5
#define D3DVSDE_SPECULAR 6
#define D3DVSDE_TEXCOORD0 7
#define D3DVSDE_TEXCOORD1 8
#define D3DVSDE_TEXCOORD2 9
#define D3DVSDE_TEXCOORD3 10
#define D3DVSDE_POSITION2 15
#define D3DVSDE_NORMAL2 16
