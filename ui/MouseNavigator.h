#pragma once
// The mouse's camera drags in the main window. Each of the three operations (rotate, move, zoom)
// is bound to a set of buttons and modifier keys, and acts while exactly that set is held; by
// default the middle button turns the camera, the right one zooms and both together pan, which
// leaves the left button to selection. A right press and release in nearly one place is a click
// that opens the context menu instead. Pixel coordinates are the client area's, y downwards.
#include "script/Frames.h"

namespace korvan {

// The bits of an operation's set (the settings' MOUSE_ROTATE, MOUSE_MOVE and MOUSE_ZOOM).
enum MouseBits : int { kMouseLeft = 1, kMouseMiddle = 2, kMouseRight = 4, kMouseShift = 8, kMouseCtrl = 16 };

// 0 leaves an operation to no combination.
struct MouseAssignment {
    int rotate = kMouseMiddle;
    int move = kMouseMiddle | kMouseRight;
    int zoom = kMouseRight;
};

struct MousePoint {
    int x = 0, y = 0;
};

// A button that went up within a squared distance of 10 pixels from where it went down clicked.
bool IsClick(MousePoint down, MousePoint up);

class MouseNavigator {
  public:
    // A button (kMouseLeft, kMouseMiddle or kMouseRight) went down at `p` inside the window. True
    // when it is the first one held: the press starts a drag, and the active view is chosen there.
    bool Press(int button, MousePoint p);
    // The pointer moved to `p` with the modifier bits `modifiers` held. The operations bound to
    // exactly the buttons held here plus those modifiers act on `view` (nothing without a view),
    // in the order rotate, move, zoom; the drag's reference point moves on when one acted.
    void Move(MousePoint p, int modifiers, const MouseAssignment& assignment, CWndView* view,
              int clientWidth);
    // A button went up at `p`. True when it was a right click (up within a squared distance of 10
    // pixels from where it went down): the context menu opens.
    bool Release(int button, MousePoint p);
    // The buttons the window system says are down now: one that went up while a dialog or a menu
    // had the mouse is let go here.
    void KeepOnly(int buttonsDown) { held_ &= buttonsDown; }
    // The buttons that went down in the window and are held.
    int HeldButtons() const { return held_; }

  private:
    int held_ = 0;
    MousePoint last_;       // the drag's reference point
    MousePoint rightDown_;  // where the right button went down
};

}  // namespace korvan
