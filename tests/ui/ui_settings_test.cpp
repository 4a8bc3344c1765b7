// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The program remembers nothing between runs: choosing a file in Qt's own open dialog leaves
// no file in the user's configuration folders. A process of its own, so that Qt learns where
// user settings go from the throw-away HOME and XDG_CONFIG_HOME set here.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_files.h"
#include "ui/dialogs.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenDialogTest, ChoosingAFileLeavesNoSettingsBehind) {
    const ScratchFolder scratch("ui_settings");
    const fs::path& home = scratch.Path();
    const fs::path documents = home / "Documents";
    fs::create_directories(documents);
    const fs::path chosen = documents / "a.txt";
    std::ofstream(chosen) << "x";
    ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1), 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "ui_settings_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    // The user picks the file as soon as the dialog shows.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(QString::fromStdString(chosen.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    user.start(10);
    QtDialogs dialogs;
    const std::optional<QString> path =
        dialogs.OpenFile(nullptr, {"Select File", "Text Files|*.txt|All Files|*.*",
                                   QString::fromStdString(documents.string()), ""});
    user.stop();
    EXPECT_EQ(path, QString::fromStdString(chosen.string()));

    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_directory() && entry.path() != chosen) {
            left.push_back(entry.path().string());
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
