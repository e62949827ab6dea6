#pragma once
// The one QApplication of a widget test program, made by the first test that needs it. It is never
// destroyed: at exit Qt's own globals may already be gone, and its destructor would reach them.
#include <QApplication>

namespace korvan::testing {

inline QApplication& WidgetApplication() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korvan::testing
