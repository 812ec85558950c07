// Vectors, quaternions and row-major 4x4 matrices.
// Points are row vectors transformed as p' = p x M; element (r, c) of a Mat4
// is m[4r + c] and the translation sits in m[12..14]. Builders post-multiply:
// this := this x R, so R acts after what the matrix already holds.
#pragma once

constexpr float MATH_PI = 3.14159265358979f;
// One degree in radians.
constexpr float MATH_DEGREE = MATH_PI / 180.0f;

struct Vec2 {
    float u = 0.0f;
    float v = 0.0f;

    void set(float nu, float nv);
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void set(float nx, float ny, float nz);
    Vec3 add(const Vec3& v) const;
    Vec3 sub(const Vec3& v) const;
    void set_scaled(float s, const Vec3& v);
    float dot(float ox, float oy, float oz) const;
    Vec3 cross(const Vec3& v) const;
    float length() const;
    // Divides by the length when it is greater than 0; a zero vector stays.
    void normalize();
    // A unit vector perpendicular to the direction: u when which is 0, else w.
    void set_perpendicular(const Vec3& direction, int which);
};

// Also an RGBA colour {r, g, b, a} and a plane {a, b, c, d}.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    void set(float nx, float ny, float nz, float nw);
    void set_rgb(float r, float g, float b);
    float plane_distance(float px, float py, float pz) const;
};

// A rotation key, the scalar part first.
struct Quat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void set_identity();
    float length() const;
    // No zero test: callers pass keys read from model files.
    void normalize();
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void set_identity();
    void set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
             float m10, float m11, float m12, float m13, float m14, float m15);
    void rotate_radians(float ax, float ay, float az);
    void rotate_degrees(float ax, float ay, float az);
    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    void apply_frame(float px, float py, float pz, float dx, float dy, float dz);
    void set_look(float ex, float ey, float ez, float dx, float dy, float dz, float roll_degrees);
    void set_planar_shadow(float lx, float ly, float lz, float lw, float a, float b, float c, float d);
};

// The axis that frames are built from; (0, -1, 0) until set.
extern Vec3 g_reference_axis;
void set_reference_axis(float x, float y, float z);

// out = (p, 1) x M without the division by w; returns out.
Vec3& transform_point(Vec3& out, const Vec3& p, const Mat4& m);

// out = a x b; out may be a or b; returns out.
Mat4& matrix_multiply(Mat4& out, const Mat4& a, const Mat4& b);
