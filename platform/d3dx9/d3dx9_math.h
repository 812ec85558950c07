// The D3DX matrix helpers the renderer uses. Matrices are row-major and points
// are row vectors (p' = p x M), as in Direct3D.
#pragma once

#include "platform/win32/win_types.h"

// Same layout as D3DMATRIX: 16 floats, row by row.
struct D3DXMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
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
