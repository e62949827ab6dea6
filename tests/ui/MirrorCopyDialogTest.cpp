// The mirror-copy dialog on real widgets (under xvfb-run): ticks choose the bodies, the axis is
// one of the centre's, and OK makes the reflected copies as one edit.
#include "ui/MirrorCopyDialog.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "tests/script/SceneFixture.h"
#include "tests/ui/WidgetApplication.h"
#include "ui/BodyCheckList.h"

namespace korvan::testing {
namespace {

// The scene holds a ground, a centre box at the origin and a wheel at y 1 joined to it by one
// Join1, which gives one record on each side.
class MirrorCopyDialogTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The widget application must exist before a dialog is made.
        WidgetApplication();
        ASSERT_TRUE(Load(R"(
Set Ground = Application.AddObj( "GROUND" , "ground" )
Set Q = Application.AddObj( "BOX" , "centre" )
Set W = Application.AddObj( "CYLINDER" , "wheel" )
W.SetPosition 0, 1, 0
Application.Join1 Q, 0,0.5,0, W, 0,-0.1,0
)"));
    }
};

TEST_F(MirrorCopyDialogTest, OkCopiesTheTickedBodiesAcrossTheChosenAxisOfTheCentre) {
    MirrorCopyDialog dialog(document, commands);
    int edits = 0;
    std::vector<std::string> messages;
    // Each edit is counted and then run, and messages are collected instead of being shown.
    dialog.runEdit = [&](const std::function<void()>& edit) { ++edits, edit(); };
    dialog.showMessage = [&](const std::string& text) { messages.push_back(text); };
    // Opened with the pointer in the screen's corner, it stays 50 pixels inside.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The pointer is put 5 pixels from the bottom-right corner.
    QCursor::setPos(screen.bottomRight() - QPoint(5, 5));
    dialog.ShowOn(Body("centre"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_LE(dialog.frameGeometry().right(), screen.right() - 50);
    EXPECT_LE(dialog.frameGeometry().bottom(), screen.bottom() - 50);
    EXPECT_EQ(dialog.Centre(), Body("centre"));
    // There is one row per body; the ground and centre rows cannot be ticked.
    ASSERT_EQ(dialog.list->count(), 3);
    EXPECT_FALSE(dialog.list->item(0)->flags() & Qt::ItemIsUserCheckable) << "a ground is not copied";
    EXPECT_FALSE(dialog.list->item(1)->flags() & Qt::ItemIsUserCheckable) << "nor the centre";
    // Ticking a row sets the wheel's selected mark straight away.
    dialog.list->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(Body("wheel")->selected, 1);
    // Button 1 chooses the centre's y axis, so the wheel at y 1 is reflected to y −1.
    dialog.axisButtons[1]->setChecked(true);
    dialog.okButton->click();

    // OK runs the copy as one edit, without a message, then closes the dialog and lets go of the
    // centre.
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Centre(), nullptr) << "nothing pulses once it is closed";
    const CObj* copy = Body("wheelのコピー");
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->GetPosition().y, -1, 1e-12) << "reflected across the centre's y axis";
    // The wheel's one Join1 record is carried over, paired with the centre itself.
    ASSERT_EQ(copy->joins.size(), 1u);
    EXPECT_EQ(copy->joins[0].partner, Body("centre"));
    EXPECT_EQ(Body("wheel")->selected, 0);
}

TEST_F(MirrorCopyDialogTest, AListBehindTheSceneCopiesNothingAndSaysSo) {
    MirrorCopyDialog dialog(document, commands);
    std::vector<std::string> messages;
    dialog.showMessage = [&](const std::string& text) { messages.push_back(text); };
    dialog.ShowOn(Body("centre"));
    // The wheel's mark is set directly, without the list.
    Body("wheel")->selected = 1;
    // A body created after ShowOn leaves the list out of date.
    application->CreateBody("BOX", "late");
    dialog.okButton->click();
    // OK then shows one message and makes no copy; the list is read again and now has four rows.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Body("wheelのコピー"), nullptr);
    EXPECT_EQ(dialog.list->count(), 4) << "read again";
}

}  // namespace
}  // namespace korvan::testing
