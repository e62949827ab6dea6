#pragma once
// Pulling a body with the mouse. A left press on a body fixes the grabbed point on it and a plane
// through that point; the force phase then pulls the point toward the grab target with a spring
// (GrabForce), and every mouse move puts the target where the pointer's ray meets the plane.
// Seen from low over the horizon the plane stands upright facing the viewer, so the body is lifted;
// seen from high above it lies flat, so the body is pulled over the ground; in between the face
// that was grabbed decides (a top face lifts, a side face pulls). No Qt here.
#include "render/ViewMath.h"

namespace korvan {

class CObj;

enum GrabMode : int { kGrabNone = -1, kGrabPull = 0, kGrabLift = 1 };

struct MouseGrab {
    GrabMode mode = kGrabNone;
    Vec3 planeNormal;  // world
};

// The view's elevation: the angle in degrees between its line of sight and the horizon.
double ViewElevationDegrees(const CWndView& view);

// Grabs `body` at the picked point (world) whose face has the outward normal `pickNormal`, as
// seen through `view`.
MouseGrab StartGrab(CObj& body, const Vec3& pickPoint, const Vec3& pickNormal, const CWndView& view);
// The target follows the pointer's ray; false when the ray runs parallel to the plane (the target
// stays).
bool MoveGrab(CObj& body, const MouseGrab& grab, const Ray& ray);
void EndGrab(CObj& body, MouseGrab& grab);

}  // namespace korvan
