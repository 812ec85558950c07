// World, view and projection transforms.
#include "engine/renderer_transforms.h"

#include "engine/renderer.h"

#include <cmath>
#include <cstring>

static void send_transform(RenderDevice* device, D3DTRANSFORMSTATETYPE state, const float* m)
{
    D3DMATRIX matrix;
    memcpy(matrix.m, m, sizeof matrix.m);
    device->SetTransform(state, &matrix);
}

static void send_identity_world_and_view(RenderDevice* device)
{
    Mat4 identity;
    send_transform(device, D3DTS_WORLD, identity.m);
    send_transform(device, D3DTS_VIEW, identity.m);
}

void matrix_projection_off_center(Mat4& result, float l, float r, float b, float t, float n, float f, float s)
{
    result.set(2.0f * s / (r - l), 0.0f, 0.0f, 0.0f,
               0.0f, 2.0f * s / (t - b), 0.0f, 0.0f,
               0.0f, 0.0f, s / (f - n), 1.0f,
               s * (l + r) / (l - r), s * (b + t) / (b - t), -n * s / (f - n), 0.0f);
}

void Renderer::set_perspective()
{
    if (!device)
        return;
    float fov_y = 2.0f * atanf(static_cast<float>(height) / (2.0f * projection_distance));
    send_identity_world_and_view(device);
    float aspect = 1.0f;
    if (current_target == TARGET_BACK_BUFFER || options.get("Screen") != 0)
        aspect = static_cast<float>(width) * aspect_factor / static_cast<float>(height);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fov_y, aspect, near_clip, far_clip);
    send_transform(device, D3DTS_PROJECTION, &projection.m[0][0]);
}

void Renderer::set_projection_off_center(float x, float y, float w, float h, float near_plane, float far_plane,
                                         float scale)
{
    if (!device)
        return;
    send_identity_world_and_view(device);
    Mat4 projection;
    matrix_projection_off_center(projection, x, x + w, y + h, y, near_plane, far_plane, scale);
    send_transform(device, D3DTS_PROJECTION, projection.m);
}

void Renderer::set_world(Mat4 m)
{
    if (device)
        send_transform(device, D3DTS_WORLD, m.m);
}

void Renderer::set_view(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                        float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    if (!device)
        return;
    const float m[16] = {m00, -m01, m02, m03, m10, -m11, m12, m13, m20, -m21, m22, m23, m30, -m31, m32, m33};
    send_transform(device, D3DTS_VIEW, m);
}

void Renderer::set_view_base(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    base_view.set(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

void Renderer::set_view_matrix(Mat4 m)
{
    if (!device)
        return;
    Mat4 view;
    matrix_multiply(view, m, base_view);
    send_transform(device, D3DTS_VIEW, view.m);
}

int Renderer::target_width() const
{
    if (current_target == TARGET_BACK_BUFFER)
        return width;
    int index = current_target == 14 ? 0 : current_target - 38;
    return index >= 0 && index < RENDERER_TARGET_SLOTS ? target_sizes[index] : width;
}

int Renderer::target_height() const
{
    if (current_target == TARGET_BACK_BUFFER)
        return height;
    return target_width();
}
