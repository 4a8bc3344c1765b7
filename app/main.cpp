// Start-up and shut-down of the program. The arguments decide first, before any window system
// is touched: a command runs under a QCoreApplication and needs no display. Otherwise the
// known-answer table and the cipher engine's state are static and ready before main runs;
// then the application object, the window (whose creation fills the vector list), and the
// event loop until the window is closed.

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/qt_translations.h"
#include "app/workbench_icon.h"
#include "ui/dialogs.h"
#include "ui/end_on_signals.h"
#include "ui/main_form.h"

namespace {

volatile std::sig_atomic_t InterruptSeen = 0;

void OnInterrupt(int) {
    InterruptSeen = 1;
}

int RunCommandLine(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    // Ctrl+C stops a file job between chunks, so it ends the way a failed one does.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const char* key = std::getenv(KeyVariableName);
    CommandStreams io{std::cin, std::cout, std::cerr};
    io.ErrIsTerminal = isatty(STDERR_FILENO) == 1;
    if (key != nullptr) {
        io.KeyVariable = key;
    }
    io.Interrupted = [] { return InterruptSeen != 0; };
    const int status = RunCommand(std::vector<std::string>(argv, argv + argc), io);
    std::cout.flush();
    return std::cout.fail() ? ExitFailed : status;
}

// Qt aborts when it finds no display; say so plainly instead.
bool HasDisplay(int argc, char* argv[]) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return NamesPlatform(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (ChooseLaunchMode(argc, argv) == LaunchMode::Command) {
        return RunCommandLine(argc, argv);
    }
    if (!HasDisplay(argc, argv)) {
        std::fputs(
            "xxtea-workbench: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the "
            "window cannot open.\nStart it from a desktop session, or under Xvfb: "
            "xvfb-run xxtea-workbench\nThe commands need no display: xxtea-workbench --help\n",
            stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("XXTEA Workbench");
    QTranslator qtTranslations;
    InstallQtTranslations(qtTranslations, QLocale());
    // Boxes and dialogs carry the icon too; on Wayland the desktop finds it through the entry.
    QApplication::setWindowIcon(WorkbenchIcon());
    QGuiApplication::setDesktopFileName("xxtea-workbench");
    QtDialogs dialogs;
    const EndOnSignals endOnSignals;
    TForm1 form(dialogs);
    form.show();
    const int status = QApplication::exec();
    endOnSignals.EndBySignal();
    return status;
}
