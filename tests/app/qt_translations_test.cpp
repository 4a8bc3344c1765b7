// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The standard dialogs' buttons come out in the desktop's language once Qt's catalogue is in.

#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <string>

namespace {

std::string CancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().toStdString();
}

TEST(QtTranslations, GermanDialogsSayAbbrechen) {
    const std::string english = CancelText();
    ASSERT_EQ(english, "Cancel");
    {
        QTranslator translator;
        ASSERT_TRUE(InstallQtTranslations(translator, QLocale(QLocale::German, QLocale::Germany)))
            << "Qt's translations come with qt6-translations-l10n";
        EXPECT_EQ(CancelText(), "Abbrechen");
        QCoreApplication::removeTranslator(&translator);
    }
    EXPECT_EQ(CancelText(), english);
}

}  // namespace
