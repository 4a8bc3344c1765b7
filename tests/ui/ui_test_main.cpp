// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window's tests run the real widgets; without a display they draw offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include "text/translation.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("XXTEA Workbench");
    // A run under a translated locale (XXTEA_WORKBENCH_LOCALEDIR) reads the build's
    // catalogues, as the window's program does.
    if (const char* folder = CatalogueFolder(nullptr)) {
        UseCatalogues(folder, true);
    }
    return RUN_ALL_TESTS();
}
