/*
 * Builds, combines and applies 4 × 4 float matrices for placing, viewing and projecting points.
 * Vectors are columns on the right, so in a * b the transform b acts first, and a full chain reads
 * projection * view * model. View is built on TRS, while the two projections fill their cells
 * directly and map the near to far range to depths -1 to 1. MultiplyPoint finishes a projection by
 * dividing by w.
 */
#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

#include <array>
#include <cmath>

namespace Engine {

// Column-major 4 × 4 matrix, as GL takes it: m[column * 4 + row]. The world is left-handed
// (x right, y up, z forward), and a camera looks along its own +z.
struct Matrix4x4 {
    // The default is the identity. Orthographic and the singular case of Inverse rely on this.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Indices are not checked. As an example, (0, 3) is m[12], the x translation.
    float& operator()(int row, int column) { return m[column * 4 + row]; }
    float operator()(int row, int column) const { return m[column * 4 + row]; }
    const float* data() const { return m.data(); }

    static Matrix4x4 Identity() { return {}; }

    Matrix4x4 operator*(const Matrix4x4& o) const {
        // The result is gathered in a separate matrix, so both operands stay intact while their
        // cells are still being read.
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += (*this)(row, k) * o(k, c);
                r(row, c) = s;
            }
        return r;
    }

    // Treats p as having w = 1, so the translation in m[12] to m[14] applies.
    Vector3 MultiplyPoint(Vector3 p) const {
        float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // For an affine matrix w is 1 and the division changes nothing; after Perspective w is the
        // camera-space z, which makes distant things smaller. When w is almost zero the undivided
        // values are returned instead of infinities.
        return std::abs(w) > 1e-12f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
    }
    // Treats v as having w = 0: rotation and scale apply, translation does not, and there is no
    // division.
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) {
        // Each column is a scaled axis after rotation, so a point is scaled, then rotated, then
        // moved. With s = (2, 2, 2), no rotation and t = (5, 0, 0), the point (1, 0, 0) lands on
        // (7, 0, 0).
        Vector3 x = r * Vector3{s.x, 0, 0}, y = r * Vector3{0, s.y, 0}, z = r * Vector3{0, 0, s.z};
        Matrix4x4 o;
        o.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return o;
    }

    // Camera space from world space for a camera at `position` turned by `rotation` (no scale).
    static Matrix4x4 View(Vector3 position, Quaternion rotation) {
        Quaternion inv = rotation.Inverse();
        // Undoing the camera means inv * (p - position), which equals inv * p + inv * (-position);
        // the second term is the translation. An unrotated camera at (0, 0, -10) sees the world
        // origin at z = 10, in front of it.
        Vector3 t = inv * (-position);
        return TRS(t, inv, Vector3::One());
    }

    // Depth runs from -1 at `near` to 1 at `far` along +z.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float near, float far) {
        // Dividing by 360 rather than 180 halves the angle while converting it to radians. A field
        // of view of 90 degrees gives tan(45°) = 1, so f is 1.
        float f = 1.0f / std::tan(fovYDegrees * 3.14159265358979f / 360.0f);
        Matrix4x4 o;
        // Clears the identity's diagonal; a 1 left in (3, 3) would be added to w.
        o.m = {};
        o(0, 0) = f / aspect;
        o(1, 1) = f;
        // With near 1 and far 3 these two cells are 2 and -3. At z = 1 that gives -1 / 1 = -1, and
        // at z = 3 it gives 3 / 3 = 1. Equal near and far would divide by zero.
        o(2, 2) = (far + near) / (far - near);
        o(2, 3) = -2 * far * near / (far - near);
        // Copies z into w for the later division.
        o(3, 2) = 1;
        return o;
    }

    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float near, float far) {
        Matrix4x4 o;
        // Each axis is scaled to a width of 2 and then shifted to be centred on 0. With left 0 and
        // right 800 the scale is 0.0025 and the offset -1, so x = 0 maps to -1 and x = 800 to 1.
        // The two bounds of an axis must differ.
        o(0, 0) = 2 / (right - left);
        o(1, 1) = 2 / (top - bottom);
        o(2, 2) = 2 / (far - near);
        o(0, 3) = -(right + left) / (right - left);
        o(1, 3) = -(top + bottom) / (top - bottom);
        o(2, 3) = -(far + near) / (far - near);
        return o;
    }

    // General inverse (cofactors); the identity when the matrix is singular.
    Matrix4x4 Inverse() const {
        const auto& a = m;
        // Holds the transposed cofactors, stored column-major like m; they become the inverse only
        // after the division by det.
        std::array<float, 16> inv{};
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // The first column of the matrix times the first row of the cofactor result gives the
        // determinant, so no further products of three are needed.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        Matrix4x4 o;
        // The limit is absolute, so very small scales count as singular too: a uniform scale of
        // 1e-7 has a determinant of about 1e-21 and yields the identity.
        if (std::abs(det) < 1e-20f) return o;
        for (int i = 0; i < 16; ++i)
            o.m[i] = inv[i] / det;
        return o;
    }

    // For a pure rotation this equals the inverse.
    Matrix4x4 Transposed() const {
        Matrix4x4 o;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                o(r, c) = (*this)(c, r);
        return o;
    }
};

} // namespace Engine
