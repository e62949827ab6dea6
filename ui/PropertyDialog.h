#pragma once
// "物性の詳細": a body's size (and a spring's or a differential's own numbers) and its material
// (density, fixed or free, colour, transparency). Modeless: "適用" gives the selected body the
// page's values as one step of undo, "更新" reads them again; with its follow box ticked, a click
// on a body in the 3-D view selects that body here.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvan {

class CObj;
class SceneDocument;

class PropertyDialog : public QDialog {
  public:
    enum Page { kSizePage = 0, kMaterialPage = 1 };

    explicit PropertyDialog(SceneDocument& document, QWidget* parent = nullptr);
    ~PropertyDialog() override;

    // Runs an edit of the model as one step of undo; without it the edit just runs.
    std::function<void(const std::function<void()>& edit)> runEdit;
    std::function<void(const std::string& text)> showMessage;

    // Shows the dialog on the body and page.
    void ShowOn(const CObj* body, Page page);
    // A body clicked in the 3-D view: selected here when the follow box is ticked.
    void FollowClick(const CObj* body);
    // Reads the body list and the selected body's values again.
    void Reload();
    // The selected body, or null.
    CObj* Body() const;

    // The controls (tests reach them here).
    QComboBox* bodyBox = nullptr;
    QCheckBox* followBox = nullptr;
    QTabWidget* pages = nullptr;
    // The size page's fields, by their labels: "X", "Y", "Z", "半径", "幅", "バネ定数", "減衰力",
    // "歯数", "歯高", "歯幅", "歯角"; only those of the body's kind are shown.
    std::vector<std::pair<std::string, QLineEdit*>> sizeFields;
    QLineEdit* densityField = nullptr;
    QCheckBox* fixedBox = nullptr;
    QLabel* massLabel = nullptr;
    QLineEdit* colourFields[3] = {};
    QLineEdit* transparencyField = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* reloadButton = nullptr;

    QLineEdit* SizeField(const std::string& label) const;

  private:
    SceneDocument& document_;
    std::vector<const CObj*> bodies_;  // the bodies of the combo box, as last read
    QGridLayout* sizeGrid_ = nullptr;
    bool filling_ = false;

    QWidget* MakeSizePage();
    QWidget* MakeMaterialPage();
    void FillFields();
    std::string PageProblem() const;
    void Apply();
    void ApplySize(CObj& body);
    void ApplyMaterial(CObj& body);
};

}  // namespace korvan
