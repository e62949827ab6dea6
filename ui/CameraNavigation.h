#pragma once
// What the mouse does to a view's camera: turning it about its target, panning, scaling, the
// wheel's zoom and the reset to the view's initial viewpoint. Eye space is centred on the target
// and one eye-space unit is the eye-target distance, so these are small matrix products on the
// left of the view's model-view matrix. No Qt here: the window hands over pixel distances.
#include "script/Frames.h"

namespace korvan {

class CObj;
class SceneDocument;

// Orbits the target: M' = Rx(dy 0.01) Ry(dx 0.01) M, yaw first, angles in radians per pixel.
// The near side of the scene follows the mouse.
void RotateView(CWndView& view, double dx, double dy);
// Pans in the view plane: a drag across the whole client width moves 5 eye-space units.
void PanView(CWndView& view, double dx, double dy, int clientWidth);
// Scales eye space by k = 1 + 10 (dx - dy) / W, never below 0.1: dragging right or up enlarges.
void ScaleView(CWndView& view, double dx, double dy, int clientWidth);
// The wheel: the eye moves along its line of sight to 1.2^(-delta/100) of its distance from the
// target (delta 120 per notch, so one notch forward brings it to about 0.80).
void WheelZoomView(SceneDocument& document, CWndView& view, int delta);
// The wheel over a body: the point under the pointer (world) stays where it is on the screen
// while the eye comes nearer to it (or goes away) by the same factor.
void WheelZoomViewAbout(SceneDocument& document, CWndView& view, int delta, const Vec3& point);
// The target jumps to `point`; direction and distance stay.
void SetRotationCentre(SceneDocument& document, CWndView& view, const Vec3& point);
// "Look properly": the view turns orthographic and faces the side of `body` it sees most of, at
// the same distance from the body's centre, its up snapped to the body axis nearest to it.
void LookSquarelyAt(SceneDocument& document, CWndView& view, const CObj& body);
// The view's initial eye, target and up.
void ResetViewpoint(SceneDocument& document, CWndView& view);

}  // namespace korvan
