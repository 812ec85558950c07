#include "engine/core/math3d.h"

#include <cmath>
#include <cstring>

Vec3 g_reference_axis = {0.0f, -1.0f, 0.0f};

namespace {

const float DEGREES_TO_RADIANS = 0.017453292f;

// The orthonormal frame (u, w, d) of a direction, built against a reference
// axis that is permuted when the direction lies too close to it.
struct Frame {
    Vec3 u, w, d;
};

Frame frame_from_direction(float dx, float dy, float dz, const Vec3& reference, float swap_threshold)
{
    Frame f;
    f.d.set(dx, dy, dz);
    f.d.normalize();
    Vec3 r = reference;
    float t = f.d.dot(r.x, r.y, r.z);
    if (std::fabs(t) > swap_threshold) {
        r.set(reference.z, reference.x, reference.y);
        t = f.d.dot(r.x, r.y, r.z);
    }
    Vec3 scaled;
    scaled.set_scaled(t, f.d);
    f.u = r.sub(scaled);
    f.u.normalize();
    f.w = f.d.cross(f.u);
    f.w.normalize();
    return f;
}

}  // namespace

void Vec2::set(float nu, float nv)
{
    u = nu;
    v = nv;
}

void Vec3::set(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
}

Vec3 Vec3::add(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }

Vec3 Vec3::sub(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }

void Vec3::set_scaled(float s, const Vec3& o) { set(s * o.x, s * o.y, s * o.z); }

float Vec3::dot(float ox, float oy, float oz) const { return x * ox + y * oy + z * oz; }

Vec3 Vec3::cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }

float Vec3::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vec3::normalize()
{
    float len = length();
    if (len > 0.0f) set(x / len, y / len, z / len);
}

void Vec3::set_perpendicular(const Vec3& direction, int which)
{
    Frame f = frame_from_direction(direction.x, direction.y, direction.z, Vec3{0.0f, -1.0f, 0.0f}, 0.999f);
    *this = which == 0 ? f.u : f.w;
}

void Vec4::set(float nx, float ny, float nz, float nw)
{
    x = nx;
    y = ny;
    z = nz;
    w = nw;
}

void Vec4::set_rgb(float r, float g, float b) { set(r, g, b, 1.0f); }

float Vec4::plane_distance(float px, float py, float pz) const { return x * px + y * py + z * pz + w; }

void Quat::set_identity()
{
    w = 1.0f;
    x = y = z = 0.0f;
}

float Quat::length() const { return std::sqrt(w * w + x * x + y * y + z * z); }

void Quat::normalize()
{
    float len = length();
    w /= len;
    x /= len;
    y /= len;
    z /= len;
}

void set_reference_axis(float x, float y, float z) { g_reference_axis.set(x, y, z); }

Vec3& transform_point(Vec3& out, const Vec3& p, const Mat4& mat)
{
    const float* m = mat.m;
    Vec3 r = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
              p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    out = r;
    return out;
}

Mat4& matrix_multiply(Mat4& out, const Mat4& a, const Mat4& b)
{
    float product[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a.m[4 * r + k]) * double(b.m[4 * k + c]);
            product[4 * r + c] = float(sum);
        }
    }
    std::memcpy(out.m, product, sizeof product);
    return out;
}

void Mat4::set_identity() { *this = Mat4(); }

void Mat4::set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
               float m10, float m11, float m12, float m13, float m14, float m15)
{
    const float values[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
    std::memcpy(m, values, sizeof values);
}

void Mat4::rotate_radians(float ax, float ay, float az)
{
    float sx = std::sin(ax), cx = std::cos(ax);
    float sy = std::sin(ay), cy = std::cos(ay);
    float sz = std::sin(az), cz = std::cos(az);
    Mat4 r;
    r.set(cy * cz, -cy * sz, sy, 0.0f,                                   //
          sx * sy * cz + cx * sz, cx * cz - sx * sy * sz, -sx * cy, 0.0f,  //
          sx * sz - cx * sy * cz, cx * sy * sz + sx * cz, cx * cy, 0.0f,   //
          0.0f, 0.0f, 0.0f, 1.0f);
    matrix_multiply(*this, *this, r);
}

void Mat4::rotate_degrees(float ax, float ay, float az)
{
    rotate_radians(ax * DEGREES_TO_RADIANS, ay * DEGREES_TO_RADIANS, az * DEGREES_TO_RADIANS);
}

void Mat4::translate(float x, float y, float z)
{
    Mat4 t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    matrix_multiply(*this, *this, t);
}

void Mat4::scale(float x, float y, float z)
{
    Mat4 s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    matrix_multiply(*this, *this, s);
}

void Mat4::apply_frame(float px, float py, float pz, float dx, float dy, float dz)
{
    Frame f = frame_from_direction(dx, dy, dz, g_reference_axis, 0.9999f);
    Mat4 frame;
    frame.set(f.u.x, f.u.y, f.u.z, 0.0f,  //
              f.w.x, f.w.y, f.w.z, 0.0f,  //
              f.d.x, f.d.y, f.d.z, 0.0f,  //
              px, py, pz, 1.0f);
    matrix_multiply(*this, *this, frame);
}

void Mat4::set_look(float ex, float ey, float ez, float dx, float dy, float dz, float roll_degrees)
{
    Mat4 t;
    t.translate(-ex, -ey, -ez);
    Frame f = frame_from_direction(dx, dy, dz, g_reference_axis, 0.9999f);
    Mat4 basis;
    basis.set(f.u.x, f.w.x, f.d.x, 0.0f,  //
              f.u.y, f.w.y, f.d.y, 0.0f,  //
              f.u.z, f.w.z, f.d.z, 0.0f,  //
              0.0f, 0.0f, 0.0f, 1.0f);
    matrix_multiply(*this, t, basis);
    rotate_degrees(0.0f, 0.0f, roll_degrees + 90.0f);
}

void Mat4::set_planar_shadow(float lx, float ly, float lz, float lw, float a, float b, float c, float d)
{
    const float light[4] = {lx, ly, lz, lw};
    const float plane[4] = {a, b, c, d};
    float s = a * lx + b * ly + c * lz + d * lw;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) m[4 * r + col] = (r == col ? s : 0.0f) - plane[r] * light[col];
}
