#include "ui/FaceResize.h"

#include <algorithm>
#include <cmath>

#include "base/RoundedSize.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "ui/BodyEditing.h"

namespace korvan {

namespace {

int AxisOf(int face) {
    return (face - 1) / 2;
}
double SignOf(int face) {
    return face % 2 == 0 ? 1.0 : -1.0;
}

bool IsJoined(const CObj& body) {
    return std::any_of(body.joins.begin(), body.joins.end(), [](const _JOININFO& j) { return j.partner; });
}

// The body's extent along its own axes: a box's widths, a cylinder's diameter, length, diameter.
bool Extents(const CObj& body, Vec3& size) {
    if (const auto* box = dynamic_cast<const CObjBox*>(&body)) {
        size = {box->widthX, box->widthY, box->widthZ};
        return true;
    }
    if (const auto* cylinder = dynamic_cast<const CObjCylinder*>(&body)) {
        size = {2 * cylinder->widthR, cylinder->widthW, 2 * cylinder->widthR};
        return true;
    }
    return false;
}

}  // namespace

int ResizableFaceAt(const CObj& body, const Vec3& p) {
    Vec3 size;
    if (body.typeName == "GROUND" || !Extents(body, size) || IsJoined(body)) return 0;
    Vec3 low, high;
    for (int k = 0; k < 3; ++k) low[k] = body.bounds[2 * k], high[k] = body.bounds[2 * k + 1];
    // Central: within a tenth of the extent from the middle, on both axes of the face.
    auto central = [&](int k) {
        return std::fabs(p[k] - 0.5 * (low[k] + high[k])) <= 0.1 * (high[k] - low[k]);
    };
    for (int k = 0; k < 3; ++k) {
        if (!central((k + 1) % 3) || !central((k + 2) % 3)) continue;
        if (p[k] < 0.9 * low[k]) return 2 * k + 1;
        if (p[k] > 0.9 * high[k]) return 2 * k + 2;
    }
    return 0;
}

FaceDrag StartFaceDrag(const CObj& body, int face, const Vec3& worldPoint, const Vec3& viewDirection) {
    if (face < 1 || face > 6) return {};
    const Vec3 axis = body.BodyAxis(0, AxisOf(face));
    // The plane holds the axis; of those, the one whose normal is nearest the line of sight.
    Vec3 normal = viewDirection - axis * Dot(viewDirection, axis);
    if (!(Length(normal) > 1e-9)) normal = body.BodyAxis(0, (AxisOf(face) + 1) % 3);
    return {face, worldPoint, Normalized(normal)};
}

std::optional<SizeChange> ResizeByDrag(const CObj& body, const FaceDrag& drag, const Ray& ray) {
    const double facing = Dot(drag.planeNormal, ray.direction);
    if (drag.face == 0 || facing == 0 || !std::isfinite(facing)) return std::nullopt;
    const double t = Dot(drag.planeNormal, drag.planePoint - ray.origin) / facing;
    if (!(t > 0)) return std::nullopt;
    return ResizeByDrag(body, drag.face, body.ToBodyPoint(0, ray.origin + ray.direction * t));
}

std::optional<SizeChange> ResizeByDrag(const CObj& body, int face, const Vec3& p) {
    Vec3 size;
    if (face < 1 || face > 6 || !Extents(body, size) || !std::isfinite(Length(p))) return std::nullopt;
    const int axis = AxisOf(face);
    const double sign = SignOf(face);
    double sorted[3] = {size.x, size.y, size.z};
    std::sort(sorted, sorted + 3);
    const double step = 0.1 * RoundedSize(sorted[1]);
    // From the opposite face (at -sign w / 2) to the point, in steps.
    const double reach = sign * p[axis] + size[axis] / 2;
    const double width = std::max(std::floor(reach / step + 0.5) * step, 0.05 * sorted[2]);
    if (!std::isfinite(width) || width == size[axis]) return std::nullopt;
    SizeChange change{size, {}};
    change.size[axis] = width;
    change.shift[axis] = sign * (width - size[axis]) / 2;
    // Across a cylinder's axis both directions are its one diameter.
    if (dynamic_cast<const CObjCylinder*>(&body) && axis != 1) change.size[2 - axis] = width;
    return change;
}

void ApplySize(CObj& body, const SizeChange& change) {
    if (auto* box = dynamic_cast<CObjBox*>(&body))
        box->SetSize(change.size.x, change.size.y, change.size.z, change.shift);
    else if (auto* cylinder = dynamic_cast<CObjCylinder*>(&body))
        cylinder->SetSize(change.size.y, change.size.x / 2, change.shift);
    UpdateConstantsWithPartners(body);
}

}  // namespace korvan
