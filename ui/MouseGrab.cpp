#include "ui/MouseGrab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/Obj.h"

namespace korvan {

// Column 2 of the model-view matrix is the world's z axis in eye coordinates; its part along the
// eye's backward axis over its length is the sine of the angle between the line of sight and the
// horizon.
double ViewElevationDegrees(const CWndView& view) {
    const Vec3 z = view.modelView.Column(2);
    const double length = Length(z);
    if (!(length > 0)) return 0;
    return std::fabs(std::asin(std::clamp(z.z / length, -1.0, 1.0))) * 180 / std::numbers::pi;
}

MouseGrab StartGrab(CObj& body, const Vec3& pickPoint, const Vec3& pickNormal, const CWndView& view) {
    body.grabLocalPoint = body.ToBodyPoint(0, pickPoint);
    body.grabTarget = pickPoint;
    body.grabActive = 1;
    const double e = ViewElevationDegrees(view);
    const double upright = Length(pickNormal) > 0 ? std::fabs(pickNormal.z) / Length(pickNormal) : 0;
    MouseGrab grab;
    grab.mode = e < 20 ? kGrabLift : e > 60 ? kGrabPull : upright >= 0.5 ? kGrabLift : kGrabPull;
    // Facing the viewer: minus the eye's backward axis in the world.
    Vec3 n = -view.modelViewInverse.Column(2);
    if (grab.mode == kGrabLift)
        n.z = 0;
    else
        n.x = n.y = 0;
    grab.planeNormal = n;
    return grab;
}

bool MoveGrab(CObj& body, const MouseGrab& grab, const Ray& ray) {
    if (grab.mode == kGrabNone) return false;
    const double facing = Dot(grab.planeNormal, ray.direction);
    if (facing == 0 || !std::isfinite(facing)) return false;
    const double t = Dot(grab.planeNormal, body.grabTarget - ray.origin) / facing;
    const Vec3 target = ray.origin + ray.direction * t;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    body.grabTarget = target;
    return true;
}

void EndGrab(CObj& body, MouseGrab& grab) {
    body.grabActive = 0;
    grab = {};
}

}  // namespace korvan
