#include "app/ChildView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QThread>
#include <QWheelEvent>

#include "app/BodyCommands.h"
#include "app/Session.h"
#include "ui/BodyPicking.h"
#include "ui/CameraNavigation.h"

namespace korvan {

ChildView::ChildView(Session& session, QWidget* parent) : QOpenGLWidget(parent), session_(session) {
    // The settings' anti-aliasing request, fallen back to what the driver offers; a change of it
    // takes effect at the next start.
    contextChoice_ = ChooseContextFormat(session.settings.ENV_ANTI_START);
    setFormat(contextChoice_.format);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the body under the pointer is picked without a button held
    setMinimumSize(64, 64);
    session_.releaseDisplayLists = [this] { listsStale_ = true; };
}

ChildView::~ChildView() {
    session_.releaseDisplayLists = nullptr;
    ReleaseGl();
    // The base class destroys the context after this object's members are gone: its last signal
    // must not reach them.
    if (context()) disconnect(context(), nullptr, this, nullptr);
}

QSurfaceFormat ChildView::ContextFormat() {
    return BaseSurfaceFormat();
}

void ChildView::initializeGL() {
    drawer_.Initialise(QThread::idealThreadCount());
    // The lists and textures belong to this context: free them while it still exists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGl(); });
}

void ChildView::ReleaseGl() {
    if (!context()) return;
    makeCurrent();
    drawer_.Release();
    doneCurrent();
}

void ChildView::DrawFrame() {
    ++framesDrawn_;
    repaint();
}

void ChildView::paintGL() {
    if (listsStale_) drawer_.ReleaseDisplayLists();
    listsStale_ = false;
    inputs.pointed = BodyOf(hover_);
    inputs.pointedPoint = pickPoint_;
    inputs.grabbed = BodyOf(grabbed_);
    inputs.grabMode = !inputs.grabbed ? 0 : grab_.mode == kGrabPull ? 1 : grab_.mode == kGrabLift ? 2 : 0;
    inputs.flags = &session_.viewFlags;
    inputs.mode = session_.workingMode;
    inputs.background = session_.backgroundKind;
    const qreal ratio = devicePixelRatioF();
    drawer_.DrawFrame(session_.document, inputs, static_cast<int>(width() * ratio),
                      static_cast<int>(height() * ratio));
}

namespace {

int ButtonBit(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return kMouseLeft;
        case Qt::MiddleButton:
            return kMouseMiddle;
        case Qt::RightButton:
            return kMouseRight;
        default:
            return 0;
    }
}

int ButtonBits(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kMouseLeft : 0) | (buttons & Qt::MiddleButton ? kMouseMiddle : 0) |
           (buttons & Qt::RightButton ? kMouseRight : 0);
}

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? kMouseShift : 0) |
           (modifiers & Qt::ControlModifier ? kMouseCtrl : 0);
}

}  // namespace

// The layouts and the camera operations count device pixels.
MousePoint ChildView::DevicePoint(const QPointF& point) const {
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio)};
}

CWndView* ChildView::ActiveView() const {
    const auto& views = session_.document.views;
    const int i = inputs.activeView;
    if (session_.document.busy || i < 0 || i >= static_cast<int>(views.size())) return nullptr;
    return views[static_cast<std::size_t>(i)].get();
}

CObj* ChildView::BodyOf(const BodyRef& ref) const {
    const CScene& scene = session_.document.scene;
    if (session_.document.busy || ref.index < 0 || ref.index >= scene.Count()) return nullptr;
    CObj* body = scene.Body(ref.index);
    return body == ref.body && ref.scene == session_.document.clears ? body : nullptr;
}

ChildView::BodyRef ChildView::Pick(MousePoint point, Ray& ray) {
    const int index = BodyOf(grabbed_) || BodyOf(resized_) ? inputs.activeView : ViewAt(point);
    const auto& views = session_.document.views;
    const auto& layouts = drawer_.Layouts();
    if (session_.document.busy || index < 0 || index >= static_cast<int>(views.size()) ||
        index >= static_cast<int>(layouts.size()))
        return {};
    const std::size_t i = static_cast<std::size_t>(index);
    ray = PickRay(*views[i], layouts[i], inputs.frame.title, point.x, point.y);
    const ViewFlags& flags = session_.viewFlags;
    const BodyHit hit = PickBody(session_.document.scene, ray, flags[ViewFlag::SOLID], flags[ViewFlag::SKIN]);
    if (hit.body < 0) return {};
    pickPoint_ = hit.point, pickNormal_ = hit.normal, pickFace_ = hit.face;
    CObj* body = session_.document.scene.Body(hit.body);
    // In factory mode a connection point under the pointer is picked rather than the face it is on;
    // it must lie within a few pixels of the pointer.
    body->pickedPart = 0;
    body->pickedJoint = -1;
    if (session_.workingMode == kFactoryMode) {
        constexpr double kPointRadius = 5;  // pixels
        const Ray beside =
            PickRay(*views[i], layouts[i], inputs.frame.title, point.x + kPointRadius, point.y);
        body->pickedJoint = PickConnectionPoint(*body, ray, beside, hit.distance);
        if (body->pickedJoint >= 0)
            body->pickedPart = 3;
        else if (ResizableFaceAt(*body, body->ToBodyPoint(0, hit.point)) != 0)
            body->pickedPart = 2;
    }
    return {hit.body, body, session_.document.clears};
}

PointedBody ChildView::Pointed() const {
    CObj* body = BodyOf(hover_);
    if (!body) return {};
    return {body, pickPoint_, pickNormal_, pickFace_};
}

void ChildView::ButtonsDown(Qt::MouseButtons buttons) {
    navigator_.KeepOnly(ButtonBits(buttons));
    if (!(buttons & Qt::LeftButton)) EndGrab(), EndFaceDrag();
}

void ChildView::EndGrab() {
    if (CObj* body = BodyOf(grabbed_)) korvan::EndGrab(*body, grab_);
    grabbed_ = {};
    grab_ = {};
}

void ChildView::EndMouseInteraction() {
    navigator_.KeepOnly(0);
    EndGrab();
    EndFaceDrag();
}

// The first step of a resize takes the undo point of the scene before it; the release, the one
// after the last.
void ChildView::DragFace(CObj& body, const Ray& ray) {
    const std::optional<SizeChange> change = ResizeByDrag(body, faceDrag_, ray);
    if (!change) return;
    if (!resizing_) session_.backups.BeginEdit();
    resizing_ = true;
    ApplySize(body, *change);
    listsStale_ = true;
    if (session_.edited) session_.edited();
}

void ChildView::EndFaceDrag() {
    if (resizing_) session_.backups.EndEdit();
    resizing_ = false;
    resized_ = {};
    faceDrag_ = {};
}

void ChildView::mousePressEvent(QMouseEvent* event) {
    const int button = ButtonBit(event->button());
    if (button == 0) return QOpenGLWidget::mousePressEvent(event);
    ButtonsDown(event->buttons());
    const MousePoint point = DevicePoint(event->position());
    if (button == kMouseLeft && sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < 200) {
        // A third click: the view faces the pointed body squarely; nothing is held.
        sinceDoubleClick_.invalidate();
        ChooseActiveView(point);
        CObj* body = BodyOf(hover_);
        if (body && ActiveView()) LookSquarelyAt(session_.document, *ActiveView(), *body);
        return;
    }
    if (navigator_.Press(button, point)) ChooseActiveView(point);
    if (button != kMouseLeft) return;
    leftPress_ = point;
    Ray ray;
    hover_ = Pick(point, ray);
    CObj* body = BodyOf(hover_);
    // A pending connect takes the press on a connection point, and nothing is pulled.
    if (body && body->pickedPart == 3 && CompletePendingConnect(session_, *body, body->pickedJoint)) return;
    // Any other press on a connection point picks its group for the connection dialog.
    if (body && body->pickedPart == 3 && connectionPressed) {
        connectionPressed(body, body->pickedJoint);
        return;
    }
    // In factory mode the middle of a face resizes the body.
    if (body && body->pickedPart == 2 && ActiveView()) {
        faceDrag_ = StartFaceDrag(*body, ResizableFaceAt(*body, body->ToBodyPoint(0, pickPoint_)), pickPoint_,
                                  ray.direction);
        resized_ = hover_;
        return;
    }
    if (body && ActiveView()) {
        grab_ = StartGrab(*body, pickPoint_, pickNormal_, *ActiveView());
        grabbed_ = hover_;
    }
}

// The pointer picks the body under it; a pulled body takes the move, otherwise the camera does.
void ChildView::mouseMoveEvent(QMouseEvent* event) {
    ButtonsDown(event->buttons());
    const MousePoint point = DevicePoint(event->position());
    Ray ray;
    hover_ = Pick(point, ray);
    if (CObj* body = BodyOf(resized_)) {
        DragFace(*body, ray);
        return;
    }
    if (CObj* body = BodyOf(grabbed_); body && MoveGrab(*body, grab_, ray)) return;
    const Settings& s = session_.settings;
    const MouseAssignment assignment{s.MOUSE_ROTATE, s.MOUSE_MOVE, s.MOUSE_ZOOM};
    navigator_.Move(point, ModifierBits(event->modifiers()), assignment, ActiveView(),
                    static_cast<int>(width() * devicePixelRatioF()));
}

// The context menu opens when the right button goes up where it went down, so that a right drag
// can zoom. Any release ends a pull.
void ChildView::mouseReleaseEvent(QMouseEvent* event) {
    const int button = ButtonBit(event->button());
    if (button == 0) return QOpenGLWidget::mouseReleaseEvent(event);
    const MousePoint point = DevicePoint(event->position());
    const bool menu = navigator_.Release(button, point);
    EndGrab();
    EndFaceDrag();
    if (button == kMouseLeft && IsClick(leftPress_, point) && bodyClicked)
        if (CObj* body = BodyOf(hover_)) bodyClicked(body);
    if (menu && openContextMenu) {
        Ray ray;
        hover_ = Pick(point, ray);
        ChooseActiveView(point);
        openContextMenu(event->globalPosition().toPoint());
    }
}

// A double click with the left button makes the last picked point the active view's centre of
// rotation; other buttons' second presses are presses.
void ChildView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return mousePressEvent(event);
    sinceDoubleClick_.start();
    ChooseActiveView(DevicePoint(event->position()));
    if (CWndView* view = ActiveView()) SetRotationCentre(session_.document, *view, pickPoint_);
}

void ChildView::wheelEvent(QWheelEvent* event) {
    event->accept();
    CWndView* view = ActiveView();
    if (!view) return;
    const int delta = event->angleDelta().y();
    if (BodyOf(hover_))
        WheelZoomViewAbout(session_.document, *view, delta, pickPoint_);
    else
        WheelZoomView(session_.document, *view, delta);
}

// A right press asks for the menu on its own; the release above decides. The menu key opens it
// at the pointer.
void ChildView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) return;
    ChooseActiveView(DevicePoint(mapFromGlobal(QCursor::pos())));
    if (openContextMenu) openContextMenu(QCursor::pos());
}

int ChildView::ViewAt(MousePoint point) const {
    // Views are drawn in list order, so the last one holding the point is the one seen there: an
    // extra view lies over the main view that fills the window.
    const auto& layouts = drawer_.Layouts();
    for (std::size_t i = layouts.size(); i-- > 0;) {
        const ViewLayout& v = layouts[i];
        if (point.x >= v.left && point.x < v.right && point.y >= v.top && point.y < v.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void ChildView::ChooseActiveView(MousePoint point) {
    const int before = inputs.activeView;
    const int seen = ViewAt(point);
    if (seen >= 0)
        inputs.activeView = seen;
    else if (inputs.activeView < 0 && !session_.document.views.empty())
        inputs.activeView = 0;
    if (inputs.activeView != before && activeViewChanged) activeViewChanged(inputs.activeView);
}

}  // namespace korvan
