#pragma once
// "物性の詳細": a body's size (and a spring's or a differential's own numbers) and its material
// (density, fixed or free, colour, transparency). Modeless: "適用" gives the selected body the
// page's values as one step of undo, "更新" reads them again; with its follow box ticked, a click
// on a body in the 3-D view selects that body here.
#include <string>
#include <utility>
#include <vector>

#include "ui/BodyDialog.h"

class QGridLayout;
class QLabel;
class QTabWidget;

namespace korvan {

class CObj;
class SceneDocument;

class PropertyDialog : public BodyDialog {
  public:
    enum Page { kSizePage = 0, kMaterialPage = 1 };

    explicit PropertyDialog(SceneDocument& document, QWidget* parent = nullptr);

    // Shows the dialog on the body and page.
    void ShowOn(const CObj* body, Page page);

    // The controls (tests reach them here).
    QTabWidget* pages = nullptr;
    // The size page's fields, by their labels: "X", "Y", "Z", "半径", "幅", "バネ定数", "減衰力",
    // "歯数", "歯高", "歯幅", "歯角"; only those of the body's kind are shown.
    std::vector<std::pair<std::string, QLineEdit*>> sizeFields;
    QLineEdit* densityField = nullptr;
    QCheckBox* fixedBox = nullptr;
    QLabel* massLabel = nullptr;
    QLineEdit* colourFields[3] = {};
    QLineEdit* transparencyField = nullptr;

    QLineEdit* SizeField(const std::string& label) const;

  private:
    QGridLayout* sizeGrid_ = nullptr;

    QWidget* MakeSizePage();
    QWidget* MakeMaterialPage();
    void BodyChosen() override;
    std::string PageProblem() const;
    void Apply() override;
    void ApplySize(CObj& body);
    void ApplyMaterial(CObj& body);
};

}  // namespace korvan
