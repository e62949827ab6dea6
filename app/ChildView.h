#pragma once
// The main view: the OpenGL surface the scene is drawn in (a compatibility-profile context, so
// the fixed-function pipeline is there). The main loop asks it to draw once per due pass; it
// does not draw on its own. Keys reach the virtual-key table through the keyboard feeder, not
// through this widget; mouse drags and the wheel move the active view's camera.
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <functional>

#include "app/BodyCommands.h"
#include "render/GlProbe.h"
#include "render/SceneDrawer.h"
#include "ui/FaceResize.h"
#include "ui/MouseGrab.h"
#include "ui/MouseNavigator.h"

namespace korvan {

class Session;

class ChildView : public QOpenGLWidget {
    Q_OBJECT
  public:
    ChildView(Session& session, QWidget* parent = nullptr);
    ~ChildView() override;

    // The context every window asks for by default: OpenGL 2.1 compatibility profile, depth, no
    // waiting for the vertical retrace (the main loop paces the frames itself). The main view
    // adds the anti-aliasing samples of the settings.
    static QSurfaceFormat ContextFormat();

    // Draws the current frame now (the main loop's drawing step).
    void DrawFrame();
    int framesDrawn() const { return framesDrawn_; }

    // What the driver gave: samples obtained, multisample capability, power-of-two textures.
    const ContextChoice& contextChoice() const { return contextChoice_; }
    // The drawing, with the layout of each view in the last frame and its drawing time.
    const SceneDrawer& drawer() const { return drawer_; }
    // What the user interface tells the drawing (pointed body, grab, active view ...); the flags,
    // working mode and background come from the session at every frame.
    DrawInputs inputs;
    // Asked to open the context menu at a global position (the active view is chosen already).
    std::function<void(const QPoint& global)> openContextMenu;
    // Told a left press on a connection point in factory mode (the body and the record); nothing is
    // pulled then.
    std::function<void(const CObj* body, int record)> connectionPressed;
    // Told the body a left click (a press and release without a drag) was on.
    std::function<void(CObj* body)> bodyClicked;
    // Told the index of a view that has just become the active one.
    std::function<void(int view)> activeViewChanged;
    // Lets go of the buttons and of a grabbed body (a dialog or a message takes the mouse).
    void EndMouseInteraction();
    // The body under the pointer at the last pick, where and on which face; the context menu's
    // commands act on it.
    PointedBody Pointed() const;
    void ForgetPointedBody() { hover_ = {}; }

  protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Session& session_;
    int framesDrawn_ = 0;
    ContextChoice contextChoice_;
    SceneDrawer drawer_;
    bool listsStale_ = false;  // display lists to be released at the next frame (context current)
    MouseNavigator navigator_;
    // The body under the pointer at the last pick and the body the left button pulls, each by its
    // place, address and scene, so that neither outlives its scene or its place in it.
    struct BodyRef {
        int index = -1;
        const CObj* body = nullptr;
        unsigned scene = 0;  // SceneDocument::clears
    };
    BodyRef hover_, grabbed_;
    Vec3 pickPoint_, pickNormal_;  // world; kept when a pick misses
    int pickFace_ = -1;
    MouseGrab grab_;
    BodyRef resized_;  // the body whose face the left button drags
    FaceDrag faceDrag_;
    bool resizing_ = false;                 // the drag has changed the size: an edit of the model is open
    QElapsedTimer sinceDoubleClick_;        // invalid until the first double click
    MousePoint leftPress_{-10000, -10000};  // where the left button went down

    void ReleaseGl();
    MousePoint DevicePoint(const QPointF& point) const;
    CWndView* ActiveView() const;            // null when no view is active or the scene is being rebuilt
    CObj* BodyOf(const BodyRef& ref) const;  // null when that body is gone
    int ViewAt(MousePoint point) const;      // the view seen at the point, -1 outside every view
    // The body under the point in the view seen there (in the active view while a body is pulled);
    // a hit sets the pick point and normal. The ray through the point comes back in `ray`.
    BodyRef Pick(MousePoint point, Ray& ray);
    void ButtonsDown(Qt::MouseButtons buttons);  // forgets buttons that went up elsewhere
    void EndGrab();
    void DragFace(CObj& body, const Ray& ray);
    void EndFaceDrag();
    // The view seen at the point becomes active; outside every view the old one stays.
    void ChooseActiveView(MousePoint point);
};

}  // namespace korvan
