// The property dialog on real widgets (under xvfb-run): the size page shows the fields of the
// body's kind, "適用" gives the body the page's values as one edit, a value it cannot use changes
// nothing, and a click in the view moves it to the clicked body when its follow box is ticked.
#include "ui/PropertyDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "sim/ObjBox.h"
#include "sim/ObjSpring.h"
#include "tests/ui/DialogFixture.h"

namespace korvan::testing {
namespace {

// Each test gets a fresh fixture with bodies added in the order ground, a, s, so edits and
// messages counted in one test do not carry into the next.
class PropertyDialogTest : public DialogFixture<PropertyDialog> {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Open(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set A = Application.AddObj( "BOX" , "a" )
Set S = Application.AddObj( "SPRING" , "s" )
)");
    }
    // Sets the whole text at once rather than sending key presses.
    void Type(QLineEdit* field, const char* text) { field->setText(QString::fromUtf8(text)); }
    // Lists the labels of size fields that would be visible with the dialog shown, in the order of
    // sizeFields; isVisibleTo judges against the dialog, so the answer does not hang on the window
    // being exposed.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const auto& [label, field] : dialog->sizeFields)
            if (field->isVisibleTo(dialog.get())) shown.push_back(label);
        return shown;
    }
};

TEST_F(PropertyDialogTest, TheSizePageShowsTheBodysKindAndApplyResizesIt) {
    CObj& a = *Body("a");
    dialog->ShowOn(&a, PropertyDialog::kSizePage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"X", "Y", "Z"}));
    // The new box's X size reads 1, printed with five decimals.
    EXPECT_EQ(dialog->SizeField("X")->text(), "1.00000");
    Type(dialog->SizeField("X"), "2");
    dialog->applyButton->click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(dynamic_cast<CObjBox&>(a).widthX, 2);
    // Doubling X from 1 to 2 doubles the volume, so the mass of 1000 the material page shows for
    // the new box becomes 2000.
    EXPECT_DOUBLE_EQ(a.mass, 2000) << "the model made again";

    // A negative size is refused: the edit count stays at 1 and the one message names the field.
    Type(dialog->SizeField("Y"), "-1");
    dialog->applyButton->click();
    EXPECT_EQ(edits, 1) << "no step for a refused value";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Y"), std::string::npos);

    // Row 2 of the body box is the spring s, the third body added; its page shows the spring's
    // four fields in place of the box's three sizes.
    dialog->bodyBox->setCurrentIndex(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"半径", "幅", "バネ定数", "減衰力"}));
    Type(dialog->SizeField("バネ定数"), "2500");
    dialog->applyButton->click();
    EXPECT_EQ(dynamic_cast<CObjSpring&>(*Body("s")).springConstant, 2500);
}

TEST_F(PropertyDialogTest, TheMaterialPageSetsDensityColourAndAFixedBodyKeepsItsMass) {
    CObj& a = *Body("a");
    dialog->ShowOn(&a, PropertyDialog::kMaterialPage);
    EXPECT_EQ(dialog->pages->currentIndex(), 1);
    EXPECT_EQ(dialog->massLabel->text(), "1000");
    Type(dialog->densityField, "500");
    Type(dialog->colourFields[0], "1");
    Type(dialog->transparencyField, "0.25");
    dialog->applyButton->click();
    // The new box's mass follows its density, 1000 before and 500 now, and opacity is one minus
    // the transparency: 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(a.mass, 500);
    EXPECT_EQ(a.colorR, 1);
    EXPECT_DOUBLE_EQ(a.opacity, 0.75);
    dialog->fixedBox->setChecked(true);
    Type(dialog->densityField, "8000");
    dialog->applyButton->click();
    EXPECT_TRUE(a.IsFixed());
    EXPECT_DOUBLE_EQ(a.mass, 500) << "a fixed body keeps its mass";
    Type(dialog->colourFields[2], "1.5");
    dialog->applyButton->click();
    // The refused colour gives this test's first message, since the density, colour and fixed-body
    // edits before it were accepted.
    EXPECT_EQ(messages.size(), 1u) << "a colour above 1";
}

TEST_F(PropertyDialogTest, AClickMovesTheDialogToTheClickedBodyWhenItFollows) {
    dialog->ShowOn(Body("a"), PropertyDialog::kSizePage);
    // The follow box is ticked when the dialog opens, so the click moves it to s.
    dialog->FollowClick(Body("s"));
    EXPECT_EQ(dialog->Body(), Body("s"));
    dialog->followBox->setChecked(false);
    dialog->FollowClick(Body("a"));
    EXPECT_EQ(dialog->Body(), Body("s"));
    // Deleting the edited body through the commands empties the dialog, and Apply then makes no
    // edit.
    commands.DeleteBody(Body("s"));
    EXPECT_EQ(dialog->Body(), nullptr) << "a deleted body is not edited";
    dialog->applyButton->click();
    EXPECT_EQ(edits, 0);
}

}  // namespace
}  // namespace korvan::testing
