#include "ui/BodyPicking.h"

#include <algorithm>
#include <cmath>

#include "sim/ObjGround.h"
#include "sim/Scene.h"

namespace korvan {

namespace {

bool FaceFits(const CObj& body, const CON& face) {
    for (int k = 0; k < face.Count(); ++k)
        if (face.v[k] < 0 || static_cast<std::size_t>(face.v[k]) >= body.vertexX.size()) return false;
    return true;
}

// Where the line o + t d meets the convex polygon v (plane normal n), as t; -1 when it misses.
double RayHitsPolygon(const Vec3& o, const Vec3& d, const Vec3* v, int count, const Vec3& n) {
    const double facing = Dot(n, d);
    if (facing == 0 || !std::isfinite(facing)) return -1;
    const double t = Dot(n, v[0] - o) / facing;
    if (!(t >= 0)) return -1;
    const Vec3 p = o + d * t;
    // Inside a convex polygon the point lies on the same side of every edge.
    bool left = false, right = false;
    for (int i = 0; i < count; ++i) {
        const double side = Dot(Cross(v[(i + 1) % count] - v[i], p - v[i]), n);
        left |= side > 0, right |= side < 0;
    }
    return left && right ? -1 : t;
}

// The ray meets the box of the body's bounds (body coordinates), allowing for rounding.
bool RayMeetsBounds(const CObj& body, const Vec3& o, const Vec3& d) {
    double near = 0, far = INFINITY;
    for (int k = 0; k < 3; ++k) {
        const double low = body.bounds[2 * k], high = body.bounds[2 * k + 1];
        if (!(low <= high)) return false;  // no shape yet
        const double margin = 1e-9 * (std::fabs(low) + std::fabs(high) + 1);
        if (d[k] == 0) {
            if (o[k] < low - margin || o[k] > high + margin) return false;
            continue;
        }
        double a = (low - margin - o[k]) / d[k], b = (high + margin - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        near = std::max(near, a), far = std::min(far, b);
    }
    return near <= far;
}

struct FaceHit {
    Vec3 point, normal;
    int face = -1;
};

template <class EachFace>
double NearestFace(const Vec3& o, const Vec3& d, FaceHit& hit, EachFace eachFace) {
    double best = -1;
    eachFace([&](const Vec3* v, int count, const Vec3& n, int face) {
        const double t = RayHitsPolygon(o, d, v, count, n);
        if (t >= 0 && (best < 0 || t < best)) best = t, hit = {o + d * t, n, face};
    });
    return best;
}

// The cells of a ground's grid in the order the ray's shadow on the grid crosses them (a grid walk);
// the first cell with a hit holds the nearest one, so a relief of a million faces costs a few
// hundred cells, not a million faces.
double RayHitsGround(const CObjGround& g, const Vec3& o, const Vec3& d, FaceHit& hit) {
    const int columns = g.gridColumns, rows = g.gridRows;
    if (!(g.cellX > 0) || !(g.cellY > 0) || columns < 1 || rows < 1 ||
        g.cornerHeights.size() < static_cast<std::size_t>((columns + 1) * (rows + 1)))
        return -1;
    // Where the ray runs over the grid: u, v from the grid's corner, t along the ray.
    const double u0 = o.x + g.gridOffsetX, v0 = o.y + g.gridOffsetY;
    const double size[2] = {columns * g.cellX, rows * g.cellY}, start[2] = {u0, v0}, step[2] = {d.x, d.y};
    double enter = 0, leave = INFINITY;
    for (int k = 0; k < 2; ++k) {
        if (step[k] == 0) {
            if (start[k] < 0 || start[k] > size[k]) return -1;
            continue;
        }
        double a = -start[k] / step[k], b = (size[k] - start[k]) / step[k];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a), leave = std::min(leave, b);
    }
    if (!(enter <= leave)) return -1;
    const double cell[2] = {g.cellX, g.cellY};
    const int last[2] = {columns - 1, rows - 1};
    int at[2], direction[2];
    double next[2], across[2];
    for (int k = 0; k < 2; ++k) {
        const double here = start[k] + step[k] * enter;
        at[k] = std::clamp(static_cast<int>(std::floor(here / cell[k])), 0, last[k]);
        direction[k] = step[k] > 0 ? 1 : -1;
        if (step[k] == 0) {
            next[k] = across[k] = INFINITY;
            continue;
        }
        const double edge = (at[k] + (step[k] > 0 ? 1 : 0)) * cell[k];
        next[k] = (edge - start[k]) / step[k];
        across[k] = cell[k] / std::fabs(step[k]);
    }
    // A ray that runs the whole grid at most visits columns + rows cells.
    for (int visited = 0; visited <= columns + rows; ++visited) {
        const int first = 4 * (at[0] + at[1] * columns);
        const double best = NearestFace(o, d, hit, [&](auto test) {
            for (int f = first; f < first + 4; ++f) {
                Vec3 v[3];
                g.FaceVertices(f, v);
                test(v, 3, g.FaceNormalOf(f), f);
            }
        });
        if (best >= 0) return best;
        const int k = next[0] < next[1] ? 0 : 1;
        if (next[k] == INFINITY || next[k] > leave) return -1;
        at[k] += direction[k];
        if (at[k] < 0 || at[k] > last[k]) return -1;
        next[k] += across[k];
    }
    return -1;
}

}  // namespace

double RayHitsBody(const CObj& body, const Ray& ray, Vec3& localPoint, Vec3& localNormal, int* hitFace) {
    const Vec3 o = body.ToBodyPoint(0, ray.origin), d = body.ToBodyVector(0, ray.direction);
    if (!RayMeetsBounds(body, o, d)) return -1;
    double t;
    FaceHit hit;
    if (const auto* ground = dynamic_cast<const CObjGround*>(&body)) {
        t = RayHitsGround(*ground, o, d, hit);
    } else {
        t = NearestFace(o, d, hit, [&](auto test) {
            for (std::size_t f = 0; f < body.faces.size() && f < body.faceNormalX.size(); ++f) {
                const CON& face = body.faces[f];
                if (!FaceFits(body, face)) continue;
                Vec3 v[4];
                const int count = face.Count();
                for (int k = 0; k < count; ++k) {
                    const auto at = static_cast<std::size_t>(face.v[k]);
                    v[k] = {body.vertexX[at], body.vertexY[at], body.vertexZ[at]};
                }
                test(v, count, Vec3{body.faceNormalX[f], body.faceNormalY[f], body.faceNormalZ[f]},
                     static_cast<int>(f));
            }
        });
    }
    if (t < 0) return -1;
    localPoint = hit.point, localNormal = hit.normal;
    if (hitFace) *hitFace = hit.face;
    return t * Length(ray.direction);
}

BodyHit PickBody(const CScene& scene, const Ray& ray, bool solidShown, bool skinShown) {
    BodyHit nearest;
    for (int i = 0; i < scene.Count(); ++i) {
        const CObj& body = *scene.Body(i);
        const bool facesShown = body.skins.empty() ? solidShown || skinShown : solidShown;
        if (!body.visible || !facesShown) continue;
        Vec3 point, normal;
        int face = -1;
        const double distance = RayHitsBody(body, ray, point, normal, &face);
        if (distance < 0 || (nearest.body >= 0 && distance >= nearest.distance)) continue;
        nearest = {i, distance, body.ToWorldPoint(0, point), Normalized(body.ToWorldVector(0, normal)), face};
    }
    return nearest;
}

int PickConnectionPoint(const CObj& body, const Ray& ray, const Ray& besideRay, double hitDistance) {
    const double along = Length(ray.direction);
    if (!(along > 0)) return -1;
    const Vec3 unit = ray.direction * (1 / along);
    int best = -1;
    double bestMiss = 0;
    for (std::size_t i = 0; i < body.joins.size(); ++i) {
        const Vec3 p = body.ToWorldPoint(0, body.joins[i].localPoint);
        const double depth = Dot(p - ray.origin, unit);
        // The two rays' spread at the point's depth: how near the pointer must come to it.
        const double s = depth / along;
        const double tolerance =
            Length((besideRay.origin + besideRay.direction * s) - (ray.origin + ray.direction * s));
        if (depth < 0 || depth > hitDistance + tolerance) continue;  // behind the eye, or behind the face hit
        const double miss = Length(p - (ray.origin + unit * depth));
        if (miss <= tolerance && (best < 0 || miss < bestMiss)) best = static_cast<int>(i), bestMiss = miss;
    }
    return best;
}

}  // namespace korvan
