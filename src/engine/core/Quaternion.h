/*
 * Builds rotations from an axis and angle, Euler angles or a viewing direction, then combines,
 * inverts, applies and blends them. In a product the right-hand rotation acts first. Rotating a
 * vector assumes unit length, and products do not renormalize their result.
 */
#pragma once

#include "engine/core/Vector3.h"

#include <cmath>

namespace Engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.Normalized();
        // Half the angle in radians: 90 degrees gives about 0.785, so the sine and cosine are both
        // about 0.707.
        float half = degrees * 3.14159265358979f / 360.0f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    // Z, then X, then Y, as Euler angles usually compose for a camera-like rig.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
               AngleAxis(zDeg, Vector3::Forward());
    }

    // Turns +z onto `forward` with +y as close to `up` as it can get.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        Vector3 f = forward.Normalized();
        Vector3 r = Vector3::Cross(up, f).Normalized();
        // A normalized vector has length 1, so a short `r` means `up` ran along `f` and gave no
        // sideways direction. World up replaces it unless `f` is itself nearly vertical, where the
        // right axis does.
        if (r.Length() < 0.5f)
            r = Vector3::Cross(std::abs(f.y) < 0.9f ? Vector3::Up() : Vector3::Right(), f).Normalized();
        Vector3 u = Vector3::Cross(f, r);
        // Columns r, u, f of the rotation matrix.
        float trace = r.x + u.y + f.z;
        // Each branch divides by four times a component known to be large enough, which keeps the
        // division away from zero. No rotation has trace 3, so s is 4 and w is 1; a half turn
        // about y has trace -1 and goes to the `u.y` branch, where s is 4 and y is 1.
        if (trace > 0) {
            float s = std::sqrt(trace + 1) * 2;
            return {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, s / 4};
        }
        if (r.x > u.y && r.x > f.z) {
            float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
            return {s / 4, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
        }
        if (u.y > f.z) {
            float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
            return {(u.x + r.y) / s, s / 4, (f.y + u.z) / s, (f.x - r.z) / s};
        }
        float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
        return {(f.x + r.z) / s, (f.y + u.z) / s, s / 4, (r.y - u.x) / s};
    }

    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    constexpr Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        // For a unit quaternion this equals q * v * inverse(q), with two cross products instead of
        // two full quaternion products.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }

    constexpr Quaternion Inverse() const {
        // Dividing by the squared length makes this a true inverse for other lengths too; the
        // quaternion must not be all zeros.
        float n = x * x + y * y + z * z + w * w;
        return {-x / n, -y / n, -z / n, w / n};
    }

    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        // A quaternion and its negation are the same rotation, so flipping `b` takes the shorter
        // way round: a dot of -0.5 becomes 0.5, and the angle between them drops from 120 to 60
        // degrees.
        if (d < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // Below about 1.8 degrees the sine used as divisor gets close to zero, so a straight blend
        // brought back to unit length stands in. This also keeps a dot rounded above 1 away from
        // `acos`.
        if (d > 0.9995f) {
            Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                         a.w + (b.w - a.w) * t};
            float n = std::sqrt(Dot(r, r));
            return {r.x / n, r.y / n, r.z / n, r.w / n};
        }
        float theta = std::acos(d);
        float s = std::sin(theta);
        float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
};

} // namespace Engine
