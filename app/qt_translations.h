// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Qt's own translations (qt6-translations-l10n), so that the standard dialogs and buttons
// speak the desktop's language; the program's own texts stay as they are.

#include <QLocale>
#include <QTranslator>

// Loads Qt's catalogue for `locale` from Qt's translations folder into `translator` and
// installs it in the application. False when there is none for that language (the package is
// not installed, or Qt has no translation for it): Qt's English texts then stay.
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale);
