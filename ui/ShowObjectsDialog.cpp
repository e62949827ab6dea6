#include "ui/ShowObjectsDialog.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "script/SceneDocument.h"
#include "ui/BodyEditing.h"
#include "ui/DialogTeardown.h"

namespace korvan {

namespace {

QPushButton* Button(const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setAutoDefault(false);  // Enter in a name field applies nothing else
    return button;
}

}  // namespace

ShowObjectsDialog::ShowObjectsDialog(SceneDocument& document, QWidget* parent)
    : QDialog(parent), document_(document) {
    setWindowTitle(QString::fromUtf8("オブジェクトの表示/非表示"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("表示するオブジェクト")));
    list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list);
    auto* all = new QHBoxLayout;
    showAllButton = Button("全て表示");
    hideAllButton = Button("全て非表示");
    all->addWidget(showAllButton);
    all->addWidget(hideAllButton);
    layout->addLayout(all);

    auto* names = new QGridLayout;
    displayNameField = new QLineEdit;
    varNameField = new QLineEdit;
    applyButton = Button("適用");
    names->addWidget(new QLabel(QString::fromUtf8("表示名")), 0, 0);
    names->addWidget(displayNameField, 0, 1);
    names->addWidget(new QLabel(QString::fromUtf8("内部名")), 1, 0);
    names->addWidget(varNameField, 1, 1);
    names->addWidget(applyButton, 0, 2, 2, 1);
    names->addWidget(new QLabel(QString::fromUtf8("※　複数選択すると、自動的に連番になります")), 2, 0, 1, 3);
    layout->addLayout(names);
    QPushButton* close = Button("閉じる");
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = list->row(item);
        if (filling_ || !SameBodies() || row < 0) return;
        const_cast<CObj*>(shown_[static_cast<std::size_t>(row)])->visible = item->checkState() == Qt::Checked;
    });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { FillNames(); });
    connect(showAllButton, &QPushButton::clicked, this, [this] { SetAllVisible(1); });
    connect(hideAllButton, &QPushButton::clicked, this, [this] { SetAllVisible(0); });
    connect(applyButton, &QPushButton::clicked, this, [this] { Rename(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // Scripts, loads and edits change the bodies while the dialog is open; it keeps up with them.
    followTimer_ = new QTimer(this);
    followTimer_->setInterval(250);
    connect(followTimer_, &QTimer::timeout, this, [this] {
        if (isVisible() && !ListIsCurrent()) Reload();
    });
    followTimer_->start();
}

ShowObjectsDialog::~ShowObjectsDialog() {
    DisconnectChildrenFrom(*this);
}

// The rows are the scene's bodies in its order.
bool ShowObjectsDialog::SameBodies() const {
    const CScene& scene = document_.scene;
    if (document_.busy || static_cast<int>(shown_.size()) != scene.Count() || list->count() != scene.Count())
        return false;
    for (int i = 0; i < scene.Count(); ++i)
        if (shown_[static_cast<std::size_t>(i)] != scene.Body(i)) return false;
    return true;
}

// ... with their ticks and names as they are now.
bool ShowObjectsDialog::ListIsCurrent() const {
    if (!SameBodies()) return false;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const QListWidgetItem* item = list->item(static_cast<int>(i));
        if ((item->checkState() == Qt::Checked) != (shown_[i]->visible != 0) ||
            item->text().toStdString() != shown_[i]->displayName)
            return false;
    }
    return true;
}

void ShowObjectsDialog::Reload() {
    filling_ = true;
    std::vector<const CObj*> selected;
    for (QListWidgetItem* item : list->selectedItems())
        if (list->row(item) < static_cast<int>(shown_.size()))
            selected.push_back(shown_[static_cast<std::size_t>(list->row(item))]);
    list->clear();
    shown_.clear();
    if (!document_.busy) {
        for (int i = 0; i < document_.scene.Count(); ++i) {
            const CObj* body = document_.scene.Body(i);
            auto* item = new QListWidgetItem(QString::fromStdString(body->displayName), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(body->visible ? Qt::Checked : Qt::Unchecked);
            item->setSelected(std::find(selected.begin(), selected.end(), body) != selected.end());
            shown_.push_back(body);
        }
    }
    filling_ = false;
    FillNames();
}

void ShowObjectsDialog::ShowOn(const CObj* body) {
    Reload();
    list->clearSelection();
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] == body)
            list->item(static_cast<int>(i))->setSelected(true),
                list->scrollToItem(list->item(static_cast<int>(i)));
    if (!isVisible()) move(QCursor::pos());
    show();
    raise();
}

std::vector<CObj*> ShowObjectsDialog::SelectedBodies() const {
    std::vector<CObj*> bodies;
    if (!SameBodies()) return bodies;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            bodies.push_back(const_cast<CObj*>(shown_[static_cast<std::size_t>(row)]));
    return bodies;
}

// The fields show the names of the first selected body.
void ShowObjectsDialog::FillNames() {
    const std::vector<CObj*> bodies = SelectedBodies();
    displayNameField->setText(bodies.empty() ? QString()
                                             : QString::fromStdString(bodies.front()->displayName));
    varNameField->setText(bodies.empty() ? QString() : QString::fromStdString(bodies.front()->varName));
    applyButton->setEnabled(!bodies.empty());
}

void ShowObjectsDialog::SetAllVisible(int visible) {
    if (document_.busy) return;
    for (int i = 0; i < document_.scene.Count(); ++i) document_.scene.Body(i)->visible = visible;
    Reload();
}

void ShowObjectsDialog::Rename() {
    const std::vector<CObj*> bodies = SelectedBodies();
    if (bodies.empty()) return;
    const std::string display = displayNameField->text().trimmed().toStdString();
    const std::string var = varNameField->text().trimmed().toStdString();
    const std::string problem = RenameProblem(document_, bodies, var);
    if (!problem.empty()) {
        if (showMessage) showMessage(problem);
        return;
    }
    auto rename = [&] { RenameBodies(document_, bodies, display, var); };
    if (runEdit)
        runEdit(rename);
    else
        rename();
    Reload();
}

}  // namespace korvan
