// The collision dialog on real widgets (under xvfb-run): the five numbers of a definition with their
// sliders, adding a collision by a click on the other body, deleting one, and the crash-point
// counts, each apply one edit.
#include "ui/CollisionDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/DialogFixture.h"

namespace korvan::testing {
namespace {

// The script gives body a one collision definition, with ground, from AddCrash. Body b is there to
// be picked when a collision is added.
class CollisionDialogTest : public DialogFixture<CollisionDialog> {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Open(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set A = Application.AddObj( "BOX" , "a" )
Set B = Application.AddObj( "BOX" , "b" )
A.AddCrash Ground
)");
    }
    // ContactField indexes the dialog's value fields and sliders the same way, so Field and Slider
    // of one ContactField form a pair.
    QLineEdit* Field(ContactField f) const { return dialog->valueFields[static_cast<std::size_t>(f)]; }
    QSlider* Slider(ContactField f) const { return dialog->sliders[static_cast<std::size_t>(f)]; }
};

TEST_F(CollisionDialogTest, TheNumbersFollowTheirSlidersAndApplyStoresThem) {
    CObj& a = *Body("a");
    dialog->ShowOn(&a, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->pages->setCurrentIndex(CollisionDialog::kPropertiesPage);
    EXPECT_EQ(dialog->entryBox->currentText(), QString::fromUtf8("衝突 1 : ground"));
    // Values are shown with fixed decimals, and the spring shows as a plain 1.000.
    EXPECT_EQ(Field(ContactField::StaticLimitSpeed)->text(), "0.0100");
    EXPECT_EQ(Field(ContactField::Spring)->text(), "1.000");
    // The slider is not in proportion to the value: 1 sits at 50, and typing 2 moves it to 65.
    EXPECT_EQ(Slider(ContactField::Spring)->value(), 50);

    Field(ContactField::Spring)->setFocus();
    Field(ContactField::Spring)->selectAll();
    // After selectAll, the typed key replaces the text, so the slider moves on typing alone, with
    // no apply.
    QTest::keyClicks(Field(ContactField::Spring), "2");
    EXPECT_EQ(Slider(ContactField::Spring)->value(), 65) << "the slider follows the box";
    Slider(ContactField::StaticFriction)->setValue(80);
    EXPECT_EQ(Field(ContactField::StaticFriction)->text(), "0.8000") << "and the box the slider";
    dialog->applyButton->click();
    EXPECT_EQ(edits, 1);
    // Setting the spring to 2 is stored as -2. The test's own message reads this as a multiple of
    // the default stiffness.
    EXPECT_EQ(a.interactions[0].springSetting, -2) << "twice the default stiffness";
    EXPECT_EQ(a.interactions[0].staticFriction, 0.8);
}

TEST_F(CollisionDialogTest, AddWaitsForAClickOnTheOtherBodyAndDeleteTakesADefinitionAway) {
    CObj& a = *Body("a");
    dialog->ShowOn(&a, 0);
    // Without a pending add, a pick is refused and nothing changes.
    EXPECT_FALSE(dialog->TakePendingPick(Body("b"))) << "nothing waits yet";
    dialog->addButton->click();
    EXPECT_TRUE(dialog->PickPending());
    // Clicking b ends the wait and adds a definition against b.
    EXPECT_TRUE(dialog->TakePendingPick(Body("b")));
    ASSERT_EQ(a.interactions.size(), 2u);
    EXPECT_EQ(a.interactions[1].other, Body("b"));
    EXPECT_EQ(dialog->Entry(), 1) << "the new definition on show";
    dialog->deleteButton->click();
    ASSERT_EQ(a.interactions.size(), 1u);
    EXPECT_EQ(a.interactions[0].other, Body("ground"));
    EXPECT_EQ(edits, 2);

    dialog->pages->setCurrentIndex(CollisionDialog::kPointsPage);
    // Only the enabled count fields are set.
    for (auto& [axis, field] : dialog->countFields)
        if (field->isEnabled()) field->setText("3");
    dialog->applyButton->click();
    // A 3 × 3 × 3 grid has 27 points; leaving out its centre gives 26.
    EXPECT_EQ(a.crashPoints.size(), 26u) << "a 3 x 3 x 3 grid without its middle";
    for (auto& [axis, field] : dialog->countFields)
        if (field->isEnabled()) field->setText("1000");
    // 1000 per axis would be 10^9 points. Apply refuses with one message, keeps the 26 points, and
    // counts no edit.
    dialog->applyButton->click();
    EXPECT_EQ(messages.size(), 1u) << "a billion points are refused";
    EXPECT_EQ(a.crashPoints.size(), 26u);
}

}  // namespace
}  // namespace korvan::testing
