/*
 * Moves a view's camera from mouse drags and the wheel. Rotate, pan and scale multiply a matrix
 * onto modelView through SetModelView. Wheel zoom, setting the rotation centre, looking squarely
 * at a body and resetting the viewpoint instead build an eye, target and up from modelViewInverse
 * and pass them to PlaceCamera. In the inverse, column 3 is taken as the target, column 3 + column
 * 2 as the eye, and column 1 as up.
 */
#include "ui/CameraNavigation.h"

#include <algorithm>
#include <cmath>

#include "script/SceneDocument.h"
#include "sim/Obj.h"

namespace korvan {

namespace {

Mat4 RotationX(double a) {
    Mat4 r = Mat4::Identity();
    r.m[1][1] = std::cos(a), r.m[1][2] = -std::sin(a);
    r.m[2][1] = std::sin(a), r.m[2][2] = std::cos(a);
    return r;
}

Mat4 RotationY(double a) {
    Mat4 r = Mat4::Identity();
    r.m[0][0] = std::cos(a), r.m[0][2] = std::sin(a);
    r.m[2][0] = -std::sin(a), r.m[2][2] = std::cos(a);
    return r;
}

// v along its dominant axis (x before y before z when they tie as the rule below has it), with
// the length `length` and the sign of that component times `sign`.
Vec3 SnappedToAxis(const Vec3& v, double length, double sign) {
    const double x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    // For example, v = (0.2, -3, 1) snaps to (0, -length*sign, 0).
    const int axis = x > y && x > z ? 0 : y > z && x < y ? 1 : 2;
    Vec3 out;
    out[axis] = (v[axis] < 0 ? -1 : 1) * sign * length;
    return out;
}

}  // namespace

void RotateView(CWndView& view, double dx, double dy) {
    // 0.01 radians per pixel: a 100-pixel drag turns one radian. Both turns are applied on the
    // view side, y first and then x.
    view.SetModelView(RotationX(dy * 0.01) * (RotationY(dx * 0.01) * view.modelView));
}

void PanView(CWndView& view, double dx, double dy, int clientWidth) {
    // s = 5 / width per pixel, with the width floored at 10; at a width of 1000 a pixel pans
    // 0.005. Screen y grows downward, hence the minus sign.
    const double s = 0.01 / (std::max(clientWidth, 10) * 0.002);
    Mat4 t = Mat4::Identity();
    t.m[0][3] = dx * s;
    t.m[1][3] = -dy * s;
    view.SetModelView(t * view.modelView);
}

void ScaleView(CWndView& view, double dx, double dy, int clientWidth) {
    // k = 1 + 10(dx - dy)/width, with a floor of 0.1: at a width of 1000, dx = 50 gives 1.5. Rows
    // 0 to 2, translation included, are scaled.
    const double k = std::max(0.1, 1 + 10 * (dx - dy) / std::max(clientWidth, 1));
    Mat4 m = view.modelView;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] *= k;
    view.SetModelView(m);
}

void WheelZoomViewAbout(SceneDocument& document, CWndView& view, int delta, const Vec3& point) {
    const Mat4& inverse = view.modelViewInverse;
    const Vec3 back = inverse.Column(2), eye = inverse.Column(3) + back;
    // For delta 120, factor = 1.2^-1.2 ≈ 0.80. The eye moves that fraction of the way toward
    // point, and the eye-to-target vector shrinks with it.
    const double factor = std::pow(1.2, -delta / 100.0);
    const Vec3 newEye = point - (point - eye) * factor;
    document.PlaceCamera(view, {newEye, newEye - back * factor, Normalized(inverse.Column(1))});
}

void WheelZoomView(SceneDocument& document, CWndView& view, int delta) {
    WheelZoomViewAbout(document, view, delta, view.modelViewInverse.Column(3));  // about the target
}

void SetRotationCentre(SceneDocument& document, CWndView& view, const Vec3& point) {
    const Mat4& inverse = view.modelViewInverse;
    // The eye keeps its offset from the target and the up direction is kept; only the target moves
    // to point.
    document.PlaceCamera(view, {point + inverse.Column(2), point, Normalized(inverse.Column(1))});
}

void LookSquarelyAt(SceneDocument& document, CWndView& view, const CObj& body) {
    // Projection 0 is the orthographic end of the blend.
    view.projection = 0;
    const Mat4& inverse = view.modelViewInverse;
    const Vec3 eye = inverse.Column(3) + inverse.Column(2), up = Normalized(inverse.Column(1));
    const Vec3 centre = body.Position(0);
    const Vec3 toCentre = body.ToBodyVector(0, centre - eye);
    // The eye stays on its side of the body: opposite to where the body lies from it.
    const Vec3 offset = SnappedToAxis(toCentre, Length(toCentre), -1);
    const Vec3 snappedUp = SnappedToAxis(body.ToBodyVector(0, up), Length(up), 1);
    document.PlaceCamera(view,
                         {centre + body.ToWorldVector(0, offset), centre, body.ToWorldVector(0, snappedUp)});
}

void ResetViewpoint(SceneDocument& document, CWndView& view) {
    document.PlaceCamera(view, view.initialViewpoint);
}

}  // namespace korvan
