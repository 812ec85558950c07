// The ten vertex layouts of containers and their skinned forms.
#include "engine/render_steps.h"
#include "engine/container.h"

namespace {

// Base layouts 0-9: stride, FVF, normal, colour, uv0..uv3.
struct BaseLayout {
    int stride;
    DWORD fvf;
    int normal;
    int colour;
    int uv[4];
};

const BaseLayout BASE_LAYOUTS[10] = {
    {24, 0x142, -1, 12, {16, -1, -1, -1}},
    {24, 0x142, -1, 12, {16, -1, -1, -1}},
    {16, 0x42, -1, 12, {-1, -1, -1, -1}},
    {24, 0x142, -1, 12, {16, -1, -1, -1}},
    {32, 0x242, -1, 12, {16, 24, -1, -1}},
    {32, 0x112, 12, -1, {24, -1, -1, -1}},
    {32, 0x242, -1, 12, {16, 24, -1, -1}},
    {40, 0x342, -1, 12, {16, 24, 32, -1}},
    {44, 0x252, 12, 24, {28, 36, -1, -1}},
    {60, 0x452, 12, 24, {28, 36, 44, 52}},
};

// Blend weights and indices sit after the position and push the rest back.
constexpr int SKIN_BYTES = 20;

int shifted(int offset)
{
    return offset < 0 ? -1 : offset + SKIN_BYTES;
}

} // namespace

int container_format_for_flags(int32_t flags)
{
    int format = 0;
    if (flags & CONTAINER_COLOR3)
        format = 2;
    if (flags & CONTAINER_FACE_UV)
        format += 1;
    if (flags & CONTAINER_UV2)
        format = 4;
    if (flags & CONTAINER_NORMALS)
        format = 5;
    if (flags & CONTAINER_UV2_ALT)
        format = 6;
    if (flags & CONTAINER_UV3)
        format = ((flags & CONTAINER_NORMALS) && (flags & CONTAINER_UV4)) ? 9 : 7;
    if (flags & CONTAINER_SKINNED)
        format += 32;
    return format;
}

bool vertex_layout_for_format(int format, VertexLayout* layout)
{
    const bool skinned = format >= 32;
    const int base = skinned ? format - 32 : format;
    if (base < 0 || base > 9)
        return false;
    const BaseLayout& b = BASE_LAYOUTS[base];
    layout->stride = b.stride;
    layout->fvf = b.fvf;
    layout->normal = b.normal;
    layout->colour = b.colour;
    for (int k = 0; k < 4; ++k)
        layout->uv[k] = b.uv[k];
    layout->blend_weights = -1;
    layout->blend_indices = -1;
    if (skinned) {
        layout->stride += SKIN_BYTES;
        // XYZ becomes XYZB5 with the last beta as four index bytes.
        layout->fvf = (b.fvf & ~static_cast<DWORD>(D3DFVF_POSITION_MASK)) | D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4;
        layout->normal = shifted(b.normal);
        layout->colour = shifted(b.colour);
        for (int k = 0; k < 4; ++k)
            layout->uv[k] = shifted(b.uv[k]);
        layout->blend_weights = 12;
        layout->blend_indices = 28;
    }
    return true;
}

int vertex_size_for_format(int format)
{
    VertexLayout layout;
    return vertex_layout_for_format(format, &layout) ? layout.stride : 0;
}

bool create_vertex_buffer(int vertex_count, RenderDevice* device, RenderVertexBuffer** buffer, bool skinned,
                          int base_code, bool hardware, bool dynamic)
{
    *buffer = nullptr;
    VertexLayout layout;
    if (!device || vertex_count <= 0 || base_code < 0 || base_code > 9 ||
        !vertex_layout_for_format(base_code + (skinned ? 32 : 0), &layout))
        return false;
    DWORD usage = D3DUSAGE_WRITEONLY;
    if (hardware && dynamic)
        usage |= D3DUSAGE_DYNAMIC;
    const D3DPOOL pool = hardware ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (FAILED(render_create_vertex_buffer(device, static_cast<UINT>(vertex_count * layout.stride), usage, layout.fvf,
                                           pool, buffer))) {
        *buffer = nullptr;
        return false;
    }
    return *buffer != nullptr;
}
