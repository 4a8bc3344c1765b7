// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale) {
    // "qtbase" holds the widgets' and dialogs' texts; the "qt" catalogue would pull in every
    // other Qt module's as well.
    if (!translator.load(locale, "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}
