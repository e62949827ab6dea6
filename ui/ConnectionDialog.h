#pragma once
// "接続の詳細": one connection group of a body. The position page moves the group's centre, turns
// it about its face's normal and sets its spacing; the force and breaking pages set how strong,
// how damped and how hard to tear its joint is, as a multiple of the base value its masses give
// or as an absolute value. "適用" applies the page on show as one step of undo.
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ui/BodyDialog.h"

class QLabel;
class QRadioButton;
class QTabWidget;

namespace korvan {

class CObj;
class SceneDocument;
struct GroupSpacings;

class ConnectionDialog : public BodyDialog {
  public:
    enum Page { kPositionPage = 0, kForcePage = 1, kBreakPage = 2 };

    ConnectionDialog(SceneDocument& document, GroupSpacings& spacings, QWidget* parent = nullptr);

    // Shows the dialog on the group holding `record` of `body` (its first group when -1).
    void ShowOn(const CObj* body, int record);
    // Reads the bodies and groups again, keeping the group on show.
    void Reload() override;
    // The first record of the selected group, or -1.
    int Group() const;

    // One value of the force and breaking pages: base x setting x accuracy factor = effective.
    struct ValueRow {
        QLabel* base = nullptr;
        QLineEdit* setting = nullptr;
        QRadioButton* multiplier = nullptr;
        QRadioButton* absolute = nullptr;
        QLabel* factor = nullptr;
        QLabel* effective = nullptr;
    };

    QComboBox* groupBox = nullptr;
    QTabWidget* pages = nullptr;
    std::array<QLineEdit*, 3> centreFields{};
    std::array<QLineEdit*, 3> normalFields{};  // read-only
    std::array<QLineEdit*, 3> baseFields{};    // read-only
    QLineEdit* angleField = nullptr;
    QLineEdit* length1Field = nullptr;
    QLineEdit* length2Field = nullptr;
    ValueRow strength, friction, breaking;
    QLineEdit* rotResistanceField = nullptr;

  private:
    GroupSpacings& spacings_;
    std::vector<int> groups_;  // first record of each group of the selected body

    QWidget* MakePositionPage();
    QWidget* MakeValuePage(std::initializer_list<std::pair<const char*, ValueRow*>> rows, bool withRotation);
    void BodyChosen() override;
    void SelectGroup(int first);
    void FillFields();
    void ShowEffective(ValueRow& row, double base);
    void Apply() override;
};

}  // namespace korvan
