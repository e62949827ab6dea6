/*
 * Implements the body-choosing part that the property dialogs share. Build lays out the combo box,
 * follow box, pages and buttons and wires their signals; Reload refills the combo box together
 * with the parallel bodies_ list from the scene, keeping the earlier choice when it is still
 * there; Body maps the combo index back to a body and returns it only while the scene still holds
 * it. Subclasses learn of a change through BodyChosen and write through Apply. filling_ silences
 * BodyChosen while Reload rebuilds the box, so it runs once at the end. Edits and messages go out
 * through runEdit and showMessage when they are set.
 */
#include "ui/BodyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "script/SceneDocument.h"
#include "ui/DialogTeardown.h"

namespace korvan {

QPushButton* DialogButton(const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setAutoDefault(false);
    return button;
}

bool ReadNumber(const QLineEdit* field, double& value) {
    bool ok = false;
    value = field->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

std::string UnusableValue(const char* label) {
    return std::string("「") + label + "」の値が使えません";
}

BodyDialog::BodyDialog(SceneDocument& document, const char* title, QWidget* parent)
    : QDialog(parent), document_(document) {
    setWindowTitle(QString::fromUtf8(title));
    setModal(false);
}

BodyDialog::~BodyDialog() {
    DisconnectChildrenFrom(*this);
}

void BodyDialog::Build(QWidget* selectors, QWidget* pages) {
    auto* layout = new QVBoxLayout(this);
    bodyBox = new QComboBox;
    layout->addWidget(bodyBox);
    if (selectors) layout->addWidget(selectors);
    followBox = new QCheckBox(QString::fromUtf8("オブジェクトのマウスクリックでコンボボックスを変更する"));
    followBox->setChecked(true);
    layout->addWidget(followBox);
    layout->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    applyButton = DialogButton("適用");
    reloadButton = DialogButton("更新");
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(reloadButton);
    layout->addLayout(buttons);
    connect(bodyBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) BodyChosen();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(reloadButton, &QPushButton::clicked, this, [this] { Reload(); });
}

CObj* BodyDialog::Body() const {
    const int i = bodyBox->currentIndex();
    // While the document is busy no body is returned; index -1 from an empty box is also caught
    // here.
    if (document_.busy || i < 0 || i >= static_cast<int>(bodies_.size())) return nullptr;
    const CObj* body = bodies_[static_cast<std::size_t>(i)];
    // bodies_ may still hold a body removed since the last read, so the scene is asked before the
    // pointer is handed out.
    return document_.scene.Contains(body) ? const_cast<CObj*>(body) : nullptr;
}

void BodyDialog::Reload() {
    // Read before clear(), which resets the index Body() depends on.
    const CObj* selected = Body();
    filling_ = true;
    bodyBox->clear();
    bodies_.clear();
    if (!document_.busy)
        for (int i = 0; i < document_.scene.Count(); ++i) {
            bodies_.push_back(document_.scene.Body(i));
            bodyBox->addItem(QString::fromStdString(document_.scene.Body(i)->displayName));
        }
    const auto at = std::find(bodies_.begin(), bodies_.end(), selected);
    // The old body at position 2 stays at 2; if it is gone the first body (0) is chosen; with no
    // bodies the index is -1.
    bodyBox->setCurrentIndex(at != bodies_.end() ? static_cast<int>(at - bodies_.begin())
                             : bodies_.empty()   ? -1
                                                 : 0);
    filling_ = false;
    BodyChosen();
}

void BodyDialog::SelectBody(const CObj* body) {
    const auto at = std::find(bodies_.begin(), bodies_.end(), body);
    if (at != bodies_.end()) bodyBox->setCurrentIndex(static_cast<int>(at - bodies_.begin()));
}

void BodyDialog::FollowClick(const CObj* body) {
    if (!isVisible() || !followBox->isChecked() || !body) return;
    // A body not yet in the list, or a stale current choice, forces a reread first so the clicked
    // body can be found.
    if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end() || !Body()) Reload();
    SelectBody(body);
}

void BodyDialog::RunEdit(const std::function<void()>& edit) {
    if (runEdit)
        runEdit(edit);
    else
        edit();
}

void BodyDialog::Tell(const std::string& text) {
    if (showMessage) showMessage(text);
}

}  // namespace korvan
