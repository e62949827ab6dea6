/*
 * Tracks held mouse buttons as a bitmask and turns pointer moves into rotate, pan or zoom of the
 * view.
 */
#include "ui/MouseNavigator.h"

#include "ui/CameraNavigation.h"

namespace korvan {

bool MouseNavigator::Press(int button, MousePoint p) {
    const bool first = held_ == 0;
    held_ |= button;
    last_ = p;
    if (button == kMouseRight) rightDown_ = p;
    return first;
}

void MouseNavigator::Move(MousePoint p, int modifiers, const MouseAssignment& assignment, CWndView* view,
                          int clientWidth) {
    if (!view || held_ == 0) return;
    // Buttons and modifiers share one bit set, so an assignment can require a key.
    const int held = held_ | modifiers;
    const double dx = p.x - last_.x, dy = p.y - last_.y;
    // The match must be exact: holding middle and right runs only the move operation, not rotate.
    auto bound = [held](int set) { return set != 0 && set == held; };
    // last_ advances only when an operation acted, so an unbound move keeps its reference point.
    if (bound(assignment.rotate)) RotateView(*view, dx, dy), last_ = p;
    if (bound(assignment.move)) PanView(*view, dx, dy, clientWidth), last_ = p;
    if (bound(assignment.zoom)) ScaleView(*view, dx, dy, clientWidth), last_ = p;
}

bool MouseNavigator::Release(int button, MousePoint p) {
    if ((held_ & button) == 0) return false;  // went down outside the window, or before a menu
    held_ &= ~button;
    if (button != kMouseRight) return false;
    return IsClick(rightDown_, p);
}

bool IsClick(MousePoint down, MousePoint up) {
    const int dx = up.x - down.x, dy = up.y - down.y;
    // For example, an offset of (3, 0) gives 9 and counts as a click, while (3, 1) gives 10 and
    // does not.
    return dx * dx + dy * dy < 10;
}

}  // namespace korvan
