// The D3DX matrix helpers the renderer uses. Matrices are row-major and points
// are row vectors (p' = p x M), as in Direct3D.
#pragma once

#include "platform/d3d9/d3d9_types.h"

// A D3DMATRIX: 16 floats, row by row.
struct D3DXMATRIX : D3DMATRIX {
};

struct D3DXVECTOR4 {
    float x;
    float y;
    float z;
    float w;
};

// Left-handed perspective projection; fov_y in radians. Depth maps to [0, 1].
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fov_y, float aspect, float zn, float zf);

// out = a x b; out may alias a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);

// General inverse. Writes the determinant when determinant is not null;
// returns null (out untouched) when m is singular.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
