#pragma once
// What the property dialogs share: a body chosen from the scene's bodies, the box that lets a click
// in the 3-D view choose it, and "適用" (apply the page on show to the body, as one step of undo)
// and "更新" (read the body again). A dialog of this kind lays out its pages between them.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvan {

class CObj;
class SceneDocument;

// A push button that Enter in a field does not press.
QPushButton* DialogButton(const char* text);
// The number a field holds, when it holds a finite one.
bool ReadNumber(const QLineEdit* field, double& value);
// The message for a field whose value cannot be used.
std::string UnusableValue(const char* label);

class BodyDialog : public QDialog {
  public:
    // Runs an edit of the model as one step of undo; without it the edit just runs.
    std::function<void(const std::function<void()>& edit)> runEdit;
    // Tells the user something (a value that cannot be used).
    std::function<void(const std::string& text)> showMessage;

    // The selected body while it is in the scene, or null.
    CObj* Body() const;
    // A body clicked in the 3-D view: selected here when the follow box is ticked.
    void FollowClick(const CObj* body);
    // Reads the bodies and the selected body's values again.
    virtual void Reload();

    QComboBox* bodyBox = nullptr;
    QCheckBox* followBox = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* reloadButton = nullptr;

  protected:
    BodyDialog(SceneDocument& document, const char* title, QWidget* parent);
    ~BodyDialog() override;

    SceneDocument& document_;
    bool filling_ = false;  // the controls are being filled: their signals change nothing

    // Lays the dialog out: the body box, `selectors` (more choices, may be null), the follow box,
    // `pages`, and the buttons.
    void Build(QWidget* selectors, QWidget* pages);
    void SelectBody(const CObj* body);
    // The edit, through runEdit.
    void RunEdit(const std::function<void()>& edit);
    void Tell(const std::string& text);

    // The body box chose another body.
    virtual void BodyChosen() = 0;
    virtual void Apply() = 0;

  private:
    std::vector<const CObj*> bodies_;  // the bodies of the body box, as last read
};

}  // namespace korvan
