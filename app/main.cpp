// Start-up and shut-down of the program: the known-answer table and the cipher engine's state
// are static and ready before main runs; then the application object, the window (whose
// creation fills the vector list), and the event loop until the window is closed.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "packaging/workbench_icon.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

// Qt aborts when it finds no display; say so plainly instead.
bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fputs(
            "xxtea-workbench: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the "
            "window cannot open.\nStart it from a desktop session, or under Xvfb: "
            "xvfb-run xxtea-workbench\n",
            stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("XXTEA Workbench");
    // Boxes and dialogs carry the icon too; on Wayland the desktop finds it through the entry.
    QApplication::setWindowIcon(WorkbenchIcon());
    QGuiApplication::setDesktopFileName("xxtea-workbench");
    QtDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    return QApplication::exec();
}
