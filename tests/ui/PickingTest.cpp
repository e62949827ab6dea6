// Which body the pointer's ray meets, and pulling a body with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/ObjGround.h"
#include "tests/script/SceneFixture.h"
#include "tests/support/TestBmp.h"
#include "ui/BodyPicking.h"
#include "ui/CameraNavigation.h"
#include "ui/MouseGrab.h"

namespace korvan::testing {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_NEAR(Length(a - b), 0, 1e-9) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

// A ground, a 1 m box A at the origin (standing on the ground, turned 30 degrees about z (pi / 6)), a box
// B of 0.5 m two metres behind it along +y, and a cylinder C at x = 3.
constexpr const char* kScene = R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Ground.RHO = -1
Ground.SetPosition 0, 0, 0
Set A = Application.AddObj( "BOX" , "a" )
A.SetPosition 0, 0, 0.5
A.SetAngle 0, 0, 0.52359877559829887
Set B = Application.AddObj( "BOX" , "b" )
B.widthX = 0.5 : B.widthY = 0.5 : B.widthZ = 0.5
B.SetPosition 0, 2, 0.5
Set C = Application.AddObj( "CYLINDER" , "c" )
C.SetPosition 3, 0, 0.5
)";

class Picking : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(Load(kScene));
    }
    int IndexOf(const char* name) const { return document.scene.IndexOf(Body(name)); }
    BodyHit Pick(const Vec3& origin, const Vec3& direction, bool solid = true, bool skin = false) const {
        return PickBody(document.scene, {origin, direction}, solid, skin);
    }
};

TEST_F(Picking, TheNearestVisibleBodyAlongTheRayIsHitOnItsFace) {
    // Level rays from the south at the height of the boxes' middles.
    BodyHit hit = Pick({0, -10, 0.5}, {0, 2, 0});
    ASSERT_EQ(hit.body, IndexOf("a"));
    // The turned box's south face, now facing south-east: the ray meets it where x = 0 crosses it.
    const double y = -0.5 / std::cos(std::numbers::pi / 6);
    ExpectNear(hit.point, {0, y, 0.5}, "point on the turned face");
    EXPECT_NEAR(hit.distance, 10 + y, 1e-9);
    ExpectNear(hit.normal, {0.5, -std::sqrt(3) / 2, 0}, "outward normal");

    Body("a")->visible = 0;
    EXPECT_EQ(Pick({0, -10, 0.5}, {0, 1, 0}).body, IndexOf("b")) << "a hidden body lets the ray through";
    EXPECT_EQ(Pick({3, -10, 0.5}, {0, 1, 0}).body, IndexOf("c"));
    // From above, a box standing on the ground shadows it; beside it the ground is hit.
    EXPECT_EQ(Pick({0, 2, 10}, {0, 0, -1}).body, IndexOf("b"));
    hit = Pick({5, 5, 10}, {0.1, 0, -1});
    ASSERT_EQ(hit.body, IndexOf("ground"));
    ExpectNear(hit.point, {6, 5, 0}, "ground point");
    ExpectNear(hit.normal, {0, 0, 1}, "ground normal");
    // Rays that miss, and rays from inside a body, which meet its far face.
    EXPECT_EQ(Pick({0, -10, 3}, {0, 1, 0}).body, -1);
    EXPECT_EQ(Pick({0, -10, 0.5}, {0, -1, 0}).body, -1) << "behind the ray's origin";
    EXPECT_EQ(Pick({0, 2, 0.5}, {0, 1, 0}).body, IndexOf("b"));
}

TEST_F(Picking, NothingIsPickedWhenNoShapeIsDrawn) {
    EXPECT_EQ(Pick({0, -10, 0.5}, {0, 1, 0}, false, false).body, -1);
    EXPECT_EQ(Pick({0, -10, 0.5}, {0, 1, 0}, false, true).body, IndexOf("a")) << "skins drawn, none there";
}

// A relief ground is walked cell by cell along the ray: the walk finds what testing every face
// finds, for rays from every side, steep and shallow, starting outside the grid and above it.
TEST_F(Picking, TheWalkOverAReliefFindsTheNearestOfAllItsFaces) {
    std::vector<std::vector<test::Rgb>> rows(9, std::vector<test::Rgb>(12));
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            rows[j][i] = {static_cast<std::uint8_t>((i * 53 + j * 97) % 256), 0, 0};
    const std::vector<std::uint8_t> bmp = test::MakeBmp(rows);
    Write("relief.bmp", std::string(bmp.begin(), bmp.end()));
    ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Ground.widthX = 24 : Ground.widthY = 18 : Ground.widthZ = 3
Ground.SetHeightBmp "relief.bmp"
Ground.RHO = -1
Ground.SetPosition 1, -2, 0
Ground.SetAngle 0, 0, 0.3
)",
                     "relief.txt"));
    const auto& ground = dynamic_cast<const CObjGround&>(*Body("ground"));
    ASSERT_GT(ground.gridColumns * ground.gridRows, 50);
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
        const double a = k * 0.37, b = std::fmod(k * 0.61, 1.4) - 0.2;  // azimuth, and a slope up to steep
        const Vec3 origin{std::cos(a) * (k % 3 == 0 ? 5 : 30), std::sin(a) * 20, 4.0 + k % 5};
        const Vec3 direction{-std::cos(a + 0.1 * (k % 7)), -std::sin(a + 0.1 * (k % 7)), -b};
        const Ray ray{origin, direction};
        Vec3 walkPoint, walkNormal;
        const double walk = RayHitsBody(ground, ray, walkPoint, walkNormal);
        // Every face, by brute force in body coordinates.
        const Vec3 o = ground.ToBodyPoint(0, origin), d = ground.ToBodyVector(0, direction);
        double best = -1;
        for (int f = 0; f < ground.FaceCount(); ++f) {
            Vec3 v[3];
            ground.FaceVertices(f, v);
            const Vec3 n = ground.FaceNormalOf(f);
            const double t = Dot(n, v[0] - o) / Dot(n, d);
            if (!(t >= 0)) continue;
            const Vec3 p = o + d * t;
            bool left = false, right = false;
            for (int e = 0; e < 3; ++e) {
                const double side = Dot(Cross(v[(e + 1) % 3] - v[e], p - v[e]), n);
                left |= side > 0, right |= side < 0;
            }
            if (!(left && right) && (best < 0 || t < best)) best = t;
        }
        ASSERT_EQ(walk >= 0, best >= 0) << k;
        if (best < 0) continue;
        ++hits;
        EXPECT_NEAR(walk, best * Length(direction), 1e-9) << k;
    }
    EXPECT_GT(hits, 100);
}

// A view at the given elevation above the horizon looking at the origin from the south.
CWndView ViewFrom(double degrees) {
    CWndView v("V", "v");
    const double a = degrees * std::numbers::pi / 180;
    v.SetViewpoint({{0, -10 * std::cos(a), 10 * std::sin(a)}, {0, 0, 0}, {0, 0, 1}});
    return v;
}

// Low views lift, high views pull over the ground, and in between the grabbed face decides.
TEST_F(Picking, TheViewsElevationAndTheGrabbedFaceChooseLiftingOrPulling) {
    struct Case {
        double elevation;
        Vec3 faceNormal;
        GrabMode mode;
    };
    const Case cases[] = {
        {10, {0, -1, 0}, kGrabLift}, {10, {0, 0, 1}, kGrabLift}, {70, {0, -1, 0}, kGrabPull},
        {70, {0, 0, 1}, kGrabPull},  {40, {0, 0, 1}, kGrabLift}, {40, {0, -1, 0}, kGrabPull},
    };
    CObj& a = *Body("a");
    for (const Case& c : cases) {
        const CWndView view = ViewFrom(c.elevation);
        EXPECT_NEAR(ViewElevationDegrees(view), c.elevation, 1e-9);
        MouseGrab grab = StartGrab(a, {0.1, -0.5, 0.6}, c.faceNormal, view);
        EXPECT_EQ(grab.mode, c.mode) << c.elevation;
        EXPECT_EQ(a.grabActive, 1);
        ExpectNear(a.ToWorldPoint(0, a.grabLocalPoint), {0.1, -0.5, 0.6}, "grabbed point");
        ExpectNear(a.grabTarget, {0.1, -0.5, 0.6}, "target starts at the point");
        EndGrab(a, grab);
        EXPECT_EQ(a.grabActive, 0);
        EXPECT_EQ(grab.mode, kGrabNone);
    }
}

// Lifting moves the target in the upright plane through the grabbed point, pulling in the level
// one; a ray along the plane leaves the target where it was.
TEST_F(Picking, TheTargetFollowsThePointersRayInTheGrabPlane) {
    CObj& a = *Body("a");
    MouseGrab lift = StartGrab(a, {0, -0.5, 0.5}, {0, -1, 0}, ViewFrom(10));
    ASSERT_TRUE(MoveGrab(a, lift, {{0.3, -20, 2}, {0, 1, 0.05}}));
    EXPECT_NEAR(a.grabTarget.y, -0.5, 1e-9);
    EXPECT_NEAR(a.grabTarget.z, 2 + 19.5 * 0.05, 1e-9);
    MouseGrab pull = StartGrab(a, {0, -0.5, 0.5}, {0, 0, 1}, ViewFrom(70));
    ASSERT_TRUE(MoveGrab(a, pull, {{1, 1, 10}, {0, 0, -1}}));
    ExpectNear(a.grabTarget, {1, 1, 0.5}, "pulled over the level plane");
    EXPECT_FALSE(MoveGrab(a, pull, {{0, 0, 3}, {1, 0, 0}}));
    ExpectNear(a.grabTarget, {1, 1, 0.5}, "unchanged by a level ray");
}

// Over a body the wheel zooms about the point under the pointer: that point keeps its place in
// the picture. A double click makes it the centre of rotation.
TEST_F(Picking, TheWheelOverABodyKeepsThePointUnderThePointer) {
    CWndView view = ViewFrom(30);
    const Vec3 p{0.4, -0.5, 0.8};
    const Vec3 before = TransformPoint(view.modelView, p);
    WheelZoomViewAbout(document, view, 240, p);
    ExpectNear(TransformPoint(view.modelView, p), before, "eye-space place of the point");
    EXPECT_NEAR(Length(view.GetViewpoint().eye - view.GetViewpoint().target), 10 * std::pow(1.2, -2.4), 1e-9);

    const Vec3 look = view.GetViewpoint().target - view.GetViewpoint().eye;
    SetRotationCentre(document, view, p);
    ExpectNear(view.GetViewpoint().target, p, "new centre");
    ExpectNear(view.GetViewpoint().target - view.GetViewpoint().eye, look, "same line of sight and distance");
}

// A triple click faces the body squarely: orthographic, the eye on the body axis nearest to the
// old line of sight on the old side, at the old distance from the centre, up along a body axis.
TEST_F(Picking, LookingProperlyFacesTheBodysNearestSide) {
    CWndView view = ViewFrom(25);
    view.projection = 1;
    const CObj& a = *Body("a");  // turned 30 degrees about z
    const Vec3 centre = a.Position(0);
    const double distance = Length(view.GetViewpoint().eye - centre);
    LookSquarelyAt(document, view, a);
    EXPECT_EQ(view.projection, 0);
    const Viewpoint c = view.GetViewpoint();
    ExpectNear(c.target, centre, "target");
    ExpectNear(c.eye - centre, a.ToWorldVector(0, {0, -distance, 0}), "eye on the body's -y axis");
    ExpectNear(c.up, {0, 0, 1}, "up along the body's z axis");
}

}  // namespace
}  // namespace korvan::testing
