// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window's program, started by `xxtea-workbench` with no command. The known-answer table
// and the cipher engine's state are static and ready before main runs; then the application
// object, the window (whose creation fills the vector list), and the event loop until the
// window is closed. One file argument (a file manager's "Open with") becomes the file panel's
// file, as if chosen in its open dialog.

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/launch.h"
#include "app/qt_translations.h"
#include "app/workbench_icon.h"
#include "cipher/key_memory_platform.h"
#include "text/translation.h"
#include "ui/dialogs.h"
#include "ui/end_on_signals.h"
#include "ui/main_form.h"

namespace {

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

// The arguments Qt left, bar the program's name: none, or one file ("--" may come before it).
// Anything else is said on standard error, and nothing is returned.
std::optional<QStringList> FileArguments(QStringList arguments) {
    arguments.removeFirst();
    const bool endOfOptions = !arguments.isEmpty() && arguments.front() == u"--";
    if (endOfOptions) {
        arguments.removeFirst();
    }
    if (arguments.size() > 1) {
        (void)std::fprintf(stderr, "xxtea-workbench-window: %s\n",
                           Translated("takes at most one file"));
        return std::nullopt;
    }
    if (!endOfOptions && !arguments.isEmpty() && arguments.front().startsWith(u'-')) {
        const std::string message = Formatted(Translated("unknown option %s"),
                                              {'\'' + arguments.front().toStdString() + '\''});
        (void)std::fprintf(stderr, "xxtea-workbench-window: %s\n", message.c_str());
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before Qt starts: a key typed into a key field, even before the first job, is never
    // readable by another process of the same user (/proc/PID/mem, ptrace). Failing here is
    // said, and refused, by the key memory once a job needs the key.
    (void)MakeProcessUndumpable();
    // A file-size limit is an ordinary write failure of the job, not the end of the window.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    // Every text in the user's language, read as UTF-8 as the window reads every text; Qt sets
    // the rest of the locale when it starts.
    (void)std::setlocale(LC_MESSAGES, "");
    (void)std::setlocale(LC_CTYPE, "");
    UseCatalogues(CatalogueFolder(XXTEA_LOCALE_DIR), true);
    if (!HasDisplay(argc, argv)) {
        (void)std::fprintf(
            stderr, "xxtea-workbench: %s\n",
            Translated("no display found (DISPLAY and WAYLAND_DISPLAY are unset), so the window "
                       "cannot open.\nStart it from a desktop session, or under Xvfb: xvfb-run "
                       "xxtea-workbench\nThe commands need no display: xxtea-workbench --help"));
        return EXIT_FAILURE;
    }
    // The desktop matches the window to its entry by this name, not by the program's file.
    QCoreApplication::setApplicationName("xxtea-workbench");
    QApplication application(argc, argv);
    const std::optional<QStringList> files = FileArguments(QApplication::arguments());
    if (!files) {
        return 2;
    }
    QApplication::setApplicationDisplayName("XXTEA Workbench");
    QTranslator qtTranslations;
    InstallQtTranslations(qtTranslations, QLocale());
    // Boxes and dialogs carry the icon too; on Wayland the desktop finds it through the entry.
    QApplication::setWindowIcon(WorkbenchIcon());
    QGuiApplication::setDesktopFileName("xxtea-workbench");
    QtDialogs dialogs;
    // SIGTERM, SIGHUP and SIGINT cancel a running job and close the window without a box.
    const EndOnSignals endOnSignals;
    TForm1 form(dialogs);
    if (!files->isEmpty()) {
        form.OpenWith(QFileInfo(files->front()).absoluteFilePath());
    }
    form.show();
    const int status = QApplication::exec();
    endOnSignals.EndBySignal();
    return status;
}
