/*
 * Turns a view's stored fractions and camera into pixels, GL matrices and pick rays, and keeps
 * cameras mounted on bodies in step with their bodies. DrawnProjection is the one test that both
 * ProjectionMatrix and PickRay use, so the picture and picking agree on orthographic or
 * perspective. Each mount holds nine doubles: eye, target and up in body coordinates. The view's
 * lastMountCamera holds the same nine values in world coordinates as they were last set, and
 * UpdateMountedViews compares them with the present camera each frame.
 */
#include "render/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "script/SceneDocument.h"

namespace korvan {

namespace {

// Row-major entries of the glFrustum matrix for planes l, r, b, t at near depth n and far depth f.
Mat4 Frustum(double l, double r, double b, double t, double n, double f) {
    Mat4 m;
    m.m[0][0] = 2 * n / (r - l);
    m.m[0][2] = (r + l) / (r - l);
    m.m[1][1] = 2 * n / (t - b);
    m.m[1][2] = (t + b) / (t - b);
    m.m[2][2] = -(f + n) / (f - n);
    m.m[2][3] = -2 * f * n / (f - n);
    m.m[3][2] = -1;
    return m;
}

Mat4 Ortho(double l, double r, double b, double t, double n, double f) {
    Mat4 m = Mat4::Identity();
    m.m[0][0] = 2 / (r - l);
    m.m[0][3] = -(r + l) / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[1][3] = -(t + b) / (t - b);
    m.m[2][2] = -2 / (f - n);
    m.m[2][3] = -(f + n) / (f - n);
    return m;
}

Mat4 Translation(const Vec3& v) {
    Mat4 m = Mat4::Identity();
    m.m[0][3] = v.x, m.m[1][3] = v.y, m.m[2][3] = v.z;
    return m;
}

Vec3 ReadVec(const double* v) {
    return {v[0], v[1], v[2]};
}

void WriteVec(double* v, const Vec3& a) {
    v[0] = a.x, v[1] = a.y, v[2] = a.z;
}

// The camera given by the user part: eye, target, up.
Viewpoint PresentCamera(const CWndView& view) {
    return view.GetViewpoint();
}

// Mouse edits since the last frame move the mount by the same amounts, in body coordinates.
void CarryEditsIntoMount(const CWndView& view, const CObj& body, double* mount) {
    const double* last = view.lastMountCamera;
    const Vec3 lastUp = ReadVec(last + 6);
    // An all-zero up means FollowBody has never set this view, so there is no earlier camera to
    // compare with and the mount stays as it is.
    if (lastUp == Vec3{}) return;
    const Viewpoint now = PresentCamera(view);
    // Differences go through TransformVector, so the body's translation drops out and only the
    // matrix's linear part maps a world shift to a body shift.
    const Mat4 toBody = body.WorldToLocal();
    WriteVec(mount, ReadVec(mount) + TransformVector(toBody, now.eye - ReadVec(last)));
    WriteVec(mount + 3, ReadVec(mount + 3) + TransformVector(toBody, now.target - ReadVec(last + 3)));
    WriteVec(mount + 6, ReadVec(mount + 6) + TransformVector(toBody, now.up - lastUp));
}

void FollowBody(CWndView& view, const CObj& body, double* mount) {
    // Edits are folded into the mount before the camera is rebuilt from it; otherwise this frame
    // would overwrite them. With mouseLock set they are dropped and the view snaps back to its
    // mount.
    if (!view.mouseLock) CarryEditsIntoMount(view, body, mount);
    const Mat4 toWorld = body.LocalToWorld();
    Vec3 eye = TransformPoint(toWorld, ReadVec(mount));
    const Vec3 target = TransformPoint(toWorld, ReadVec(mount + 3));
    if (view.fixH) {
        // Level line of sight at the full distance: E' = T + (E - T)h |E - T| / |(E - T)h|.
        const Vec3 back = eye - target;
        const Vec3 level{back.x, back.y, 0};
        const double levelLength = Length(level);
        // Example: back (3, 4, 12), length 13; level (3, 4, 0), length 5; eye = target + (7.8,
        // 10.4, 0). When looking straight down (level length 0), x and y are left as they are.
        if (levelLength > 0) eye = target + level * (Length(back) / levelLength);
        eye.z = target.z;
    }
    const Vec3 up = view.fixZ || view.fixH ? Vec3{0, 0, 1} : TransformVector(toWorld, ReadVec(mount + 6));
    view.SetViewpoint({eye, target, up});
    // Recorded after the fixH and up adjustments, so the next call sees only changes made since
    // then.
    WriteVec(view.lastMountCamera, eye);
    WriteVec(view.lastMountCamera + 3, target);
    WriteVec(view.lastMountCamera + 6, up);
}

}  // namespace

ViewLayout LayoutView(const CWndBase& w, int width, int height, const FrameMetrics& frame) {
    ViewLayout v;
    // Left and top are truncated, while width and height add 0.5 so they round. Example: width
    // 801, fractions 0.5 to 1 give left 400 and right 400 + 401 = 801, the window's edge.
    v.left = PixelOf(w.left * width);
    v.top = PixelOf(w.top * height);
    v.right = v.left + PixelOf((w.right - w.left) * width + 0.5);
    v.bottom = v.top + PixelOf((w.bottom - w.top) * height + 0.5);
    v.x = v.left + frame.border;
    v.width = v.right - v.left - 2 * frame.border;
    // GL counts y from the bottom: the view's lower edge is height − bottom up. The border is
    // taken off that side, and the title bar is taken off the top.
    v.y = height - v.bottom + frame.border;
    v.height = v.bottom - v.top - 2 * frame.border - frame.title;
    return v;
}

double DrawnProjection(const CWndView& view) {
    const double p = view.projection;
    // Example: p = 1e-320 is positive and finite, but 100 / p overflows, so the view is drawn
    // orthographically. NaN fails p > 0.
    return p > 0 && std::isfinite(p) && std::isfinite(100 / p) ? p : 0;
}

Mat4 ProjectionMatrix(const CWndView& view, double t) {
    const double p = DrawnProjection(view);
    if (p == 0) {
        const double side = view.mirror == 1 ? -1 : 1;
        return Ortho(-side, side, -t, t, -100, 100);
    }
    const double f = view.mirror == 1 ? 0.1 : -0.1;
    // The translation moves the centre of projection from z = 1/p to the origin. The near plane,
    // 0.1/p away, has half-width 0.1, so the target plane, 1/p away, spans ±1 by ±t. Example: p =
    // 1 gives near 0.1 and a 90 degree field. Mirror 1 swaps l and r.
    return Frustum(f, -f, -0.1 * t, 0.1 * t, 0.1 / p, 100 / p) * Translation({0, 0, -1 / p});
}

Ray PickRay(const CWndView& view, const ViewLayout& layout, int title, double px, double py) {
    // Both offsets are divided by the half-width h, so x spans −1..1 and y spans −t..t, matching
    // the target plane.
    const double h = (layout.right - layout.left) / 2.0;
    const double cx = layout.left + h;
    const double cy = layout.top + title + (layout.bottom - layout.top - title) / 2.0;
    const double m = (px - cx) / h;
    const double l = (cy - py) / h;
    const Mat4& toWorld = view.modelViewInverse;
    const double p = DrawnProjection(view);
    // With perspective the ray starts a tenth of the way from the centre of projection to the
    // target plane; orthographic rays start at the front of the depth range.
    const Vec3 origin =
        p != 0 ? TransformPoint(toWorld, {0.1 * m, 0.1 * l, 0.9 / p}) : TransformPoint(toWorld, {m, l, 100});
    // The direction ends at (m, l, 0) on the target plane. The perspective origin (0.1m, 0.1l,
    // 0.9/p) lies on ProjectionMatrix's near plane, on the line from (0, 0, 1/p) to that point.
    return {origin, TransformPoint(toWorld, {m, l, 0}) - origin};
}

void UpdateMountedViews(SceneDocument& doc) {
    for (int i = 0; i < doc.scene.Count(); ++i) {
        CObj& body = *doc.scene.Body(i);
        // mountedViews[k] pairs with viewpoints[k]; only pairs present in both lists are used.
        for (std::size_t k = 0; k < body.mountedViews.size() && k < body.viewpoints.size(); ++k) {
            const int index = body.mountedViews[k];
            if (index < 0 || static_cast<std::size_t>(index) >= doc.views.size()) continue;
            FollowBody(*doc.views[static_cast<std::size_t>(index)], body, body.viewpoints[k].values);
        }
    }
}

std::string NewViewTitle(const std::vector<const CWndBase*>& views) {
    int largest = 0;
    for (const CWndBase* view : views) {
        const std::string& title = view->displayName;
        // Only the last '(' and ')' count: "A(2)(x)" reads x, which atoi turns into 0. Titles
        // ending (3) and a title with no number give 4.
        const std::size_t open = title.rfind('(');
        const std::size_t close = title.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close <= open) continue;
        largest = std::max(largest, std::atoi(title.substr(open + 1, close - open - 1).c_str()));
    }
    return "新規ビュー(" + std::to_string(largest + 1) + ")";
}

namespace {

constexpr int kGrid = 16;

int GridCell(double fraction) {
    // Example: 0.5 gives cell 8; 1.0 gives 16, which the clamp brings to 15.
    return ClampedInt(std::floor(kGrid * fraction), 0, kGrid - 1);
}

// The side of the largest empty square with its top-left corner at (x, y).
int EmptySquareAt(const bool (&taken)[kGrid][kGrid], int x, int y) {
    int side = 0;
    // Each step checks only the new row and column at offset side; the square stops at the first
    // taken cell or at the grid edge.
    while (x + side < kGrid && y + side < kGrid) {
        for (int k = 0; k <= side; ++k)
            if (taken[y + side][x + k] || taken[y + k][x + side]) return side;
        ++side;
    }
    return side;
}

}  // namespace

ViewRect PlaceNewView(const std::vector<CWndBase*>& views, int active, int width, int height) {
    if (views.empty()) return {};
    bool taken[kGrid][kGrid] = {};
    // The 0.001 insets keep a view that ends on a cell boundary from claiming the next cell: a
    // view from 0 to 0.5 covers cells 0 to 7.
    for (const CWndBase* v : views)
        for (int y = GridCell(v->top + 0.001); y <= GridCell(v->bottom - 0.001); ++y)
            for (int x = GridCell(v->left + 0.001); x <= GridCell(v->right - 0.001); ++x) taken[y][x] = true;
    int bestSide = 0, bestX = 0, bestY = 0;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            const int side = EmptySquareAt(taken, x, y);
            // Strict > keeps the first of the largest squares in row-major order.
            if (side > bestSide) bestSide = side, bestX = x, bestY = y;
        }
    if (bestSide > 0)
        return {double(bestX) / kGrid, double(bestY) / kGrid, double(bestX + bestSide) / kGrid,
                double(bestY + bestSide) / kGrid};
    CWndBase& split = *views[active >= 0 && active < int(views.size()) ? std::size_t(active) : 0];
    ViewRect second{split.left, split.top, split.right, split.bottom};
    // Sides are compared in pixels: half by half of a 1600 x 900 window is 800 x 450, so it is
    // split into left and right halves.
    if ((split.right - split.left) * width >= (split.bottom - split.top) * height) {
        const double middle = (split.left + split.right) / 2;
        split.right = second.left = middle;
    } else {
        const double middle = (split.top + split.bottom) / 2;
        split.bottom = second.top = middle;
    }
    return second;
}

void ToColumnMajor(const Mat4& m, double out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[4 * c + r] = m.m[r][c];
}

}  // namespace korvan
