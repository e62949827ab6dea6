#pragma once
// Where a modeless dialog opens: its top-left corner at the pointer, moved back so that it stays
// at least 50 pixels inside the right and bottom edges of the screen the pointer is on. An open
// dialog stays where the user put it.
class QWidget;

namespace korvan {

void ShowAtPointer(QWidget& dialog);

}  // namespace korvan
