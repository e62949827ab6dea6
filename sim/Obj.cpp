/*
 * Gives every body kind its shared behaviour: resetting its lane of the scene's motion block,
 * setting and reading the committed stage, recording frames, building the computational shape and
 * shifting connections on a resize. Stage 0 setters write only the lane; those that change
 * position or rot also call UpdateStageMatrices(0), while velocity setters do not. A kind builds
 * its shape by calling ClearShape, then AddVertex, AddFace and AddCrashPoint, and last
 * FinishShape. The virtual defaults either report a bug, for kinds expected to override them, or
 * do nothing.
 */
#include "sim/Obj.h"

#include <algorithm>
#include <cmath>

#include "base/Diagnostics.h"
#include "sim/Scene.h"

namespace korvan {

CObj::CObj(CScene& scene, std::string kind, std::string name)
    : motion_(scene.ReserveMotionLane()),
      settings_(&scene.settings),
      typeName(std::move(kind)),
      displayName(std::move(name)),
      scene_(&scene) {
    // Uses the member typeName, because the kind argument has already been moved from.
    varName = scene.NextVarName(typeName);
    Reset();
}

CObj::~CObj() = default;

void CObj::Reset() {
    // Runs after every member is initialised, so scene_ is already set even though it is declared
    // last.
    id = scene_->Count();
    // The committed state and the one place the intermediate stages share; then the stage's sums.
    for (int s = 0; s < 2; ++s) {
        StateLanes& q = motion_.State(s);
        motion_.Set(q.pos, {}), motion_.Set(q.vel, {}), motion_.Set(q.omega, {});
        SetRot(s, s == 0 ? Mat3::Identity() : Mat3{});
    }
    SetStageWrench({});
    // Recomputes whatever UpdateStageMatrices derives from stage 0, so it follows the reset
    // position and rot.
    UpdateStageMatrices(0);
    colorR = colorG = colorB = 0.5;
    RHO = 1000;
    opacity = 1;
    ShadeThrow = ShadeReceive = -1;
    mass = inertiaX = inertiaY = inertiaZ = 0;
    extForce = extTorque = brakeTorque = Vec3{};
    // Minimum slots start high and maximum slots start low, so the first vertex FinishShape sees
    // sets both ends of each axis.
    bounds[0] = bounds[2] = bounds[4] = 1e20;
    bounds[1] = bounds[3] = bounds[5] = -1e20;
    grabActive = 0;
    ctrlForceSign = 1;
    keepDirectionGain = 0;
    crashSoundMode = slipSoundMode = speedSoundMode = 0;
    calcCost = stepCost = 0;
}

// ---- State setters and getters ------------------------------------------------------------

void CObj::SetPosition(double x, double y, double z) {
    motion_.Set(motion_.State(0).pos, {x, y, z});
    // Position feeds the stage matrices, so they are refreshed; SetVelocity and SetAngularVelocity
    // need no refresh.
    UpdateStageMatrices(0);
}

void CObj::SetVelocity(double x, double y, double z) {
    motion_.Set(motion_.State(0).vel, {x, y, z});
}

void CObj::SetAngularVelocity(double x, double y, double z) {
    motion_.Set(motion_.State(0).omega, {x, y, z});
}

void CObj::SetAngle(double x, double y, double z) {
    SetRot(0, RotFromAngle({x, y, z}));
    UpdateStageMatrices(0);
    // For a non-finite angle, givenAngle_ goes back to its NaN rot, which matches nothing, so
    // GetAngle falls back to reading the rot.
    const bool keepable = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    // Stores the rot read back from the lane, so GetAngle compares against exactly the numbers
    // held there.
    givenAngle_ = keepable ? GivenAngle{{x, y, z}, Rot(0)} : GivenAngle{};
}

Vec3 CObj::GetAngle() const {
    const Mat3 rot = Rot(0);
    // The comparison is exact, element by element, and any later write to the rot makes it fail.
    if (std::equal(rot.data(), rot.data() + 9, givenAngle_.rot.data())) return givenAngle_.angle;
    return AngleFromRot(rot);
}

void CObj::GetMatrix(double out[9]) const {
    const Mat3 rot = Rot(0);
    std::copy(rot.data(), rot.data() + 9, out);
}

// ---- Default virtual operations ---------------------------------------------------------

void CObj::SetLastSettingWidth() {
    ReportBug("virtual void CObj::SetLastSettingWidth(  )");
}

int CObj::IsVerticalToSurface(const Vec3&, const Vec3&) const {
    ReportBug("buf!");
    return 0;
}

bool CObj::GetFace(int face, FaceFrame& out) const {
    return FaceFrameOf(face, out);
}

void CObj::SetRecordLength(int frames) {
    // A negative frame count gives an empty record list.
    records.resize(static_cast<std::size_t>(std::max(frames, 0)));
}

void CObj::RestoreRecordedFrame(int frame) {
    // A frame outside the records is ignored, and the body keeps its present state.
    if (frame < 0 || frame >= static_cast<int>(records.size())) return;
    const REC& r = records[static_cast<std::size_t>(frame)];
    StateLanes& q = motion_.State(0);
    motion_.Set(q.pos, {r.position[0], r.position[1], r.position[2]});
    motion_.Set(q.vel, {r.velocity[0], r.velocity[1], r.velocity[2]});
    motion_.Set(q.omega, {r.angularVelocity[0], r.angularVelocity[1], r.angularVelocity[2]});
    Mat3 rot;
    std::copy(std::begin(r.rot), std::end(r.rot), rot.data());
    // Restores only the committed stage, then refreshes the matrices derived from it, as
    // SetPosition does.
    SetRot(0, rot);
    UpdateStageMatrices(0);
}

void CObj::StoreRecordedFrame(int frame) {
    if (frame < 0 || frame >= static_cast<int>(records.size())) return;
    REC& r = records[static_cast<std::size_t>(frame)];
    const Vec3 position = Position(0), velocity = Velocity(0), omega = Omega(0);
    r.position[0] = position.x, r.position[1] = position.y, r.position[2] = position.z;
    r.velocity[0] = velocity.x, r.velocity[1] = velocity.y, r.velocity[2] = velocity.z;
    r.angularVelocity[0] = omega.x, r.angularVelocity[1] = omega.y, r.angularVelocity[2] = omega.z;
    GetMatrix(r.rot);
}

void CObj::UpdateDerivedConstants() {
    UpdateJoinPoints(0);
    ControlPass();
    UpdateJoinConstants();
}

int CObj::FindFace(int, const Vec3&, double) const {
    ReportBug("ここにはこない");
    return -1;
}

void CObj::UpdateMountedViews() {}
void CObj::AdjustPointMotion(int, int, Vec3&) const {}
void CObj::MakeModel() {}

// A rigid body's sums are the same place in every stage; kinds with numbers of their own per stage
// clear those too.
void CObj::ClearStageForces(int /*s*/) {
    SetStageWrench({});
}

// ---- Shape building -----------------------------------------------------------------------

void CObj::ClearShape() {
    bounds[0] = bounds[2] = bounds[4] = 1e20;
    bounds[1] = bounds[3] = bounds[5] = -1e20;
    crashPoints.clear();
    activeContacts_.clear();
    crashRadius_ = -1;
    slidingLaws_.clear();
    contactQuads_.clear();
    activeContactCount_ = 0;
    vertexX.clear(), vertexY.clear(), vertexZ.clear();
    faces.clear();
    faceNormalX.clear(), faceNormalY.clear(), faceNormalZ.clear();
}

int CObj::AddVertex(const Vec3& p) {
    vertexX.push_back(p.x), vertexY.push_back(p.y), vertexZ.push_back(p.z);
    return static_cast<int>(vertexX.size()) - 1;
}

void CObj::AddFace(int a, int b, int c, int d) {
    faces.push_back(CON{{a, b, c, d}});
}

void CObj::AddCrashPoint(const Vec3& p) {
    _CRASHINFO c;
    c.localPoint = p;
    crashPoints.push_back(c);
    // A negative radius marks it stale, so the next control pass that needs it recomputes it with
    // the new point included.
    crashRadius_ = -1;
    // room for every point, so that the control pass never allocates
    activeContacts_.emplace_back();
    slidingLaws_.emplace_back();
    contactQuads_.resize(QuadCount(crashPoints.size()));
}

// Outward normals from the vertex order: quad (a, b, c, d) -> (c - a) x (d - b),
// triangle (a, b, c) -> (b - a) x (c - b).
void CObj::FinishShape() {
    // Bounds are only widened here, never reset, so ClearShape must run before the shape is
    // rebuilt; with no vertices they stay at ±1e20.
    for (std::size_t i = 0; i < vertexX.size(); ++i) {
        double v[3] = {vertexX[i], vertexY[i], vertexZ[i]};
        for (int a = 0; a < 3; ++a) {
            bounds[2 * a] = std::min(bounds[2 * a], v[a]);
            bounds[2 * a + 1] = std::max(bounds[2 * a + 1], v[a]);
        }
    }
    faceNormalX.clear(), faceNormalY.clear(), faceNormalZ.clear();
    for (const CON& f : faces) {
        // For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0): (c − a) × (d − b) = (1,1,0) ×
        // (−1,1,0) = (0,0,2), so the normal is +z for vertices counter-clockwise seen from +z.
        Vec3 n = f.IsTriangle() ? Cross(Vertex(f.v[1]) - Vertex(f.v[0]), Vertex(f.v[2]) - Vertex(f.v[1]))
                                : Cross(Vertex(f.v[2]) - Vertex(f.v[0]), Vertex(f.v[3]) - Vertex(f.v[1]));
        n = Normalized(n);
        faceNormalX.push_back(n.x), faceNormalY.push_back(n.y), faceNormalZ.push_back(n.z);
    }
}

void CObj::FacePlane(int face, Vec3& firstVertex, Vec3& normal) const {
    firstVertex = Vertex(faces[static_cast<std::size_t>(face)].v[0]);
    normal = FaceNormal(face);
}

bool CObj::FaceFrameOf(int face, FaceFrame& out) const {
    // For an unknown face the bug is reported and out is left untouched.
    if (face < 0 || face >= static_cast<int>(faces.size())) {
        ReportBug("bug");
        return false;
    }
    const CON& f = faces[static_cast<std::size_t>(face)];
    Vec3 sum;
    for (int k = 0; k < f.Count(); ++k) sum += Vertex(f.v[k]);
    out.center = sum * (1.0 / f.Count());
    out.normal = FaceNormal(face);
    // axis1 runs along the first edge; axis2 = normal × axis1 completes a frame in the face plane.
    out.axis1 = Normalized(Vertex(f.v[1]) - Vertex(f.v[0]));
    out.axis2 = Normalized(Cross(out.normal, out.axis1));
    return true;
}

// ---- Resizing ----------------------------------------------------------------------------

void CObj::ShiftForResize(const Vec3& shift, const Vec3& oldSize, const Vec3& newSize) {
    // The shift is given in body axes and turned into world coordinates with the committed rot
    // before the centre moves.
    Vec3 worldShift = ToWorldVector(0, shift);
    const Vec3 moved = Position(0) + worldShift;
    SetPosition(moved.x, moved.y, moved.z);

    // Each connection group keeps its shape and its relative place between the faces:
    // new centre = (new size - extent) * centre / (old size - extent), per axis.
    std::size_t first = 0;
    while (first < joins.size()) {
        // The group's first record gives the group size, taken as at least 1 and cut at the end of
        // the array, so last > first and the division below is safe.
        std::size_t count = static_cast<std::size_t>(std::max(joins[first].GroupSize(), 1));
        std::size_t last = std::min(first + count, joins.size());
        Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300}, centre;
        for (std::size_t i = first; i < last; ++i) {
            const Vec3& p = joins[i].localPoint;
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
            centre += p;
        }
        centre *= 1.0 / static_cast<double>(last - first);
        Vec3 move;
        for (int a = 0; a < 3; ++a) {
            double extent = hi[a] - lo[a];
            double room = oldSize[a] - extent;
            // Example: old size 2, new size 4, group extent 0.5, centre 0.6 gives room 1.5 and new
            // centre 3.5 × 0.6 / 1.5 = 1.4, so move is 0.8. When room is at most 0.0001 of the new
            // size, that axis does not move.
            if (room > 0.0001 * newSize[a]) move[a] = (newSize[a] - extent) * centre[a] / room - centre[a];
        }
        for (std::size_t i = first; i < last; ++i) {
            // Every point of the group moves by the same amount, so the group keeps its shape; the
            // original and previous points move along with it.
            joins[i].localPoint += move;
            joins[i].originalPoint += move;
            joins[i].previousLocalPoint += move;
        }
        first = last;
    }
}

}  // namespace korvan
