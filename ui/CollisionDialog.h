#pragma once
// "衝突の詳細": the collision definitions of a body, one at a time. The properties page edits the
// five numbers of the definition (each an edit box and a slider between two end labels), the
// points page how many crash points the body lays on its surface. "追加" waits for a click on
// another body to add a collision with it; "削除" removes the definition on show.
#include <array>
#include <vector>

#include "sim/ContactDialogMapping.h"
#include "ui/BodyDialog.h"

class QLabel;
class QSlider;
class QTabWidget;

namespace korvan {

class CollisionDialog : public BodyDialog {
  public:
    enum Page { kPointsPage = 0, kPropertiesPage = 1 };

    explicit CollisionDialog(SceneDocument& document, QWidget* parent = nullptr);

    // Shows the dialog on the body's collision definition `entry` (the first when -1).
    void ShowOn(const CObj* body, int entry);
    void Reload() override;
    // The index of the definition on show in the body's list, or -1.
    int Entry() const;
    // A click in the 3-D view while "追加" waits: the collision between the dialog's body and the
    // clicked one is added and shown. False when nothing waited.
    bool TakePendingPick(CObj* clicked);
    bool PickPending() const { return pendingFrom_ != nullptr; }

    QComboBox* entryBox = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QTabWidget* pages = nullptr;
    // The properties page, in the order of ContactField.
    std::array<QLineEdit*, 5> valueFields{};
    std::array<QSlider*, 5> sliders{};
    QCheckBox* applyNowBox = nullptr;
    // The points page: the crash-point counts of the body's kind ("X", "Y", "Z" or "R", "W").
    std::vector<std::pair<char, QLineEdit*>> countFields;

  private:
    const CObj* pendingFrom_ = nullptr;
    std::vector<QLabel*> countLabels_;  // beside countFields
    bool syncing_ = false;              // a slider and its box are being brought together

    QWidget* MakePointsPage();
    QWidget* MakePropertiesPage();
    void BodyChosen() override;
    void FillFields();
    void SelectEntry(int entry);
    void Apply() override;
    void Delete();
};

}  // namespace korvan
