/*
 * Shows a modeless dialog whose check list is bound to each body's visible flag, so a tick shows
 * or hides a body at once. Selecting rows in the list fills the name fields from the first
 * selected body. Apply validates the new internal name with RenameProblem before renaming through
 * runEdit. The show-all and hide-all buttons set every body's flag and then reload the list.
 */
#include "ui/ShowObjectsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "script/SceneDocument.h"
#include "ui/BodyCheckList.h"
#include "ui/BodyDialog.h"
#include "ui/BodyEditing.h"
#include "ui/DialogPlacement.h"
#include "ui/DialogTeardown.h"

namespace korvan {

ShowObjectsDialog::ShowObjectsDialog(SceneDocument& document, QWidget* parent)
    : QDialog(parent), document_(document) {
    setWindowTitle(QString::fromUtf8("オブジェクトの表示/非表示"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("表示するオブジェクト")));
    list = new BodyCheckList(document, &CObj::visible);
    layout->addWidget(list);
    auto* all = new QHBoxLayout;
    showAllButton = DialogButton("全て表示");
    hideAllButton = DialogButton("全て非表示");
    all->addWidget(showAllButton);
    all->addWidget(hideAllButton);
    layout->addLayout(all);

    auto* names = new QGridLayout;
    displayNameField = new QLineEdit;
    varNameField = new QLineEdit;
    applyButton = DialogButton("適用");
    names->addWidget(new QLabel(QString::fromUtf8("表示名")), 0, 0);
    names->addWidget(displayNameField, 0, 1);
    names->addWidget(new QLabel(QString::fromUtf8("内部名")), 1, 0);
    names->addWidget(varNameField, 1, 1);
    names->addWidget(applyButton, 0, 2, 2, 1);
    names->addWidget(new QLabel(QString::fromUtf8("※　複数選択すると、自動的に連番になります")), 2, 0, 1, 3);
    layout->addLayout(names);
    QPushButton* close = DialogButton("閉じる");
    layout->addWidget(close, 0, Qt::AlignRight);

    // The name fields follow the list's selection, and Apply is enabled only while some row is
    // selected.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { FillNames(); });
    connect(showAllButton, &QPushButton::clicked, this, [this] { SetAllVisible(1); });
    connect(hideAllButton, &QPushButton::clicked, this, [this] { SetAllVisible(0); });
    connect(applyButton, &QPushButton::clicked, this, [this] { Rename(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

ShowObjectsDialog::~ShowObjectsDialog() {
    DisconnectChildrenFrom(*this);
}

void ShowObjectsDialog::ShowOn(const CObj* body) {
    list->Reload();
    list->Select(body);
    korvan::ShowAtPointer(*this);
}

// The fields show the names of the first selected body.
void ShowObjectsDialog::FillNames() {
    const std::vector<CObj*> bodies = list->SelectedBodies();
    displayNameField->setText(bodies.empty() ? QString()
                                             : QString::fromStdString(bodies.front()->displayName));
    varNameField->setText(bodies.empty() ? QString() : QString::fromStdString(bodies.front()->varName));
    applyButton->setEnabled(!bodies.empty());
}

void ShowObjectsDialog::SetAllVisible(int visible) {
    // Nothing changes while the document is busy.
    if (document_.busy) return;
    // The flags are set directly, without runEdit.
    for (int i = 0; i < document_.scene.Count(); ++i) document_.scene.Body(i)->visible = visible;
    // The reload brings the ticks back in line with the new flags.
    list->Reload();
}

void ShowObjectsDialog::Rename() {
    const std::vector<CObj*> bodies = list->SelectedBodies();
    if (bodies.empty()) return;
    // Surrounding spaces are trimmed from both names before they are checked and applied.
    const std::string display = displayNameField->text().trimmed().toStdString();
    const std::string var = varNameField->text().trimmed().toStdString();
    // The whole rename is refused if the internal name cannot be given, so no selected body gets a
    // partial change.
    const std::string problem = RenameProblem(document_, bodies, var);
    if (!problem.empty()) {
        if (showMessage) showMessage(problem);
        return;
    }
    // RenameBodies receives every selected body at once, which lets it number several of them.
    auto rename = [&] { RenameBodies(document_, bodies, display, var); };
    if (runEdit)
        runEdit(rename);
    else
        rename();
    // The reload shows the new names in the list.
    list->Reload();
}

}  // namespace korvan
