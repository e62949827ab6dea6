#include "app/ChildView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QThread>
#include <QWheelEvent>

#include "app/Session.h"
#include "ui/CameraNavigation.h"

namespace korvan {

ChildView::ChildView(Session& session, QWidget* parent) : QOpenGLWidget(parent), session_(session) {
    // The settings' anti-aliasing request, fallen back to what the driver offers; a change of it
    // takes effect at the next start.
    contextChoice_ = ChooseContextFormat(session.settings.ENV_ANTI_START);
    setFormat(contextChoice_.format);
    setFocusPolicy(Qt::StrongFocus);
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

void ChildView::mousePressEvent(QMouseEvent* event) {
    const int button = ButtonBit(event->button());
    if (button == 0) return QOpenGLWidget::mousePressEvent(event);
    navigator_.KeepOnly(ButtonBits(event->buttons()));
    const MousePoint point = DevicePoint(event->position());
    if (navigator_.Press(button, point)) ChooseActiveView(point);
}

void ChildView::mouseMoveEvent(QMouseEvent* event) {
    navigator_.KeepOnly(ButtonBits(event->buttons()));
    const Settings& s = session_.settings;
    const MouseAssignment assignment{s.MOUSE_ROTATE, s.MOUSE_MOVE, s.MOUSE_ZOOM};
    navigator_.Move(DevicePoint(event->position()), ModifierBits(event->modifiers()), assignment,
                    ActiveView(), static_cast<int>(width() * devicePixelRatioF()));
}

// The context menu opens when the right button goes up where it went down, so that a right drag
// can zoom.
void ChildView::mouseReleaseEvent(QMouseEvent* event) {
    const int button = ButtonBit(event->button());
    if (button == 0) return QOpenGLWidget::mouseReleaseEvent(event);
    if (navigator_.Release(button, DevicePoint(event->position())) && openContextMenu) {
        ChooseActiveView(DevicePoint(event->position()));
        openContextMenu(event->globalPosition().toPoint());
    }
}

void ChildView::wheelEvent(QWheelEvent* event) {
    if (CWndView* view = ActiveView()) WheelZoomView(session_.document, *view, event->angleDelta().y());
    event->accept();
}

// A right press asks for the menu on its own; the release above decides. The menu key opens it
// at the pointer.
void ChildView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) return;
    ChooseActiveView(DevicePoint(mapFromGlobal(QCursor::pos())));
    if (openContextMenu) openContextMenu(QCursor::pos());
}

void ChildView::ChooseActiveView(MousePoint point) {
    const int x = point.x, y = point.y;
    // Views are drawn in list order, so the last one holding the point is the one seen there: an
    // extra view lies over the main view that fills the window.
    const auto& layouts = drawer_.Layouts();
    for (std::size_t i = layouts.size(); i-- > 0;) {
        const ViewLayout& v = layouts[i];
        if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) {
            inputs.activeView = static_cast<int>(i);
            return;
        }
    }
    if (inputs.activeView < 0 && !session_.document.views.empty()) inputs.activeView = 0;
}

}  // namespace korvan
