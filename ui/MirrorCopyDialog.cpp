/*
 * Shows a modeless dialog that reflects copies of bodies about a centre body along one of its
 * axes. ShowOn stores the centre before reloading the list, because the list's tick filter reads
 * it. The list is bound to each body's selected flag, so a tick is a selection. Copy checks that
 * the centre and the list still match the scene, collects the ticked bodies in scene order, and
 * hands them to CopyBodies through runEdit. It then hides the dialog.
 */
#include "ui/MirrorCopyDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "script/SceneCommands.h"
#include "ui/BodyCheckList.h"
#include "ui/BodyCopies.h"
#include "ui/DialogPlacement.h"
#include "ui/DialogTeardown.h"

namespace korvan {

MirrorCopyDialog::MirrorCopyDialog(SceneDocument& document, SceneCommands& commands, QWidget* parent)
    : QDialog(parent), document_(document), commands_(commands) {
    setWindowTitle(QString::fromUtf8("対称コピーの方向を選択"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const char* axes[3] = {"X 軸 ( 赤い矢印 )", "Y 軸 ( 緑の矢印 )", "Z 軸 ( 青い矢印 )"};
    auto* group = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        axisButtons[static_cast<std::size_t>(k)] = new QRadioButton(QString::fromUtf8(axes[k]));
        group->addButton(axisButtons[static_cast<std::size_t>(k)], k);
        row->addWidget(axisButtons[static_cast<std::size_t>(k)]);
    }
    // X starts checked, so the exclusive group always has one axis chosen when Copy reads it.
    axisButtons[0]->setChecked(true);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QString::fromUtf8("対称コピーされるオブジェクト(青点滅)")));
    list = new BodyCheckList(document, &CObj::selected);
    // The centre stays where it is, and a ground is not copied.
    list->tickable = [this](const CObj& body) { return &body != centre_ && body.typeName != "GROUND"; };
    layout->addWidget(list);
    centreLabel_ = new QLabel;
    layout->addWidget(centreLabel_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    okButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Copy(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
}

MirrorCopyDialog::~MirrorCopyDialog() {
    DisconnectChildrenFrom(*this);
}

void MirrorCopyDialog::ShowOn(CObj* centre) {
    centre_ = centre;
    centreLabel_->setText(QString::fromUtf8("コピーの原点にするオブジェクト(赤点滅) : ") +
                          QString::fromStdString(centre ? centre->displayName : std::string()));
    // This must follow the assignment to centre_, since the tickable filter compares each body
    // with it.
    list->Reload();
    list->Select(centre);
    korvan::ShowAtPointer(*this);
}

const CObj* MirrorCopyDialog::Centre() const {
    // The dialog is modeless, so the centre body can be deleted while it is open; the Contains
    // check turns that case into null.
    return isVisible() && document_.scene.Contains(centre_) ? centre_ : nullptr;
}

// The ticked bodies, in the scene's order, reflected with their connections; the list must still
// be the scene's, or the user would copy what the list no longer shows.
void MirrorCopyDialog::Copy() {
    // If the centre has gone or the scene's bodies no longer match the list, nothing is copied and
    // the list is rebuilt.
    if (!Centre() || !list->SameBodies()) {
        if (showMessage)
            showMessage("オブジェクトの数が変わったため、コピーできません。もう一度選択してください。");
        list->Reload();
        return;
    }
    std::vector<CObj*> sources;
    for (int i = 0; i < document_.scene.Count(); ++i) {
        CObj* body = document_.scene.Body(i);
        // The tickable filter is applied again, so the centre and grounds are left out even if
        // they are selected.
        if (body->selected && list->tickable(*body)) sources.push_back(body);
    }
    // This is the index of the checked radio button, in X, Y, Z order.
    const int axis =
        std::max(0, static_cast<int>(std::find_if(axisButtons.begin(), axisButtons.end(),
                                                  [](QRadioButton* b) { return b->isChecked(); }) -
                                     axisButtons.begin()));
    auto copy = [&] { CopyBodies(commands_, sources, axis, centre_, 0, true); };
    // Going through runEdit makes the whole copy one step of undo.
    if (runEdit)
        runEdit(copy);
    else
        copy();
    hide();
}

}  // namespace korvan
