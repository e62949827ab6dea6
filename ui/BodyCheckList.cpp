/*
 * Keeps one row for each scene body, in scene order, with shown_ holding the body behind each row
 * so a row index leads back to its body. A tick the user changes writes the body's flag at once
 * through the member pointer flag_. A 250 ms timer rebuilds the rows with Reload while the list is
 * visible and its bodies, names or ticks no longer match the scene. SameBodies guards every use of
 * a row index: while the document is busy or rows and bodies differ, ticks are ignored and
 * SelectedBodies returns nothing.
 */
#include "ui/BodyCheckList.h"

#include <QTimer>
#include <algorithm>

#include "script/SceneDocument.h"

namespace korvan {

BodyCheckList::BodyCheckList(SceneDocument& document, int CObj::*flag, QWidget* parent)
    : QListWidget(parent), document_(document), flag_(flag) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int at = row(item);
        // filling_ skips the itemChanged signals that Reload's own setFlags and setCheckState
        // raise; SameBodies keeps a stale row from writing into a body that is gone or moved; row
        // is -1 for an item not in the list.
        if (filling_ || !SameBodies() || at < 0) return;
        shown_[static_cast<std::size_t>(at)]->*flag_ = item->checkState() == Qt::Checked ? 1 : 0;
    });
    // Scripts, loads and edits change the bodies while the list is shown; it keeps up with them.
    followTimer_ = new QTimer(this);
    // A period of 250 ms; the dialog test waits up to 2000 ms for a deleted body to leave the
    // list.
    followTimer_->setInterval(250);
    connect(followTimer_, &QTimer::timeout, this, [this] {
        // The && stops a hidden list from comparing at all; a visible one is rebuilt only when it
        // is stale.
        if (isVisible() && !IsCurrent()) Reload();
    });
    followTimer_->start();
}

BodyCheckList::~BodyCheckList() {
    // Drops the itemChanged handler, whose sender and context are both this list, before the
    // QListWidget base destructor clears the items; by then shown_ is already destroyed.
    disconnect(this, nullptr, this, nullptr);
}

bool BodyCheckList::SameBodies() const {
    const CScene& scene = document_.scene;
    // A busy document counts as different, and so does any mismatch in size; for example, after
    // one of three bodies is deleted the counts 3 and 2 differ.
    if (document_.busy || static_cast<int>(shown_.size()) != scene.Count() || count() != scene.Count())
        return false;
    for (int i = 0; i < scene.Count(); ++i)
        if (shown_[static_cast<std::size_t>(i)] != scene.Body(i)) return false;
    return true;
}

// Adds the tick and display-name checks to SameBodies, so a flag set by a script or a body renamed
// elsewhere makes the timer reload.
bool BodyCheckList::IsCurrent() const {
    if (!SameBodies()) return false;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const QListWidgetItem* it = item(static_cast<int>(i));
        if ((it->checkState() == Qt::Checked) != (shown_[i]->*flag_ != 0) ||
            it->text().toStdString() != shown_[i]->displayName)
            return false;
    }
    return true;
}

void BodyCheckList::Reload() {
    filling_ = true;
    // Remembers the selection by body rather than by row, so a selected body keeps its selection
    // at its new row and a deleted one drops out.
    std::vector<const CObj*> selected;
    for (QListWidgetItem* it : selectedItems()) {
        const int at = row(it);
        if (at >= 0 && at < static_cast<int>(shown_.size()))
            selected.push_back(shown_[static_cast<std::size_t>(at)]);
    }
    clear();
    shown_.clear();
    // While the document is busy the list is left empty; SameBodies then fails until a later
    // reload.
    if (!document_.busy) {
        for (int i = 0; i < document_.scene.Count(); ++i) {
            CObj* body = document_.scene.Body(i);
            auto* it = new QListWidgetItem(QString::fromStdString(body->displayName), this);
            // An empty tickable lets every row be ticked.
            if (!tickable || tickable(*body))
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            else
                it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
            it->setCheckState(body->*flag_ ? Qt::Checked : Qt::Unchecked);
            it->setSelected(std::find(selected.begin(), selected.end(), body) != selected.end());
            shown_.push_back(body);
        }
    }
    filling_ = false;
    // One notification once all rows and their selection are in place.
    emit itemSelectionChanged();
}

std::vector<CObj*> BodyCheckList::SelectedBodies() const {
    std::vector<CObj*> bodies;
    // A stale list gives no bodies rather than the wrong ones.
    if (!SameBodies()) return bodies;
    for (int at = 0; at < count(); ++at)
        if (item(at)->isSelected()) bodies.push_back(shown_[static_cast<std::size_t>(at)]);
    return bodies;
}

void BodyCheckList::Select(const CObj* body) {
    // Every row whose body matches is selected and scrolled to; a body not in the list, such as
    // nullptr, leaves the selection empty.
    clearSelection();
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i] != body) continue;
        item(static_cast<int>(i))->setSelected(true);
        scrollToItem(item(static_cast<int>(i)));
    }
}

}  // namespace korvan
