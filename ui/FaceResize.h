#pragma once
// Resizing a box or a cylinder by dragging the middle of one of its faces in factory mode: the
// dragged face follows the pointer in steps of a tenth of the body's rounded middle size, the
// opposite face stays. No Qt here.
#include <optional>

#include "base/Vec3.h"
#include "render/ViewMath.h"

namespace korvan {

class CObj;

// The face whose central region holds `localPoint`: 1 to 6 for -x, +x, -y, +y, -z, +z; 0 when
// the point lies on no such region, or the body is a ground, is no box or cylinder, or is joined
// to anything (a resize would tear its joints apart).
int ResizableFaceAt(const CObj& body, const Vec3& localPoint);

// A drag of face `face`: the pointer moves on a plane through the pressed point that holds the
// face's axis and faces the viewer as squarely as it can.
struct FaceDrag {
    int face = 0;                  // 0: none
    Vec3 planePoint, planeNormal;  // world
};
FaceDrag StartFaceDrag(const CObj& body, int face, const Vec3& worldPoint, const Vec3& viewDirection);

// A new size: extents along the body's axes (a cylinder's diameter twice) and the move of its
// centre, in body coordinates.
struct SizeChange {
    Vec3 size, shift;
};

// The size that puts the dragged face at `localPoint`: along the face's axis the body then
// reaches from its opposite face to the point, snapped, and is at least 5 % of its largest size
// wide. Nothing when the size would stay.
std::optional<SizeChange> ResizeByDrag(const CObj& body, int face, const Vec3& localPoint);
// The same for the point where `ray` meets the drag plane.
std::optional<SizeChange> ResizeByDrag(const CObj& body, const FaceDrag& drag, const Ray& ray);

// Gives the body the size, keeping its connection groups in their places between the faces.
void ApplySize(CObj& body, const SizeChange& change);

}  // namespace korvan
