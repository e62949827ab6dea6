// The context menu's edits of the model: connection groups, copies, new bodies, the halved box and
// the rods, through the real loader, writer and backups.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "base/TextEncoding.h"
#include "script/SceneWriter.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "tests/script/SceneFixture.h"
#include "ui/BodyCopies.h"
#include "ui/BodyEditing.h"
#include "ui/FaceResize.h"

namespace korvan::testing {
namespace {

// Compares by the length of the difference, so the check is the same for every direction of error;
// the message prints the vector that came out, so a failing case shows its actual value.
void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_NEAR(Length(a - b), 0, 1e-9) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

// A face of a box seen from +z: normal +z, first axis +x, second +y.
constexpr FaceFrame kTopFace{{0, 0, 0.5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

// Each test loads its scene into the fixture's document and edits it through the same commands
// object that the edit helpers take.
class Editing : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Backups are attached to the commands after the base set-up, so the undo test can bracket
        // an edit with BeginEdit and EndEdit and take it back in one step.
        backups.Attach(commands);
    }
    std::string SavedText() {
        SceneWriteOptions options;
        // The save folder is the test's own directory with a trailing slash.
        options.saveFolder = dir.string() + "/";
        // The bytes are turned from Shift JIS into UTF-8 so that names such as the Japanese
        // suffixes can be compared as ordinary strings.
        return ShiftJisToUtf8(SceneFileBytes(document, options));
    }
    // The scene saved, loaded back and saved again must say the same: what an edit left is what a
    // file keeps.
    void ExpectSavedSceneLoadsBackTheSame() {
        const std::string first = SavedText();
        // Loading replaces the document, so the second save writes what the first file rebuilt,
        // not what the edits left in memory.
        ASSERT_TRUE(Load(first, "saved.txt"));
        const std::string second = SavedText();
        // The first line that differs, not two whole files.
        std::istringstream a(first), b(second);
        std::string lineA, lineB;
        // Both texts are read in step; once one text has ended, its line counts as empty, so a
        // longer file shows its first extra line against an empty one.
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, lineA));
            const bool moreB = static_cast<bool>(std::getline(b, lineB));
            if (!moreA && !moreB) break;
            if (!moreA) lineA.clear();
            if (!moreB) lineB.clear();
            if (lineA == lineB) continue;
            // Only the first differing line is reported, numbered from 1, and the loop stops
            // there.
            ADD_FAILURE() << "line " << line << " saved as\n" << lineA << "\nand after loading as\n" << lineB;
            break;
        }
        // The joints are checked on the reloaded scene, so a pairing that the file loses fails
        // even when the text repeats itself.
        ExpectMirrorsPointBack(document.scene);
    }
    std::vector<Vec3> Points(const CObj& body) const {
        std::vector<Vec3> points;
        for (const _JOININFO& j : body.joins) points.push_back(j.localPoint);
        return points;
    }
};

// Box b is 4 × 0.5 × 0.5 and centred at x 3, so it spans x 1 to 5; the halving and copy tests
// below rely on these numbers.
constexpr const char* kTwoBoxes = R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Ground.RHO = -1
Set A = Application.AddObj( "BOX" , "a" )
A.SetPosition 0, 0, 0.5
Set B = Application.AddObj( "BOX" , "b" )
B.widthX = 4 : B.widthY = 0.5 : B.widthZ = 0.5
B.SetPosition 3, 0, 0.5
)";

TEST_F(Editing, NewConnectionGroupsLieOnTheFaceAtTheSpacingOfTheBodysRoundedSize) {
    ASSERT_TRUE(Load(kTwoBoxes));
    CObj& a = *Body("a");
    CObj& b = *Body("b");
    // The point lies on the top face of the unit box a, at z 0.5.
    const Vec3 p{0.1, 0.2, 0.5};
    struct Case {
        NewGroupShape shape;
        std::vector<Vec3> points;
        std::vector<int> kinds;
        int vertical;
    } cases[] = {
        {NewGroupShape::OnePoint, {p}, {101}, 0},
        {NewGroupShape::TwoPoints, {p + Vec3{0.1, 0, 0}, p - Vec3{0.1, 0, 0}}, {201, 202}, 0},
        {NewGroupShape::TwoPointsVertical, {p + Vec3{0, 0, 0.1}, p - Vec3{0, 0, 0.1}}, {201, 202}, 1},
        {NewGroupShape::FourPoints,
         {p + Vec3{0.1, 0, 0}, p - Vec3{0.1, 0, 0}, p + Vec3{0, 0.1, 0}, p - Vec3{0, 0.1, 0}},
         {401, 402, 403, 404},
         0},
    };
    // One GroupSpacings is shared by all four shapes on the unit box, and each expected point sits
    // 0.1 from p.
    GroupSpacings spacings;
    for (const Case& c : cases) {
        // The return value is the index of the group's first record; the group's records follow it
        // without a gap, so record k is at first + k.
        const int first = AddConnectionGroup(a, c.shape, p, kTopFace, spacings);
        for (std::size_t k = 0; k < c.points.size(); ++k) {
            const _JOININFO& j = a.joins[static_cast<std::size_t>(first) + k];
            SCOPED_TRACE(std::to_string(c.kinds[k]));
            ExpectNear(j.localPoint, c.points[k], "point");
            ExpectNear(j.originalPoint, c.points[k], "original point");
            // For every shape, including the vertical pair, axis A is the face normal and axis B
            // is the face's first axis.
            ExpectNear(j.axisA, kTopFace.normal, "axis A");
            ExpectNear(j.axisB, kTopFace.axis1, "axis B");
            EXPECT_EQ(j.kindCode, c.kinds[k]);
            EXPECT_EQ(j.vertical, c.vertical);
            // New records start unpaired.
            EXPECT_EQ(j.partner, nullptr);
        }
    }
    // The four shapes add 1 + 2 + 2 + 4 = 9 records.
    EXPECT_EQ(a.joins.size(), 9u);

    // A 4 m body rounds to 5 (half-spacing 0.5); the spacings once set stay for every body.
    GroupSpacings fresh;
    // With an empty point, the first of the four points lies half a spacing along the face's first
    // axis from the origin, at (0.5, 0, 0).
    AddConnectionGroup(b, NewGroupShape::FourPoints, {}, kTopFace, fresh);
    EXPECT_DOUBLE_EQ(fresh.fourFirst, 0.5);
    // One four-point call also fills the two-point spacing, because the spacings are set once and
    // then kept.
    EXPECT_DOUBLE_EQ(fresh.two, 0.5);
    ExpectNear(b.joins[0].localPoint, {0.5, 0, 0}, "first point at the half-spacing");
    // The records are cleared and the box rebuilt at width 3 with MakeModel, and a fresh
    // GroupSpacings is used so that the rounded size is taken again.
    b.joins.clear();
    GroupSpacings three;
    auto* box = dynamic_cast<CObjBox*>(&b);
    box->widthX = 3;
    box->MakeModel();
    AddConnectionGroup(b, NewGroupShape::TwoPoints, {}, kTopFace, three);
    // Rounded size 5 gives a spacing of 0.5 and rounded size 2 gives 0.2, a tenth in both cases.
    EXPECT_DOUBLE_EQ(three.two, 0.2) << "3 is not above 3: rounded size 2";
}

TEST_F(Editing, ConnectingLinksTheGroupsCrossedAndRefusesWhatDoesNotFit) {
    ASSERT_TRUE(Load(kTwoBoxes));
    CObj& a = *Body("a");
    CObj& b = *Body("b");
    GroupSpacings s;
    const int a2 = AddConnectionGroup(a, NewGroupShape::TwoPoints, {}, kTopFace, s);
    const int a4 = AddConnectionGroup(a, NewGroupShape::FourPoints, {}, kTopFace, s);
    const int b4 = AddConnectionGroup(b, NewGroupShape::FourPoints, {}, kTopFace, s);
    const int b2 = AddConnectionGroup(b, NewGroupShape::TwoPoints, {}, kTopFace, s);

    // Groups of different sizes are refused, and so are two groups on one body.
    EXPECT_FALSE(ConnectGroups(a, a2, b, b4)) << "two points with four";
    EXPECT_FALSE(ConnectGroups(a, a2, a, a4 + 1)) << "one body";
    // Record a4 + 2 is the third point, yet the whole four-point group is linked.
    ASSERT_TRUE(ConnectGroups(a, a4 + 2, b, b4));  // any point of a group names the group
    // Record k of a is linked to record crossed[k] of b: the first two points are swapped and the
    // last two are straight, so a4, a4+1, a4+2 and a4+3 meet b4+1, b4, b4+2 and b4+3.
    const int crossed[4] = {1, 0, 2, 3};
    for (int k = 0; k < 4; ++k) {
        const _JOININFO& j = a.joins[static_cast<std::size_t>(a4 + k)];
        EXPECT_EQ(j.partner, &b);
        EXPECT_EQ(j.partnerIndex, b4 + crossed[k]);
        EXPECT_GT(j.rampCount, 0) << "a soft start";
    }
    // A group that is already connected is refused instead of being linked a second time.
    EXPECT_FALSE(ConnectGroups(a, a4, b, b4)) << "connected groups are not linked again";
    ASSERT_TRUE(ConnectGroups(b, b2 + 1, a, a2));
    // Pairs are crossed too: b's first record meets a's second.
    EXPECT_EQ(b.joins[static_cast<std::size_t>(b2)].partnerIndex, a2 + 1);
    EXPECT_GT(a.joins[static_cast<std::size_t>(a2)].effStrength, 0) << "constants made";
    ExpectMirrorsPointBack(document.scene);
    // With nothing picked the state is 0; a picked connected group gives 1; a pending connect
    // forces 0; and the same pick after the group is broken gives 2.
    EXPECT_EQ(ConnectionMenuState(a, false), 0) << "nothing picked";
    a.pickedPart = 3, a.pickedJoint = a2;
    EXPECT_EQ(ConnectionMenuState(a, false), 1);
    EXPECT_EQ(ConnectionMenuState(a, true), 0) << "a connect is pending";
    a.BreakJoinGroup(a2);
    EXPECT_EQ(ConnectionMenuState(a, false), 2);
    // The file must also keep the broken group and the crossed links.
    ExpectSavedSceneLoadsBackTheSame();
}

// Group 2 of C (its records 2 and 3) goes: D's records that pointed at C's records 4 and 5 move to 2
// and 3, and E's records that pointed into the group are freed.
TEST_F(Editing, DeletingAGroupFreesWhatPointedIntoItAndMovesWhatPointedPastIt) {
    // C gets two records from each Join2_Horz: records 0–1 and 2–3 pair with E, and records 4–5
    // pair with D.
    ASSERT_TRUE(Load(R"(
Set C = Application.AddObj( "BOX" , "c" )
Set D = Application.AddObj( "BOX" , "d" )
Set E = Application.AddObj( "BOX" , "e" )
Application.Join2_Horz C, 0,0,0.5, 0.1,0,0, E, 0,0,-0.5, 0.1,0,0
Application.Join2_Horz C, 0,0,-0.5, 0.1,0,0, E, 0,0,0.5, 0.1,0,0
Application.Join2_Horz C, 0.5,0,0, 0,0.1,0, D, -0.5,0,0, 0,0.1,0
)"));
    CObj& c = *Body("c");
    CObj& d = *Body("d");
    CObj& e = *Body("e");
    ASSERT_EQ(c.joins.size(), 6u);
    // Record 3 names its group, records 2 and 3, in the same way that any point names a group when
    // connecting.
    DeleteConnectionGroup(document.scene, c, 3);
    ASSERT_EQ(c.joins.size(), 4u);
    // D's partner indices drop from 4 and 5 to 2 and 3.
    EXPECT_EQ(d.joins[0].partnerIndex, 2) << "moved down by the group's two records";
    EXPECT_EQ(d.joins[1].partnerIndex, 3);
    // E's first pair still points into C, while the records that met the deleted group are left
    // with no partner and index −1.
    EXPECT_NE(e.joins[0].partner, nullptr);
    EXPECT_EQ(e.joins[2].partner, nullptr);
    EXPECT_EQ(e.joins[3].partnerIndex, -1);
    ExpectMirrorsPointBack(document.scene);
    ExpectSavedSceneLoadsBackTheSame();
}

// The mirror copy of a body joined to the centre gets a reflected group on the centre; its joint to
// a body outside the copy is left off; a copied pair keeps its joint between the copies.
TEST_F(Editing, AMirrorCopyReflectsPosesAndConnectionsAboutTheCentre) {
    // The wheel has four records: 0–1 with the centre, 2 with the hub and 3 with the outside body;
    // it collides with the ground and with the hub.
    ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Ground.RHO = -1
Set Q = Application.AddObj( "BOX" , "centre" )
Q.SetPosition 1, 2, 0.5
Q.SetAngle 0, 0, 0.5235987755982988
Set W = Application.AddObj( "CYLINDER" , "wheel" )
W.widthR = 0.3 : W.widthW = 0.2
W.SetPosition 1.5, 3, 0.5
W.ColorR = 0.2 : W.ColorG = 0.4 : W.ColorB = 0.6
W.AddCrash Ground
Set H = Application.AddObj( "BOX" , "hub" )
H.SetPosition 1.5, 3.5, 0.5
Set O = Application.AddObj( "BOX" , "outside" )
O.SetPosition 5, 5, 0.5
Application.Join2_Horz Q, 0,0.5,0, 0.1,0,0, W, 0,-0.1,0, 0.1,0,0
Application.Join1 W, 0,0.1,0, H, 0,-0.5,0
Application.Join1 W, 0.3,0,0, O, -0.5,0,0
W.AddCrash H
)"));
    CObj& q = *Body("centre");
    CObj& w = *Body("wheel");
    CObj& h = *Body("hub");
    w.selected = h.selected = 1;
    const std::size_t centreRecords = q.joins.size();
    // The copies come back in the order of the bodies passed, with the centre's axis 1 chosen.
    const std::vector<CObj*> copies = CopyBodies(commands, {&w, &h}, 1, &q, 0, true);
    ASSERT_EQ(copies.size(), 2u);
    CObj& wc = *copies[0];
    CObj& hc = *copies[1];
    // The copy's display name is the original's with the suffix shown.
    EXPECT_EQ(wc.displayName, "wheelのコピー");
    EXPECT_EQ(w.selected + h.selected, 0) << "the engine clears the marks";

    // Reflected across the plane through the centre normal to its y axis.
    const Vec3 n = q.BodyAxis(0, 1);
    const Vec3 wp = w.GetPosition(), qp = q.GetPosition();
    ExpectNear(wc.GetPosition(), wp - n * (2 * Dot(n, wp - qp)), "reflected centre");
    const Mat3 rot = wc.Rot(0);
    // A plain reflection has determinant −1; the copy must still hold a proper rotation, and only
    // its x axis is required to match the reflected one.
    EXPECT_NEAR(Determinant(rot), 1, 1e-12) << "a proper rotation";
    ExpectNear(wc.BodyAxis(0, 0), w.BodyAxis(0, 0) - n * (2 * Dot(n, w.BodyAxis(0, 0))), "x axis reflected");
    EXPECT_EQ(wc.colorB, 0.6);
    // Colour and crash points are carried over unchanged.
    EXPECT_EQ(wc.crashPoints.size(), w.crashPoints.size());

    // The wheel's pair on the centre, reflected; the joint with the hub between the copies; the
    // joint to the outside body gone; the collision with the hub now with the hub's copy.
    ASSERT_EQ(q.joins.size(), centreRecords + 2);
    // The centre's point (0, 0.5, 0), offset 0.1 along x, is reflected in the centre's own y and
    // lands at y −0.5.
    ExpectNear(q.joins[centreRecords].localPoint, {0.1, -0.5, 0}, "reflected record on the centre");
    EXPECT_EQ(q.joins[centreRecords].partner, &wc);
    // The wheel's record at y −0.1 becomes +0.1 on the copy.
    ExpectNear(wc.joins[0].localPoint, {0.1, 0.1, 0}, "the copy's record, y turned round");
    EXPECT_EQ(wc.joins[2].partner, &hc);
    // The joint to the outside body is not copied, so record 3 is left without a partner.
    EXPECT_EQ(wc.joins[3].partner, nullptr);
    // The ground collision is kept because the ground is not copied; the hub collision is moved to
    // the hub's copy.
    ASSERT_EQ(wc.interactions.size(), 2u);
    EXPECT_EQ(wc.interactions[0].other, Body("ground"));
    EXPECT_EQ(wc.interactions[1].other, &hc);
    ExpectMirrorsPointBack(document.scene);
    ExpectSavedSceneLoadsBackTheSame();
}

TEST_F(Editing, NewBodiesAreNumberedPerKindRaisedAboveThePointAndCollideWithTheGround) {
    ASSERT_TRUE(Load(kTwoBoxes));
    NewBodyCounters counters;
    // Each kind has its own counter, so the second box is numbered 2 while the cylinder is
    // numbered 1.
    CObj* box = AddNewBody(commands, "BOX", {1, 1, 0}, counters);
    CObj* cylinder = AddNewBody(commands, "CYLINDER", {2, 2, 0}, counters);
    CObj* second = AddNewBody(commands, "BOX", {3, 3, 0}, counters);
    ASSERT_TRUE(box && cylinder && second);
    EXPECT_EQ(box->displayName, "新規直方体1");
    EXPECT_EQ(cylinder->displayName, "新規円柱1");
    EXPECT_EQ(second->displayName, "新規直方体2");
    // A ground is refused and nullptr comes back.
    EXPECT_EQ(AddNewBody(commands, "GROUND", {}, counters), nullptr);
    // The unit box asked for at z 0 is placed at z 2.
    ExpectNear(box->GetPosition(), {1, 1, 2}, "raised by twice its height");
    ASSERT_EQ(box->interactions.size(), 1u);
    EXPECT_EQ(box->interactions[0].other, Body("ground"));
    EXPECT_EQ(box->interactions[0].type, -1);
}

TEST_F(Editing, AnEditIsOneStepOfUndoAndRedoBringsBackAllOfIt) {
    ASSERT_TRUE(Load(kTwoBoxes));
    const int count = document.scene.Count();
    NewBodyCounters counters;
    // Only the edit between BeginEdit and EndEdit is one undo step.
    backups.BeginEdit();
    AddNewBody(commands, "BOX", {1, 1, 0}, counters);
    backups.EndEdit();
    ASSERT_TRUE(backups.Undo());
    EXPECT_EQ(document.scene.Count(), count);
    ASSERT_TRUE(backups.Redo());
    ASSERT_EQ(document.scene.Count(), count + 1);
    // The redone body is the last one, at index count.
    const CObj& box = *document.scene.Body(count);
    // Redo must bring back the whole body, raise included, and not only the act of adding it.
    EXPECT_EQ(box.GetPosition().z, 2) << "with the raise";
    EXPECT_EQ(box.interactions.size(), 1u) << "and the collision";
}

TEST_F(Editing, HalvingABoxLeavesTwoHalvesSideBySide) {
    ASSERT_TRUE(Load(kTwoBoxes));
    CObj& b = *Body("b");
    b.colorR = 0.25;
    // b spans x 1 to 5, so the halves are 2 m long and centred at x 2 and x 4.
    ASSERT_TRUE(HalveLongSide(commands, b));
    const auto& half = dynamic_cast<const CObjBox&>(b);
    EXPECT_EQ(half.widthX, 2);
    ExpectNear(b.GetPosition(), {2, 0, 0.5}, "the box keeps the first half");
    // The other half is named after b with the suffix shown.
    CObj* other = Body("b分割の片側");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<const CObjBox&>(*other).widthX, 2);
    ExpectNear(other->GetPosition(), {4, 0, 0.5}, "the copy fills the other half");
    EXPECT_EQ(other->colorR, 0.25);
    // Only a box can be halved, so HalveLongSide returns false for the ground.
    EXPECT_FALSE(HalveLongSide(commands, *Body("ground"))) << "a ground is not a box";
}

// A 0.2 x 0.2 x 1 box on its long axis z.
TEST_F(Editing, RodsAreTwoPartsJoinedWithAnActuationOnTheArrowKeys) {
    // The rod box is 0.2 × 0.2 × 1 and centred at z 2, so it spans z 1.5 to 2.5.
    struct Case {
        RodKind kind;
        const char* part;
        Vec3 partSize, partAt, boxSize, boxAt;
        std::size_t joins;
        int moveKind;
    } cases[] = {
        {RodKind::Telescopic,
         "r伸縮棒の内側",
         {0.1, 0.1, 1},
         {0, 0, 2},
         {0.2, 0.2, 1},
         {0, 0, 2},
         4,
         kMoveSlide},
        {RodKind::Rotating,
         "r回転棒の片側",
         {0.2, 0.2, 0.5},
         {0, 0, 2.25},
         {0.2, 0.2, 0.5},
         {0, 0, 1.75},
         4,
         kMoveRotate},
        {RodKind::Bending,
         "r折曲棒の片側",
         {0.2, 0.2, 0.5},
         {0, 0, 2.25},
         {0.2, 0.2, 0.5},
         {0, 0, 1.75},
         4,
         kMoveRotate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // The scene is reloaded for each case, so a rod from the case before does not carry over.
        ASSERT_TRUE(Load(R"(
Set R = Application.AddObj( "BOX" , "r" )
R.widthX = 0.2 : R.widthY = 0.2 : R.widthZ = 1
R.SetPosition 0, 0, 2
R.ColorR = 0.5 : R.ColorG = 0 : R.ColorB = 1
)"));
        CObj& r = *Body("r");
        // A telescopic rod keeps the box and adds a thinner inner part of the same length at the
        // same place; rotating and bending rods split the box into halves, with the box keeping z
        // 1.5–2 and the part taking z 2–2.5.
        ASSERT_TRUE(MakeRod(commands, r, c.kind));
        CObj* part = Body(c.part);
        ASSERT_NE(part, nullptr);
        const auto& p = dynamic_cast<const CObjBox&>(*part);
        const auto& box = dynamic_cast<const CObjBox&>(r);
        ExpectNear({p.widthX, p.widthY, p.widthZ}, c.partSize, "part size");
        ExpectNear(part->GetPosition(), c.partAt, "part place");
        ExpectNear({box.widthX, box.widthY, box.widthZ}, c.boxSize, "box size");
        ExpectNear(r.GetPosition(), c.boxAt, "box place");
        // Each channel moves 70 % of the way towards 1: red 0.5 becomes 0.85, green 0 becomes 0.7,
        // and blue 1 stays.
        ExpectNear({part->colorR, part->colorG, part->colorB}, {0.85, 0.7, 1}, "a lighter shade");
        EXPECT_EQ(r.joins.size(), c.joins);
        ASSERT_GE(r.moves.size(), 1u);
        // The first move on the box drives the new part.
        EXPECT_EQ(r.moves[0].other, part);
        EXPECT_EQ(r.moves[0].moveKind, c.moveKind);
        EXPECT_EQ(r.moves[0].keyPlus, 38);
        EXPECT_EQ(r.moves[0].keyMinus, 40);
        // Only the telescopic part carries a move of its own.
        EXPECT_EQ(part->moves.size(), c.kind == RodKind::Telescopic ? 1u : 0u) << "a slide drives both parts";
        ExpectSavedSceneLoadsBackTheSame();
    }
}

TEST_F(Editing, TheCopyCommandPutsACopyAboveTheBodyWithItsOwnConnections) {
    ASSERT_TRUE(Load(kTwoBoxes));
    CObj& b = *Body("b");
    GroupSpacings s;
    // b gets one single-point record before the copy, so that the copy shows it has its own.
    AddConnectionGroup(b, NewGroupShape::OnePoint, {0, 0, 0.25}, kTopFace, s);
    CObj* copy = CopyBesideItself(commands, b);
    ASSERT_NE(copy, nullptr);
    ExpectNear(copy->GetPosition(), b.GetPosition() + Vec3{0, 0, 8}, "twice its 4 m along x, upwards");
    EXPECT_EQ(copy->joins.size(), 1u);
    // Copying leaves the original unmarked.
    EXPECT_EQ(b.selected, 0);
    // ShowOnly leaves exactly one body visible, the copy; every other body, the original included,
    // is hidden.
    ShowOnly(document.scene, *copy);
    for (int i = 0; i < document.scene.Count(); ++i)
        EXPECT_EQ(document.scene.Body(i)->visible, document.scene.Body(i) == copy ? 1 : 0);
}

// A script name must be an identifier no other object of the scene has in any case; a display name
// may be anything; several bodies are numbered.
TEST_F(Editing, RenamingGivesNamesAFileCanHoldAndNumbersSeveralBodies) {
    // v is a view object, so its name is taken even though it is not a body.
    ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set A = Application.AddObj( "BOX" , "a" )
Set B = Application.AddObj( "BOX" , "b" )
Set V = Application.AddObj( "VIEW" , "v" )
)"));
    CObj& a = *Body("a");
    CObj& b = *Body("b");
    struct Case {
        const char* name;
        bool usable;
    } cases[] = {{"Wheel_2", true}, {"車輪", true}, {"ground", false}, {"v", false},   {"APPLICATION", false},
                 {"Dim", false},    {"2nd", false}, {"a b", false},    {"a.b", false}, {"x\"y", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty problem text must go with a rename that succeeds, so the check and the rename
        // cannot disagree.
        EXPECT_EQ(RenameProblem(document, {&a}, c.name).empty(), c.usable);
        // Usable names are applied in turn, so after the loop a holds the last usable one.
        EXPECT_EQ(RenameBodies(document, {&a}, "", c.name), c.usable);
    }
    EXPECT_EQ(a.varName, "車輪") << "the last usable name";
    EXPECT_EQ(a.displayName, "a") << "an empty display name stays as it was";
    EXPECT_TRUE(RenameBodies(document, {&a}, "", "A")) << "its own name in another case";

    // With two bodies, both the display name and the script name get numbers from 1 in list order.
    ASSERT_TRUE(RenameBodies(document, {&a, &b}, "wheel \"front\"", "Wheel"));
    EXPECT_EQ(a.displayName, "wheel \"front\"1");
    EXPECT_EQ(b.varName, "Wheel2");
    ExpectSavedSceneLoadsBackTheSame();
    // The quote in the display name must come back out of the file, so the lookup is made after
    // the round trip.
    EXPECT_NE(Body("wheel \"front\"2"), nullptr);
    EXPECT_NE(document.scene.FindByVarName("Wheel2"), nullptr);
}

// The middle of a face resizes a box or a cylinder; the dragged face follows the pointer in steps,
// the opposite face stays, and nothing gets thinner than 5 % of the largest size.
TEST_F(Editing, DraggingTheMiddleOfAFaceResizesTheBodyInSteps) {
    // Only the box J is joined, through one Join1 record to K; b is a 1 × 0.3 × 0.2 box placed
    // away from the others at y 5.
    ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set A = Application.AddObj( "BOX" , "a" )
Set J = Application.AddObj( "BOX" , "joined" )
Set K = Application.AddObj( "BOX" , "k" )
Application.Join1 J, 0,0,0.5, K, 0,0,-0.5
Set B = Application.AddObj( "BOX" , "b" )
B.widthX = 1 : B.widthY = 0.3 : B.widthZ = 0.2
B.SetPosition 0, 5, 0
Set C = Application.AddObj( "CYLINDER" , "c" )
)"));
    CObj& a = *Body("a");
    struct Place {
        Vec3 point;
        int face;
    } places[] = {{{0.5, 0, 0}, 2},   {{-0.5, 0.05, 0}, 1}, {{0, -0.5, 0.09}, 3}, {{0, 0, 0.5}, 6},
                  {{0.5, 0.2, 0}, 0}, {{0.5, 0.5, 0.5}, 0}, {{0, 0, 0}, 0}};
    for (const Place& p : places)
        EXPECT_EQ(ResizableFaceAt(a, p.point), p.face) << p.point.x << p.point.y << p.point.z;
    EXPECT_EQ(ResizableFaceAt(*Body("joined"), {0.5, 0, 0}), 0) << "a joined body keeps its size";
    EXPECT_EQ(ResizableFaceAt(*Body("ground"), {0, 0, 0}), 0);

    // 1 x 0.3 x 0.2: steps of 0.1 x 0.2 (the middle size 0.3 rounds to 0.2).
    CObj& b = *Body("b");
    // The +x face is dragged to local x 0.735 while the −x face stays at −0.5, which gives a
    // length of 1.235; in steps of 0.02 that rounds to 1.24, and the centre shifts by half the
    // growth, 0.12.
    std::optional<SizeChange> change = ResizeByDrag(b, 2, {0.735, 0, 0});
    ASSERT_TRUE(change.has_value());
    EXPECT_NEAR(change->size.x, 1.24, 1e-12);
    EXPECT_NEAR(change->shift.x, 0.12, 1e-12);
    ApplySize(b, *change);
    ExpectNear(b.GetPosition(), {0.12, 5, 0}, "the opposite face stays");
    // After the change the +x face is at local 0.62, so dragging to it gives no new step and no
    // change.
    EXPECT_FALSE(ResizeByDrag(b, 2, {0.62, 0, 0}).has_value()) << "the same step";
    // A drag past the opposite face would give a negative length; the size is held at 5 % of 1.24.
    change = ResizeByDrag(b, 2, {-5, 0, 0});
    ASSERT_TRUE(change.has_value());
    EXPECT_NEAR(change->size.x, 0.062, 1e-12) << "5 % of the largest, 1.24";
    change = ResizeByDrag(b, 5, {0, 0, -0.31});
    ASSERT_TRUE(change.has_value());
    EXPECT_NEAR(change->size.z, 0.4, 1e-12) << "the -z face";
    // The shift is half the growth and negative, which keeps the +z face at 0.1.
    EXPECT_NEAR(change->shift.z, -0.1, 1e-12);

    // A cylinder's side changes its radius; the pointer's ray on a plane facing the viewer.
    CObj& c = *Body("c");
    // The plane goes through the grabbed point with its normal towards the viewer, here +y.
    const FaceDrag drag = StartFaceDrag(c, 2, c.ToWorldPoint(0, {0.6, 0, 0}), {0, 1, 0});
    ExpectNear(drag.planeNormal, {0, 1, 0}, "facing the viewer");
    // The ray meets the plane at x 0.9, so the new diameter runs from the far side at −0.6 and is
    // 1.5, which gives radius 0.75.
    change = ResizeByDrag(c, drag, Ray{{0.9, -10, 0}, {0, 1, 0}});
    ASSERT_TRUE(change.has_value());
    ApplySize(c, *change);
    const auto& cylinder = dynamic_cast<const CObjCylinder&>(c);
    EXPECT_NEAR(cylinder.widthR, 0.75, 1e-12) << "from the far side at -0.6 to 0.9, in steps of 0.05";
    // The cylinder's length is not touched.
    EXPECT_NEAR(cylinder.widthW, 0.3, 1e-12);
    ExpectSavedSceneLoadsBackTheSame();
}

// The connection dialog's position page reads a group's placement and lays it out again; its force
// pages set a value on both sides of the joint.
TEST_F(Editing, AGroupIsPlacedByCentreAngleAndLengthsAndItsValuesReachBothSides) {
    ASSERT_TRUE(Load(kTwoBoxes));
    CObj& a = *Body("a");
    CObj& b = *Body("b");
    GroupSpacings s;
    const Vec3 c{0.1, 0.2, 0.5};
    const int four = AddConnectionGroup(a, NewGroupShape::FourPoints, c, kTopFace, s);
    // Record four + 3 names the whole group, as any point does.
    GroupPlacement p = PlacementOf(a, four + 3);
    ExpectNear(p.centre, c, "centre");
    EXPECT_NEAR(p.angle, 0, 1e-9);
    EXPECT_NEAR(p.length1, 0.1, 1e-12);
    EXPECT_NEAR(p.length2, 0.1, 1e-12);

    // Angle is in degrees: 90 turns point 1 from +x to +y, and points 3 and 4 turn from ±y to ∓x
    // at length2.
    p.angle = 90, p.length1 = 0.3, p.length2 = 0.2;
    PlaceGroup(a, four, p, s);
    ExpectNear(a.joins[static_cast<std::size_t>(four)].localPoint, c + Vec3{0, 0.3, 0},
               "point 1 turned to +y");
    ExpectNear(a.joins[static_cast<std::size_t>(four) + 2].localPoint, c - Vec3{0.2, 0, 0},
               "point 3 a quarter on");
    ExpectNear(a.joins[static_cast<std::size_t>(four) + 3].originalPoint, c + Vec3{0.2, 0, 0}, "point 4");
    // Placing a group also stores its lengths as the spacings for later four-point groups.
    EXPECT_EQ(s.fourFirst, 0.3);
    EXPECT_EQ(s.fourSecond, 0.2);
    const GroupPlacement again = PlacementOf(a, four);
    EXPECT_NEAR(again.angle, 90, 1e-9);
    EXPECT_NEAR(again.length1, 0.3, 1e-12);

    const int vertical = AddConnectionGroup(a, NewGroupShape::TwoPointsVertical, c, kTopFace, s);
    p = PlacementOf(a, vertical);
    p.length1 = 0.05;
    PlaceGroup(a, vertical, p, s);
    // A vertical pair is laid out along the face normal, so length1 moves point 1 in z.
    ExpectNear(a.joins[static_cast<std::size_t>(vertical)].localPoint, c + Vec3{0, 0, 0.05},
               "a vertical pair");

    const int pair = AddConnectionGroup(b, NewGroupShape::TwoPoints, {}, kTopFace, s);
    const int other = AddConnectionGroup(a, NewGroupShape::TwoPoints, {}, kTopFace, s);
    ASSERT_TRUE(ConnectGroups(a, other, b, pair));
    for (CObj* body : {&a, &b})
        for (_JOININFO& r : body->joins) r.rampCount = 0;  // started in full
    // A strength of −3 gives an effective strength of 3 times the base; break 5000 and rotational
    // resistance 2 are set through b's records.
    SetGroupValue(b, pair + 1, JoinValue::Strength, -3);
    SetGroupValue(b, pair, JoinValue::Break, 5000);
    SetGroupRotResistance(b, pair, 2);
    for (const _JOININFO* r :
         {&a.joins[static_cast<std::size_t>(other) + 1], &b.joins[static_cast<std::size_t>(pair)]}) {
        EXPECT_EQ(r->strengthSetting, -3);
        EXPECT_DOUBLE_EQ(r->effStrength, 3 * r->baseStrength * document.scene.settings.AccuracyFactor());
        EXPECT_DOUBLE_EQ(r->effBreak, 5000 * document.scene.settings.AccuracyFactor());
        EXPECT_EQ(r->rotResistance, 2);
    }
    ExpectSavedSceneLoadsBackTheSame();
}

// Many edits in a row, chosen by a fixed seed: after each one every joint's two records still point
// at each other, and the scene saved at the end loads back the same.
TEST_F(Editing, RandomEditsKeepEveryJointPairedAndTheSceneSavable) {
    // Each seed reloads the scene, and mt19937 with a fixed seed repeats the same run each time.
    for (unsigned seed : {1u, 2u, 3u, 537u}) {  // 537 crossed a mirrored group on the centre
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(Load(kTwoBoxes));
        std::mt19937 random(seed);
        // pick(n) returns a value from 0 to n − 1 and needs n > 0, which the guards below keep.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        GroupSpacings spacings;
        NewBodyCounters counters;
        const NewGroupShape shapes[] = {NewGroupShape::OnePoint, NewGroupShape::TwoPoints,
                                        NewGroupShape::TwoPointsVertical, NewGroupShape::FourPoints};
        // There are up to 120 edits per seed.
        for (int step = 0; step < 120; ++step) {
            CScene& scene = document.scene;
            if (scene.Count() == 0) break;
            CObj& body = *scene.Body(pick(scene.Count()));
            CObj& other = *scene.Body(pick(scene.Count()));
            const int records = static_cast<int>(body.joins.size());
            // Adding a group has two of the ten outcomes, so groups build up faster than they are
            // deleted or broken.
            switch (pick(10)) {
                case 0:
                case 1:
                    AddConnectionGroup(body, shapes[pick(4)], {0, 0, 0.5}, kTopFace, spacings);
                    break;
                case 2:
                    if (records > 0 && !other.joins.empty())
                        ConnectGroups(body, pick(records), other, pick(static_cast<int>(other.joins.size())));
                    break;
                case 3:
                    if (records > 0) DeleteConnectionGroup(scene, body, pick(records));
                    break;
                case 4:
                    if (records > 0) body.BreakJoinGroup(pick(records));
                    break;
                case 5:
                    body.selected = 1, other.selected = 1;
                    // body and other may be the same body; the axis argument ranges from −1 to 2.
                    CopyBodies(commands, {&body}, pick(4) - 1, &other, 0, true);
                    break;
                case 6:
                    HalveLongSide(commands, body);
                    break;
                case 7:
                    MakeRod(commands, body, static_cast<RodKind>(pick(3)));
                    break;
                case 8:
                    // At least two bodies are always kept; body must not be used after it is
                    // deleted, and the next step picks again.
                    if (scene.Count() > 2) commands.DeleteBody(&body);
                    break;
                case 9:
                    AddNewBody(commands, "BOX", {0, 0, 0}, counters);
                    break;
            }
            ExpectMirrorsPointBack(document.scene);
            // Stopping at the first failure keeps one lost pairing from repeating in every later
            // step, and it also skips the seeds still to come.
            if (::testing::Test::HasFailure()) return;
        }
        // The save round trip is made once per seed, after all of its edits.
        ExpectSavedSceneLoadsBackTheSame();
    }
}

}  // namespace
}  // namespace korvan::testing
