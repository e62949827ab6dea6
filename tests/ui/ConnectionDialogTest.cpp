// The connection dialog on real widgets (under xvfb-run): it opens on a body's group, its position
// page lays the group out again, and its force and breaking pages set the joint's values on both
// bodies, each apply one edit.
#include "ui/ConnectionDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/DialogFixture.h"
#include "ui/BodyEditing.h"

namespace korvan::testing {
namespace {

// In this scene, Join1 and Join2_Horz each make one group on a and b. a.joins[0] comes from Join1
// and a.joins[1] from Join2. spacings receives the group spacing that the position page writes
// back.
class ConnectionDialogTest : public DialogFixture<ConnectionDialog> {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Open(R"(
Set A = Application.AddObj( "BOX" , "a" )
Set B = Application.AddObj( "BOX" , "b" )
B.SetPosition 0, 0, 1
Application.Join1 A, 0.5,0,0, B, 0.5,0,0
Application.Join2_Horz A, 0,0,0.5, 0.1,0,0, B, 0,0,-0.5, 0.1,0,0
)",
             spacings);
    }
    // Type only sets the text, without editingFinished, so the values are read when apply is
    // clicked.
    static void Type(QLineEdit* field, const char* text) { field->setText(QString::fromUtf8(text)); }

    GroupSpacings spacings;
};

TEST_F(ConnectionDialogTest, ThePositionPageLaysTheGroupOutAgain) {
    CObj& a = *Body("a");
    // Record 2 of a lies in the second group (index 1), the two-point join whose centre z is 0.5.
    dialog->ShowOn(&a, 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_EQ(dialog->groupBox->count(), 2);
    EXPECT_EQ(dialog->groupBox->currentIndex(), 1) << "the group holding record 2";
    EXPECT_EQ(dialog->groupBox->currentText(), QString::fromUtf8("接続 2 : 2点 (b)"));
    EXPECT_EQ(dialog->centreFields[2]->text(), "0.500000");
    EXPECT_EQ(dialog->length1Field->text(), "0.100000");
    EXPECT_FALSE(dialog->length2Field->isEnabled()) << "two points have one length";
    Type(dialog->angleField, "90");
    Type(dialog->length1Field, "0.25");
    dialog->applyButton->click();
    EXPECT_EQ(edits, 1);
    // The centre is (0, 0, 0.5) and the point was 0.1 along x. Turned 90 degrees about +z at
    // length 0.25, it lands at (0, 0.25, 0.5).
    EXPECT_NEAR(Length(a.joins[1].localPoint - Vec3{0, 0.25, 0.5}), 0, 1e-12) << "turned about the +z normal";
    EXPECT_EQ(spacings.two, 0.25);
    Type(dialog->length1Field, "-1");
    // A negative length is refused: edits stays 1 and one message is added.
    dialog->applyButton->click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ConnectionDialogTest, TheForceAndBreakingPagesSetTheJointOnBothBodies) {
    CObj& a = *Body("a");
    CObj& b = *Body("b");
    dialog->ShowOn(&b, 0);
    dialog->pages->setCurrentIndex(ConnectionDialog::kForcePage);
    EXPECT_TRUE(dialog->strength.multiplier->isChecked());
    Type(dialog->strength.setting, "3");
    // The effective value is setting × base × AccuracyFactor, printed with %e. Both sides are
    // parsed back to doubles to compare.
    const double base = dialog->strength.base->text().toDouble();
    EXPECT_DOUBLE_EQ(dialog->strength.effective->text().toDouble(),
                     QString::asprintf("%e", 3 * base * document.scene.settings.AccuracyFactor()).toDouble())
        << "the effective value follows the typing";
    dialog->friction.absolute->setChecked(true);
    Type(dialog->friction.setting, "50");
    Type(dialog->rotResistanceField, "0.5");
    dialog->applyButton->click();
    for (const _JOININFO& r : {a.joins[0], b.joins[0]}) {
        // A multiplier is stored negated (3 becomes -3), while an absolute value stays positive
        // (friction 50). The join record on each body gets the same values.
        EXPECT_EQ(r.strengthSetting, -3);
        EXPECT_EQ(r.frictionSetting, 50);
        EXPECT_EQ(r.rotResistance, 0.5);
    }
    // Only the shown group changes, so a.joins[1] keeps its -0.5.
    EXPECT_EQ(a.joins[1].strengthSetting, -0.5) << "the other group keeps its own (Join2 halves)";

    dialog->pages->setCurrentIndex(ConnectionDialog::kBreakPage);
    dialog->breaking.absolute->setChecked(true);
    Type(dialog->breaking.setting, "5000");
    dialog->applyButton->click();
    EXPECT_EQ(a.joins[0].breakSetting, 5000);
    // Two applies give two edits.
    EXPECT_EQ(edits, 2);
}

}  // namespace
}  // namespace korvan::testing
