#pragma once
// "オブジェクトの表示/非表示": which bodies are drawn (and can be pointed at), and their names. A
// modeless dialog: the list follows the scene while it is open, a tick shows or hides a body at
// once, and "適用" renames the selected bodies, numbering them when there are several.
#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace korvan {

class BodyCheckList;
class CObj;
class SceneDocument;

class ShowObjectsDialog : public QDialog {
  public:
    explicit ShowObjectsDialog(SceneDocument& document, QWidget* parent = nullptr);
    ~ShowObjectsDialog() override;

    // Runs an edit of the model as one step of undo; without it the edit just runs.
    std::function<void(const std::function<void()>& edit)> runEdit;
    // Told a message for the user (a name that cannot be given).
    std::function<void(const std::string& text)> showMessage;

    // Shows the dialog with `body` selected (none when null).
    void ShowOn(const CObj* body);

    // The controls, by what they do (tests reach them here).
    BodyCheckList* list = nullptr;
    QPushButton* showAllButton = nullptr;
    QPushButton* hideAllButton = nullptr;
    QLineEdit* displayNameField = nullptr;
    QLineEdit* varNameField = nullptr;
    QPushButton* applyButton = nullptr;

  private:
    SceneDocument& document_;

    void FillNames();
    void SetAllVisible(int visible);
    void Rename();
};

}  // namespace korvan
