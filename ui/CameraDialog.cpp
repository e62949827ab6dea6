/*
 * Builds and drives the modeless mount-camera dialog: the body combo lists the scene's bodies, the
 * view combo lists the views mounted on the chosen body, and the chosen view fills the check
 * boxes, the projection controls and the nine mount fields. Body(), MountSlot() and View() work
 * the selection out from the combos on every call, and give null or -1 when a list is empty or an
 * index is out of range. Filling runs Reload, SelectBody, FillViews, FillFields, FillCameraFields
 * in that order. Each step sets filling_ while it writes controls, so the signal handlers do not
 * write back into the data. Edits go straight into the document's view and mount records. AddView
 * creates its view through the free function AddPlacedView.
 */
#include "ui/CameraDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/ClampedInt.h"
#include "render/ViewMath.h"
#include "script/DispatchApp.h"
#include "script/DispatchWnd.h"
#include "script/SceneDocument.h"
#include "ui/DialogPlacement.h"
#include "ui/DialogTeardown.h"

namespace korvan {

namespace {

// %g keeps at most six significant digits, so 0.1234567 shows as 0.123457.
QString Number(double v) {
    return QString::asprintf("%g", v);
}

}  // namespace

CameraDialog::CameraDialog(SceneDocument& document, CDispatchAPP& application, QWidget* parent)
    : QDialog(parent), document_(document), application_(application) {
    setWindowTitle("ビューとカメラの詳細");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    bodyBox = new QComboBox;
    viewBox = new QComboBox;
    addButton = new QPushButton("追加");
    deleteButton = new QPushButton("削除");
    // Enter in a field finishes its edit and nothing more: neither button is the dialog's default.
    addButton->setAutoDefault(false);
    deleteButton->setAutoDefault(false);
    top->addWidget(bodyBox, 0, 0, 1, 3);
    top->addWidget(new QLabel("装着カメラのビュー"), 1, 0);
    top->addWidget(viewBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    top->addLayout(buttons, 1, 2);
    layout->addLayout(top);
    // The tab order matters: page 0 is the position page, which the timer and FollowMount test
    // for.
    pages = new QTabWidget;
    pages->addTab(MakePositionPage(), "位置");
    pages->addTab(MakeProjectionPage(), "投影");
    layout->addWidget(pages);
    // The timer must exist before Connect, which connects it and starts it.
    followTimer_ = new QTimer(this);
    followTimer_->setInterval(50);
    Connect();
    // Reload comes last because it fills every control built above and relies on the connections
    // made in Connect.
    Reload();
}

QWidget* CameraDialog::MakePositionPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const char* rows[3] = {"視点", "注目点", "上方向"};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r]), r, 0);
        for (int k = 0; k < 3; ++k) {
            auto* field = new QLineEdit;
            field->setValidator(new QDoubleValidator(field));
            // Row-major: index 3*r+k, so the target's y is field 4. This matches the eye, target,
            // up order of the mount's values.
            cameraFields[static_cast<std::size_t>(3 * r + k)] = field;
            grid->addWidget(field, r, 1 + k);
        }
    }
    mouseLockBox = new QCheckBox("マウスによる視点変更を許可しない");
    fixZBox = new QCheckBox("鉛直を固定する");
    fixHBox = new QCheckBox("水平を固定する");
    grid->addWidget(mouseLockBox, 3, 0, 1, 4);
    grid->addWidget(fixZBox, 4, 0, 1, 4);
    grid->addWidget(fixHBox, 5, 0, 1, 4);
    return page;
}

QWidget* CameraDialog::MakeProjectionPage() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->addWidget(new QLabel("正射影 <---> 透視投影"));
    projectionSlider = new QSlider(Qt::Horizontal);
    // Positions 0..1000 stand for projection 0..1 in steps of 0.001; for example, position 250
    // means 0.25.
    projectionSlider->setRange(0, 1000);
    projectionField = new QLineEdit;
    box->addWidget(projectionSlider);
    box->addWidget(projectionField);
    return page;
}

void CameraDialog::Connect() {
    // While filling_ is set, the filling code calls the next step itself, so the handler must not
    // call it a second time.
    connect(bodyBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) FillViews();
    });
    connect(viewBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) FillFields();
    });
    connect(addButton, &QPushButton::clicked, this, [this] { AddView(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteView(); });
    for (QLineEdit* field : cameraFields)
        connect(field, &QLineEdit::editingFinished, this, [this] { StoreCameraField(); });
    // A pointer to an int member lets one lambda serve all three flags, which are stored as 1 or
    // 0.
    auto bindCheck = [this](QCheckBox* box, int CWndView::*member) {
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
            if (filling_ || !View()) return;
            View()->*member = on ? 1 : 0;
            FillCameraFields();  // the lock decides whether the fields are editable
        });
    };
    bindCheck(mouseLockBox, &CWndView::mouseLock);
    bindCheck(fixZBox, &CWndView::fixZ);
    bindCheck(fixHBox, &CWndView::fixH);
    connect(projectionSlider, &QSlider::valueChanged, this, [this](int position) {
        if (filling_ || !View()) return;
        View()->projection = position * 0.001;
        filling_ = true;
        projectionField->setText(Number(View()->projection));
        filling_ = false;
    });
    // A typed value is not limited to 0..1: 1.5 is stored as 1.5, while the slider only moves to
    // its end.
    connect(projectionField, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double p = projectionField->text().toDouble(&ok);
        if (ok) SetProjection(p);
    });
    connect(followTimer_, &QTimer::timeout, this, [this] { FollowMount(); });
    // The mount is followed only on the position page; FollowMount checks the page again as well.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            followTimer_->start();
        else
            followTimer_->stop();
    });
    followTimer_->start();
}

CameraDialog::~CameraDialog() {
    DisconnectChildrenFrom(*this);
}

CObj* CameraDialog::Body() const {
    const int i = bodyBox->currentIndex();
    // The combo rows match the scene's indices because Reload adds the bodies in scene order.
    return i >= 0 && i < document_.scene.Count() ? document_.scene.Body(i) : nullptr;
}

int CameraDialog::MountSlot() const {
    const CObj* body = Body();
    const int slot = viewBox->currentIndex();
    if (!body || slot < 0 || slot >= static_cast<int>(body->mountedViews.size())) return -1;
    return slot;
}

CWndView* CameraDialog::View() const {
    const int slot = MountSlot();
    if (slot < 0) return nullptr;
    // mountedViews holds indices into document_.views, so the index is range-checked before use.
    const int index = Body()->mountedViews[static_cast<std::size_t>(slot)];
    return index >= 0 && index < static_cast<int>(document_.views.size())
               ? document_.views[static_cast<std::size_t>(index)].get()
               : nullptr;
}

void CameraDialog::Reload() {
    // The body pointer is kept so that the selection survives the rebuild; a body that is gone, or
    // none at all, falls back to the first row.
    const CObj* keep = Body();
    filling_ = true;
    bodyBox->clear();
    for (int i = 0; i < document_.scene.Count(); ++i)
        bodyBox->addItem(QString::fromStdString(document_.scene.Body(i)->displayName));
    filling_ = false;
    SelectBody(keep);
}

void CameraDialog::SelectBody(const CObj* body) {
    const int index = body ? document_.scene.IndexOf(body) : -1;
    filling_ = true;
    bodyBox->setCurrentIndex(index >= 0 ? index : (bodyBox->count() ? 0 : -1));
    filling_ = false;
    FillViews();
}

void CameraDialog::SelectView(int viewIndex) {
    const CObj* body = document_.MountOf(viewIndex);
    if (!body) return;
    // Reload runs first so the body combo lists the current scene before the body is looked up in
    // it.
    Reload();
    SelectBody(body);
    const auto& mounts = body->mountedViews;
    // The combo row is the position of viewIndex in the body's mount list.
    viewBox->setCurrentIndex(
        static_cast<int>(std::find(mounts.begin(), mounts.end(), viewIndex) - mounts.begin()));
}

void CameraDialog::ShowView(int viewIndex, int page) {
    Reload();
    SelectView(viewIndex);
    pages->setCurrentIndex(page);
    ShowAtPointer(*this);
    activateWindow();
}

void CameraDialog::FillViews() {
    filling_ = true;
    viewBox->clear();
    if (const CObj* body = Body())
        for (int index : body->mountedViews)
            if (index >= 0 && index < static_cast<int>(document_.views.size()))
                viewBox->addItem(
                    QString::fromStdString(document_.views[static_cast<std::size_t>(index)]->displayName));
    // The first mounted view is chosen, or none when the body has no views.
    viewBox->setCurrentIndex(viewBox->count() ? 0 : -1);
    filling_ = false;
    FillFields();
}

void CameraDialog::FillFields() {
    const CWndView* view = View();
    filling_ = true;
    for (QWidget* w :
         std::initializer_list<QWidget*>{mouseLockBox, fixZBox, fixHBox, projectionSlider, projectionField})
        w->setEnabled(view != nullptr);
    deleteButton->setEnabled(view != nullptr);
    // Adding needs only a body; the other controls need a view.
    addButton->setEnabled(Body() != nullptr);
    if (view) {
        mouseLockBox->setChecked(view->mouseLock != 0);
        fixZBox->setChecked(view->fixZ != 0);
        fixHBox->setChecked(view->fixH != 0);
        // For example, projection 0.4 puts the slider at 400, and 1.5 puts it at 1000.
        projectionSlider->setValue(ClampedInt(view->projection * 1000, 0, 1000));
        projectionField->setText(Number(view->projection));
    }
    filling_ = false;
    FillCameraFields();
}

void CameraDialog::FillCameraFields() {
    const int slot = MountSlot();
    const CWndView* view = View();
    filling_ = true;
    for (std::size_t i = 0; i < cameraFields.size(); ++i) {
        QLineEdit* field = cameraFields[i];
        // The fields can be edited only while the mouse lock is on; without a view they are
        // disabled.
        field->setReadOnly(!view || !view->mouseLock);
        field->setEnabled(view != nullptr);
        // A focused field is not overwritten, so the 50 ms refresh cannot replace text the user is
        // typing.
        if (slot >= 0 && !field->hasFocus())
            field->setText(Number(Body()->viewpoints[static_cast<std::size_t>(slot)].values[i]));
        else if (slot < 0)
            field->clear();
    }
    filling_ = false;
}

void CameraDialog::StoreCameraField() {
    const int slot = MountSlot();
    const CWndView* view = View();
    // Nothing is stored unless the mouse lock is on, the same rule that makes the fields editable.
    // A field that does not parse keeps its old value.
    if (filling_ || slot < 0 || !view || !view->mouseLock) return;
    double* values = Body()->viewpoints[static_cast<std::size_t>(slot)].values;
    for (std::size_t i = 0; i < cameraFields.size(); ++i) {
        bool ok = false;
        const double v = cameraFields[i]->text().toDouble(&ok);
        if (ok) values[i] = v;
    }
}

void CameraDialog::SetProjection(double p) {
    if (!View()) return;
    View()->projection = p;
    filling_ = true;
    // filling_ stops the slider's handler from replacing the typed value with the clamped
    // position, for example 1.5 with 1.0.
    projectionSlider->setValue(ClampedInt(p * 1000, 0, 1000));
    filling_ = false;
}

void CameraDialog::AddView() {
    CObj* body = Body();
    if (!body) return;
    int width = 640, height = 480, active = 0;
    // Without a windowState callback, the view is placed as if the client area were 640 by 480
    // with view 0 active.
    if (windowState) windowState(width, height, active);
    AddPlacedView(document_, application_, active, width, height);
    // A new mounted camera looks at the body's origin from (1, 1, 1) of the body.
    _VIEWPOINT camera{{1, 1, 1, 0, 0, 0, 0, 0, 1}};
    // AddPlacedView leaves the new view last in document_.views, so its index is size() - 1.
    document_.MountView(body, static_cast<int>(document_.views.size()) - 1, camera);
    FillViews();
    viewBox->setCurrentIndex(viewBox->count() - 1);
    if (viewsChanged) viewsChanged();
}

void CameraDialog::DeleteView() {
    const int slot = MountSlot();
    if (slot < 0) return;
    // RemoveView takes the view's index in the document, which is read from the mount list at this
    // slot.
    application_.RemoveView(Body()->mountedViews[static_cast<std::size_t>(slot)]);
    FillViews();
    if (viewsChanged) viewsChanged();
}

void CameraDialog::FollowMount() {
    if (pages->currentIndex() != 0 || !isVisible()) return;
    // While the pointer is inside the dialog's frame, the fields are left alone.
    if (frameGeometry().contains(QCursor::pos())) return;  // the user may be typing
    FillCameraFields();
}

CWndView& AddPlacedView(SceneDocument& document, CDispatchAPP& application, int activeView, int clientWidth,
                        int clientHeight) {
    // Both lists point to the same views: the const list is used for naming, the other for
    // placing.
    std::vector<const CWndBase*> titles;
    std::vector<CWndBase*> frames;
    for (const auto& v : document.views) titles.push_back(v.get()), frames.push_back(v.get());
    // The place is worked out before the new view exists, so the new view is not among the frames
    // it avoids.
    const ViewRect place = PlaceNewView(frames, activeView, clientWidth, clientHeight);
    application.AddObj("VIEW", NewViewTitle(titles));
    // The code relies on AddObj having appended the new view at the back of document.views.
    CWndView& view = *document.views.back();
    view.left = place.left, view.top = place.top, view.right = place.right, view.bottom = place.bottom;
    return view;
}

}  // namespace korvan
