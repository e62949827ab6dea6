/*
 * Moves only a hidden dialog to the pointer, clamped to that screen's work area; each call then
 * shows and raises it.
 */
#include "ui/DialogPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvan {

void ShowAtPointer(QWidget& dialog) {
    if (!dialog.isVisible()) {
        constexpr int kInside = 50;
        const QPoint pointer = QCursor::pos();
        // The size is fixed before it is read: area right 1919, width 400 and pointer x 1700 give
        // x = min(1700, 1469) = 1469. max() keeps the left edge on screen.
        dialog.adjustSize();
        QPoint at = pointer;
        if (const QScreen* screen = QGuiApplication::screenAt(pointer)) {
            const QRect area = screen->availableGeometry();
            const QSize size = dialog.frameGeometry().size();
            at.setX(std::max(area.left(), std::min(at.x(), area.right() - kInside - size.width())));
            at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - kInside - size.height())));
        }
        dialog.move(at);
    }
    dialog.show();
    dialog.raise();
}

}  // namespace korvan
