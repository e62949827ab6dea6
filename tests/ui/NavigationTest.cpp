// What mouse drags, right clicks and the wheel do to a view's camera.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/script/SceneFixture.h"
#include "ui/CameraNavigation.h"
#include "ui/MouseNavigator.h"

namespace korvan::testing {
namespace {

constexpr int kWidth = 600;  // client width in pixels

double Distance(const CWndView& v) {
    const Viewpoint c = v.GetViewpoint();
    return Length(c.eye - c.target);
}

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(Length(a - b), 0, 1e-9) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

// A view ten metres south of the origin, looking north.
CWndView SouthView() {
    CWndView v("V", "v");
    v.SetViewpoint({{0, -10, 0}, {0, 0, 0}, {0, 0, 1}});
    return v;
}

// Drags 30 pixels right with the buttons pressed in order and the modifiers held, as the window
// reports it.
CWndView Dragged(std::initializer_list<int> buttons, int modifiers, MouseAssignment assignment = {}) {
    CWndView v = SouthView();
    MouseNavigator mouse;
    for (int b : buttons) mouse.Press(b, {100, 100});
    mouse.Move({130, 100}, modifiers, assignment, &v, kWidth);
    return v;
}

TEST(MouseNavigation, EachOperationActsWhileExactlyItsButtonsAndKeysAreHeld) {
    const Viewpoint before = SouthView().GetViewpoint();
    struct Case {
        const char* what;
        std::initializer_list<int> buttons;
        int modifiers;
        MouseAssignment assignment;
        bool turns, pans;
        double distance;
    };
    const Case cases[] = {
        {"middle turns", {kMouseMiddle}, 0, {}, true, false, 10},
        // k = 1 + 10 * 30 / 600 = 1.5 scales eye space: the target comes 1.5 times nearer
        {"right zooms", {kMouseRight}, 0, {}, false, false, 10 / 1.5},
        // a drag across the width pans 5 eye-space units of 10 m: 30 px are 2.5 m
        {"middle, then right too, pans", {kMouseMiddle, kMouseRight}, 0, {}, false, true, 10},
        {"left alone does nothing by default", {kMouseLeft}, 0, {}, false, false, 10},
        {"shift with the middle is another set", {kMouseMiddle}, kMouseShift, {}, false, false, 10},
        {"shift+left bound to turning", {kMouseLeft}, kMouseShift, {9, 6, 4}, true, false, 10},
        {"ctrl+middle bound to zooming", {kMouseMiddle}, kMouseCtrl, {2, 6, 18}, false, false, 10 / 1.5},
        {"an unbound operation never acts", {kMouseMiddle}, 0, {0, 0, 0}, false, false, 10},
    };
    for (const Case& c : cases) {
        const CWndView v = Dragged(c.buttons, c.modifiers, c.assignment);
        const Viewpoint after = v.GetViewpoint();
        EXPECT_NEAR(Distance(v), c.distance, 1e-9) << c.what;
        const Vec3 look = Normalized(after.target - after.eye),
                   lookBefore = Normalized(before.target - before.eye);
        EXPECT_EQ(Length(look - lookBefore) > 1e-6, c.turns) << c.what;
        const Vec3 shift = after.target - before.target;
        if (c.pans) {
            ExpectNear(shift, {-2.5, 0, 0}, c.what);  // the scene follows the mouse to the right
        } else {
            ExpectNear(shift, {0, 0, 0}, c.what);
        }
    }
}

// Turning orbits the target, and the near side of the scene follows the mouse.
TEST(MouseNavigation, TurningOrbitsTheTargetWithTheNearSideFollowingTheMouse) {
    struct Case {
        int dx, dy;
    };
    for (const Case c : {Case{40, 0}, Case{0, 40}, Case{-25, 15}}) {
        CWndView v = SouthView();
        MouseNavigator mouse;
        mouse.Press(kMouseMiddle, {200, 200});
        mouse.Move({200 + c.dx, 200 + c.dy}, 0, {}, &v, kWidth);
        // A point half way between eye and target, in eye space (x right, y up on the screen).
        const Vec3 near = TransformPoint(v.modelView, {0, -5, 0});
        EXPECT_EQ(near.x > 1e-9, c.dx > 0) << c.dx << " " << c.dy;
        EXPECT_EQ(near.y<-1e-9, c.dy> 0) << c.dx << " " << c.dy;  // the mouse goes down
        ExpectNear(TransformPoint(v.modelView, {0, 0, 0}), {0, 0, 0}, "target stays at the centre");
        EXPECT_NEAR(Distance(v), 10, 1e-9);
    }
}

// The drag's reference point moves only when an operation acted, so each step turns by the pixels
// moved since the last one.
TEST(MouseNavigation, ADragInStepsTurnsAsFarAsOneLongMove) {
    CWndView stepped = SouthView(), once = SouthView();
    MouseNavigator a, b;
    a.Press(kMouseMiddle, {0, 0});
    for (int x = 1; x <= 50; ++x) a.Move({x, 0}, 0, {}, &stepped, kWidth);
    b.Press(kMouseMiddle, {0, 0});
    b.Move({50, 0}, 0, {}, &once, kWidth);
    ExpectNear(stepped.GetViewpoint().eye, once.GetViewpoint().eye, "eye");
}

TEST(MouseNavigation, ZoomingNeverScalesTheSceneToNothingOrInsideOut) {
    for (int dx : {-kWidth / 10, -kWidth, -10 * kWidth}) {
        CWndView v = SouthView();
        ScaleView(v, dx, 0, kWidth);  // k = 1 + 10 dx / W would be 0 or below: 0.1
        EXPECT_NEAR(Distance(v), 100, 1e-9) << dx;
        ExpectNear(Normalized(v.GetViewpoint().target - v.GetViewpoint().eye), {0, 1, 0},
                   "still looks north");
    }
}

TEST(MouseNavigation, ARightClickIsAPressAndReleaseWithinThreePixels) {
    struct Case {
        int dx, dy;
        bool click;
    };
    const Case cases[] = {{0, 0, true},  {3, 0, true},  {2, 2, true},  {0, -3, true},
                          {4, 0, false}, {3, 1, false}, {-2, 3, false}};
    for (const Case& c : cases) {
        MouseNavigator mouse;
        mouse.Press(kMouseRight, {50, 50});
        EXPECT_EQ(mouse.Release(kMouseRight, {50 + c.dx, 50 + c.dy}), c.click) << c.dx << " " << c.dy;
        EXPECT_EQ(mouse.HeldButtons(), 0);
    }
    MouseNavigator mouse;
    EXPECT_FALSE(mouse.Release(kMouseRight, {0, 0})) << "a release whose press went elsewhere";
    EXPECT_TRUE(mouse.Press(kMouseMiddle, {0, 0}));
    EXPECT_FALSE(mouse.Press(kMouseRight, {0, 0})) << "the right press joins the middle's drag";
    EXPECT_FALSE(mouse.Release(kMouseMiddle, {0, 0}));
    EXPECT_TRUE(mouse.Release(kMouseRight, {1, 1}));
}

// A button let go while a dialog had the mouse must not stay held in the window: the next drag
// would match no operation.
TEST(MouseNavigation, AButtonReleasedElsewhereIsForgotten) {
    CWndView v = SouthView();
    MouseNavigator mouse;
    mouse.Press(kMouseLeft, {0, 0});  // ... and the left button goes up over a message box
    mouse.KeepOnly(0);
    EXPECT_TRUE(mouse.Press(kMouseRight, {0, 0})) << "a new drag";
    mouse.KeepOnly(kMouseRight);
    mouse.Move({30, 0}, 0, {}, &v, kWidth);
    EXPECT_NEAR(Distance(v), 10 / 1.5, 1e-9);
}

class WheelAndReset : public SceneFixture {};

// One notch forward brings the eye to 1.2^-1.2 of its distance and one back undoes it; the target
// stays. A view riding on a body keeps the new distance in its mount.
TEST_F(WheelAndReset, TheWheelMovesTheEyeAlongItsLineOfSightAndTheMountKeepsIt) {
    ASSERT_TRUE(Load(R"(
Set V = Application.AddObj( "VIEW" , "v" )
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set Car = Application.AddObj( "BOX" , "car" )
Car.SetPosition 5, 0, 0
Car.AddView V, 0, -1, 0, 0, 0, 0, 0, 0, 1
V.SetViewpoint 5, -10, 0, 5, 0, 0
)"));
    CWndView& v = *document.views.back();
    const CObj* car = Body("car");
    ASSERT_EQ(car->mountedViews.size(), 1u);
    const Viewpoint before = v.GetViewpoint();
    WheelZoomView(document, v, 120);
    EXPECT_NEAR(Distance(v), 10 * std::pow(1.2, -1.2), 1e-9);
    ExpectNear(v.GetViewpoint().target, before.target, "target");
    EXPECT_NEAR(car->viewpoints[0].values[1], -10 * std::pow(1.2, -1.2), 1e-9) << "the mount's eye";
    WheelZoomView(document, v, -120);
    ExpectNear(v.GetViewpoint().eye, before.eye, "eye after a notch back");

    ResetViewpoint(document, v);
    ExpectNear(v.GetViewpoint().eye, {1, 1, 1}, "reset eye");
    ExpectNear(v.GetViewpoint().target, {0, 0, 0}, "reset target");
}

}  // namespace
}  // namespace korvan::testing
