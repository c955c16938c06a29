// Boxes are handled in their own frame, where they are axis-aligned. Spheres are capsules whose
// segment has shrunk to a point, so every test reduces to one of: box against box (separating axes),
// box against segment (the squared distance along the segment is a convex piecewise quadratic, one
// piece between each pair of slab crossings), segment against segment.
#include "engine/physics/ShapeQueries.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace engine {
namespace {

// Below this a direction component is treated as parallel to the slab.
constexpr float kParallel = 1e-20f;
// A point this close to a surface, relative to the size of the coordinates, lies on it: a point placed on
// a turned box's face lands a few float steps to either side.
constexpr float kOnSurface = 1e-6f;
// A ray this close to a surface's tangent plane runs along it rather than into the shape.
constexpr float kAlongSurface = 1e-6f;

struct Segment {
    glm::vec3 a, b;
    float radius;
};

// The segment and radius of a sphere or capsule.
Segment Core(const WorldShape& shape) {
    if (const auto* sphere = std::get_if<Sphere>(&shape))
        return {sphere->center, sphere->center, sphere->radius};
    const auto& capsule = std::get<Capsule>(shape);
    return {capsule.a, capsule.b, capsule.radius};
}

glm::vec3 ToBox(const OrientedBox& box, const glm::vec3& p) {
    const glm::vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

glm::vec3 ToBoxDirection(const OrientedBox& box, const glm::vec3& d) {
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

glm::vec3 FromBox(const OrientedBox& box, const glm::vec3& p) {
    return box.center + box.axes[0] * p.x + box.axes[1] * p.y + box.axes[2] * p.z;
}

float LengthSquared(const glm::vec3& v) {
    return glm::dot(v, v);
}

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    const glm::vec3 ab = b - a;
    const float len2 = LengthSquared(ab);
    if (len2 <= 0.0f) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentSegmentDistanceSquared(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                                    const glm::vec3& q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = LengthSquared(d1), e = LengthSquared(d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= 0.0f && e <= 0.0f) {
        // both points
    } else if (a <= 0.0f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else if (e <= 0.0f) {
        s = std::clamp(-glm::dot(d1, r) / a, 0.0f, 1.0f);
    } else {
        const float b = glm::dot(d1, d2), c = glm::dot(d1, r);
        // |d1 x d2|^2 rather than a*e - b*b, which cancels badly for nearly parallel segments.
        const glm::vec3 n = glm::cross(d1, d2);
        const float denom = LengthSquared(n);
        if (denom > 1e-12f * a * e) s = std::clamp(glm::dot(glm::cross(p2 - p1, d2), n) / denom, 0.0f, 1.0f);
        t = (b * s + f) / e;
        if (t < 0.0f) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else if (t > 1.0f) {
            t = 1.0f;
            s = std::clamp((b - c) / a, 0.0f, 1.0f);
        }
    }
    return LengthSquared(p1 + d1 * s - (p2 + d2 * t));
}

// Squared distance from the segment p + t*d, t in [0, 1], to the box [-h, h], in box space.
float SegmentBoxDistanceSquared(const glm::vec3& p, const glm::vec3& d, const glm::vec3& h) {
    std::array<float, 8> cuts;
    int count = 0;
    cuts[count++] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kParallel) continue;
        for (const float bound : {-h[i], h[i]}) {
            const float t = (bound - p[i]) / d[i];
            if (t > 0.0f && t < 1.0f) cuts[count++] = t;
        }
    }
    cuts[count++] = 1.0f;
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);

    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < count; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        // Which side of each slab the piece is on is fixed between crossings; the outside axes give
        // f(t) = A t^2 + 2 B t + C.
        const float mid = 0.5f * (t0 + t1);
        float a = 0.0f, b = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float x = p[i] + mid * d[i];
            if (x > h[i] || x < -h[i]) {
                const float e = p[i] - (x > h[i] ? h[i] : -h[i]);
                a += d[i] * d[i];
                b += d[i] * e;
            }
        }
        const float t = a > 0.0f ? std::clamp(-b / a, t0, t1) : t0;
        const glm::vec3 q = p + d * t;
        best = std::min(best, LengthSquared(q - glm::clamp(q, -h, h)));
        if (best == 0.0f) break;
    }
    return best;
}

bool OverlapBoxBox(const OrientedBox& A, const OrientedBox& B) {
    // Edge pairs that are nearly parallel give a cross axis of almost no length; the epsilon keeps it
    // from reporting a false gap.
    constexpr float kEpsilon = 1e-6f;
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axes[i], B.axes[j]);
            absR[i][j] = std::abs(R[i][j]) + kEpsilon;
        }
    }
    const glm::vec3 t = ToBoxDirection(A, B.center - A.center);
    const glm::vec3& a = A.halfExtents;
    const glm::vec3& b = B.halfExtents;

    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::abs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float d = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(d) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float d = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(d) > ra + rb) return false;
        }
    }
    return true;
}

bool OverlapBoxSegment(const OrientedBox& box, const Segment& s) {
    const glm::vec3 p = ToBox(box, s.a);
    const float r2 = s.radius * s.radius;
    if (s.a == s.b) return LengthSquared(p - glm::clamp(p, -box.halfExtents, box.halfExtents)) <= r2;
    return SegmentBoxDistanceSquared(p, ToBoxDirection(box, s.b - s.a), box.halfExtents) <= r2;
}

bool OverlapSegments(const Segment& s, const Segment& u) {
    const float r = s.radius + u.radius;
    return SegmentSegmentDistanceSquared(s.a, s.b, u.a, u.b) <= r * r;
}

float MaxAbs(const glm::vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

float SurfaceTolerance(const glm::vec3& origin, const glm::vec3& center) {
    return kOnSurface * (1.0f + std::max(MaxAbs(origin), MaxAbs(center)));
}

// Distance to the first point of the sphere on the ray, for an origin outside it.
std::optional<float> RaySphereEntry(const glm::vec3& origin, const glm::vec3& dir, const glm::vec3& center,
                                    float radius) {
    const glm::vec3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = LengthSquared(m) - radius * radius;
    if (c > 0.0f && b > 0.0f) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    return std::max(0.0f, -b - std::sqrt(disc));
}

std::optional<float> RaycastBox(const OrientedBox& box, const glm::vec3& origin, const glm::vec3& dir,
                                float maxDistance) {
    const glm::vec3 o = ToBox(box, origin);
    const glm::vec3 d = ToBoxDirection(box, dir);
    const glm::vec3& h = box.halfExtents;
    float tMin = 0.0f, tMax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kParallel) {
            if (o[i] < -h[i] || o[i] > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    return tMin;
}

std::optional<float> RaycastSegment(const Segment& s, const glm::vec3& origin, const glm::vec3& dir,
                                    float maxDistance) {
    const float r2 = s.radius * s.radius;
    if (LengthSquared(origin - ClosestOnSegment(s.a, s.b, origin)) <= r2) return 0.0f;

    // The origin is outside: the first entry is through the side of the cylinder or into an end sphere.
    float best = std::numeric_limits<float>::infinity();
    const glm::vec3 ab = s.b - s.a;
    const float length = std::sqrt(LengthSquared(ab));
    if (length > 0.0f) {
        const glm::vec3 u = ab / length;
        const glm::vec3 m = origin - s.a;
        const glm::vec3 mPerp = m - u * glm::dot(m, u);
        const glm::vec3 dPerp = dir - u * glm::dot(dir, u);
        const float a = LengthSquared(dPerp), b = glm::dot(mPerp, dPerp), c = LengthSquared(mPerp) - r2;
        const float disc = b * b - a * c;
        if (a > 0.0f && disc >= 0.0f) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float along = glm::dot(m + dir * t, u);
            // An origin on the side, rounded to just outside it, enters a hair behind itself.
            if (t >= -SurfaceTolerance(origin, s.a) && along >= 0.0f && along <= length)
                best = std::max(t, 0.0f);
        }
    }
    for (const glm::vec3& end : {s.a, s.b}) {
        if (const auto t = RaySphereEntry(origin, dir, end, s.radius)) best = std::min(best, *t);
    }
    if (best > maxDistance) return std::nullopt;
    return best;
}

bool BoxEntersFromSurface(const OrientedBox& box, const glm::vec3& origin, const glm::vec3& dir) {
    const glm::vec3 o = ToBox(box, origin), d = ToBoxDirection(box, dir);
    const float tolerance = SurfaceTolerance(origin, box.center);
    bool onFace = false;
    for (int i = 0; i < 3; ++i) {
        const float out = std::abs(o[i]) - box.halfExtents[i];
        if (out > tolerance) return false;
        if (out < -tolerance) continue;
        // On this face (an edge or corner lies on two or three): the ray must head inwards across each.
        onFace = true;
        if (d[i] * (o[i] < 0.0f ? -1.0f : 1.0f) > -kAlongSurface) return false;
    }
    return onFace;
}

bool SegmentEntersFromSurface(const Segment& s, const glm::vec3& origin, const glm::vec3& dir) {
    const glm::vec3 outward = origin - ClosestOnSegment(s.a, s.b, origin);
    const float distance = std::sqrt(LengthSquared(outward));
    if (!(distance > 0.0f) || std::abs(distance - s.radius) > SurfaceTolerance(origin, s.a)) return false;
    return glm::dot(dir, outward) < -kAlongSurface * distance;
}

} // namespace

bool Overlap(const WorldShape& a, const WorldShape& b) {
    const auto* boxA = std::get_if<OrientedBox>(&a);
    const auto* boxB = std::get_if<OrientedBox>(&b);
    if (boxA && boxB) return OverlapBoxBox(*boxA, *boxB);
    if (boxA) return OverlapBoxSegment(*boxA, Core(b));
    if (boxB) return OverlapBoxSegment(*boxB, Core(a));
    return OverlapSegments(Core(a), Core(b));
}

std::optional<RayHit> Raycast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction,
                              float maxDistance) {
    if (!(maxDistance >= 0.0f)) return std::nullopt;
    const auto* box = std::get_if<OrientedBox>(&shape);
    const std::optional<float> t = box ? RaycastBox(*box, origin, direction, maxDistance)
                                       : RaycastSegment(Core(shape), origin, direction, maxDistance);
    if (!t) return std::nullopt;
    return RayHit{*t, *t > 0.0f ? origin + direction * *t : origin};
}

bool EntersFromSurface(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& direction) {
    if (const auto* box = std::get_if<OrientedBox>(&shape))
        return BoxEntersFromSurface(*box, origin, direction);
    return SegmentEntersFromSurface(Core(shape), origin, direction);
}

glm::vec3 ClosestPoint(const WorldShape& shape, const glm::vec3& point) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) {
        const glm::vec3 local = ToBox(*box, point);
        const glm::vec3 clamped = glm::clamp(local, -box->halfExtents, box->halfExtents);
        // Inside, hand back the caller's point untouched rather than a round trip through box space.
        return clamped == local ? point : FromBox(*box, clamped);
    }
    const Segment s = Core(shape);
    const glm::vec3 core = ClosestOnSegment(s.a, s.b, point);
    const glm::vec3 offset = point - core;
    const float d2 = LengthSquared(offset);
    if (d2 <= s.radius * s.radius) return point;
    return core + offset * (s.radius / std::sqrt(d2));
}

Aabb ComputeAabb(const WorldShape& shape) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) {
        const glm::vec3 extent = glm::abs(box->axes[0]) * box->halfExtents.x +
                                 glm::abs(box->axes[1]) * box->halfExtents.y +
                                 glm::abs(box->axes[2]) * box->halfExtents.z;
        return {box->center - extent, box->center + extent};
    }
    if (const auto* sphere = std::get_if<Sphere>(&shape)) {
        return {sphere->center - glm::vec3(sphere->radius), sphere->center + glm::vec3(sphere->radius)};
    }
    const auto& c = std::get<Capsule>(shape);
    return {glm::min(c.a, c.b) - glm::vec3(c.radius), glm::max(c.a, c.b) + glm::vec3(c.radius)};
}

} // namespace engine
