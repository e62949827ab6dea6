// The show/hide dialog on real widgets (under xvfb-run): ticks show and hide bodies, the list keeps
// up with the scene, and renaming gives the selected bodies names a saved scene keeps.
#include "ui/ShowObjectsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <QPushButton>
#include <QTest>
#include "ui/BodyCheckList.h"

#include "tests/script/SceneFixture.h"
#include "tests/ui/WidgetApplication.h"

namespace korvan::testing {
namespace {

class ShowObjectsDialogTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The QApplication must exist before any widget is made, so it comes before the scene is
        // loaded and any dialog is built.
        WidgetApplication();
        backups.Attach(commands);
        ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set A = Application.AddObj( "BOX" , "a" )
Set B = Application.AddObj( "CYLINDER" , "b" )
)"));
    }
};

TEST_F(ShowObjectsDialogTest, TicksShowAndHideBodiesAndTheListFollowsTheScene) {
    ShowObjectsDialog dialog(document);
    // The rows follow the scene's order ground, a, b; ShowOn selects b's row, row 2, and fills
    // both name fields from it.
    dialog.ShowOn(Body("b"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.list->count(), 3);
    EXPECT_TRUE(dialog.list->item(2)->isSelected());
    EXPECT_EQ(dialog.displayNameField->text(), "b");
    EXPECT_EQ(dialog.varNameField->text(), "B");

    // Unticking a row writes the body's flag at once, with no Apply.
    dialog.list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Body("a")->visible, 0);
    // Hide all clears every body's flag, and the ticks follow, the ground's in row 0 among them.
    dialog.hideAllButton->click();
    EXPECT_EQ(Body("ground")->visible + Body("b")->visible, 0);
    EXPECT_EQ(dialog.list->item(0)->checkState(), Qt::Unchecked);
    dialog.showAllButton->click();
    EXPECT_EQ(Body("a")->visible, 1);

    // A body shown again by a script, and one deleted: the open dialog follows within its period.
    Body("a")->visible = 0;
    // Changing a's flag and deleting b behind the dialog is caught by the list's periodic check;
    // the wait allows 2000 ms for the rebuild.
    commands.DeleteBody(Body("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.list->count() == 2; }, 2000));
    EXPECT_EQ(dialog.list->item(1)->checkState(), Qt::Unchecked);
    // Once rebuilt, the rows match the scene again, so a new tick reaches the body.
    dialog.list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(Body("a")->visible, 1);
}

TEST_F(ShowObjectsDialogTest, ApplyRenamesTheSelectedBodiesAsOneStepOrSaysWhyNot) {
    ShowObjectsDialog dialog(document);
    int edits = 0;
    std::vector<std::string> messages;
    // Every rename goes through runEdit, so edits counts undo steps, and messages collects
    // refusals instead of showing them.
    dialog.runEdit = [&](const std::function<void()>& edit) { ++edits, edit(); };
    dialog.showMessage = [&](const std::string& text) { messages.push_back(text); };
    dialog.ShowOn(nullptr);
    dialog.list->item(1)->setSelected(true);
    dialog.list->item(2)->setSelected(true);
    // Two bodies, a and b, get numbered names from these; a becomes wheel1 with the variable name
    // Ground1.
    dialog.displayNameField->setText("wheel");
    dialog.varNameField->setText("Ground");
    dialog.applyButton->click();
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(messages.size(), 0u) << "numbered, Ground1 and Ground2 are free";
    EXPECT_EQ(Body("wheel1")->varName, "Ground1");

    dialog.list->clearSelection();
    dialog.list->item(1)->setSelected(true);
    // One body cannot take the variable name Ground, which the ground body holds; the refusal adds
    // a message and no edit, and row 1 still reads wheel1.
    dialog.varNameField->setText("Ground");
    dialog.applyButton->click();
    ASSERT_EQ(messages.size(), 1u) << "the ground's own name";
    EXPECT_EQ(edits, 1) << "no step of undo for nothing";
    EXPECT_NE(Body("wheel1"), nullptr) << "nothing changed";
    EXPECT_EQ(dialog.list->item(1)->text(), "wheel1");
}

}  // namespace
}  // namespace korvan::testing
