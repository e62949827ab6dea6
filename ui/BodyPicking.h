#pragma once
// Which body the pointer is on: the ray through the pointer's pixel (render/ViewMath's PickRay)
// against the calculated faces of every visible body. No Qt here.
#include "render/ViewMath.h"

namespace korvan {

class CObj;
class CScene;

struct BodyHit {
    int body = -1;        // index in the scene, -1 when the ray meets nothing
    double distance = 0;  // from the ray's origin to the point, world metres
    Vec3 point;           // world
    Vec3 normal;          // world, unit, the hit face's outward normal
    int face = -1;        // the hit face, in the body's list of faces
};

// The distance along `ray` (world) to the nearest face of `body` it passes through, or -1; the
// point and normal of that face in body coordinates, and which face it is. Faces are met from
// either side.
double RayHitsBody(const CObj& body, const Ray& ray, Vec3& localPoint, Vec3& localNormal,
                   int* face = nullptr);

// The nearest visible body whose faces show (`facesShown`: the calculated shapes or, for a body
// without skins, the skins flag draws them); an equal distance further down the list does not
// replace the first.
BodyHit PickBody(const CScene& scene, const Ray& ray, bool solidShown, bool skinShown);

// The connection point of `body` nearest to the pointer's ray, or -1: one that the ray passes
// within the spread between it and `besideRay` (the ray through a pixel a few pixels away) at the
// point's depth, and that does not lie behind the face the ray hit at `hitDistance`.
int PickConnectionPoint(const CObj& body, const Ray& ray, const Ray& besideRay, double hitDistance);

}  // namespace korvan
