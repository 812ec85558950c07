// Vertex layouts: flexible vertex format codes as declaration elements, and
// the GL attribute format of each declaration type.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d9/d3d9_types.h"

// The elements of an FVF code on stream 0, in FVF order; *stride receives the vertex size.
std::vector<D3DVERTEXELEMENT9> d3d9_fvf_elements(DWORD fvf, UINT* stride);

struct D3D9AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT bytes;
};

// False for D3DDECLTYPE_UNUSED and unknown types.
bool d3d9_attribute_format(BYTE decl_type, D3D9AttributeFormat& out);
