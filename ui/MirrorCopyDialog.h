#pragma once
// "対称コピーの方向を選択": copies the ticked bodies reflected across one axis of a centre body.
// While it is open the drawing shows the centre's axes, the centre pulsing red and the ticked
// (selected) bodies pulsing blue.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

class QLabel;
class QRadioButton;
class QPushButton;

namespace korvan {

class BodyCheckList;
class CObj;
class SceneCommands;
class SceneDocument;

class MirrorCopyDialog : public QDialog {
  public:
    MirrorCopyDialog(SceneDocument& document, SceneCommands& commands, QWidget* parent = nullptr);
    ~MirrorCopyDialog() override;

    // Runs an edit of the model as one step of undo; without it the edit just runs.
    std::function<void(const std::function<void()>& edit)> runEdit;
    std::function<void(const std::string& text)> showMessage;

    // Shows the dialog with `centre` as the body the copies are reflected about.
    void ShowOn(CObj* centre);
    // The centre while the dialog is open and its body is in the scene; null otherwise.
    const CObj* Centre() const;

    // The controls (tests reach them here).
    std::array<QRadioButton*, 3> axisButtons{};
    BodyCheckList* list = nullptr;
    QPushButton* okButton = nullptr;

  private:
    SceneDocument& document_;
    SceneCommands& commands_;
    CObj* centre_ = nullptr;
    QLabel* centreLabel_ = nullptr;

    void Copy();
};

}  // namespace korvan
