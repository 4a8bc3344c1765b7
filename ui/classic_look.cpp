// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/classic_look.h"

#include <QFont>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

QFont PixelFont(const QString& family, int pixelSize) {
    static const bool substitutesInstalled = [] {
        const QStringList similarSans{"Liberation Sans", "Arimo",     "Arial",
                                      "Nimbus Sans",     "Helvetica", "DejaVu Sans"};
        QFont::insertSubstitutions("MS Sans Serif", similarSans);
        QFont::insertSubstitutions("Tahoma", similarSans);
        return true;
    }();
    (void)substitutesInstalled;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void ConfigureMemo(QPlainTextEdit* memo) {
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in every other field of the window.
    memo->setTabChangesFocus(true);
}

void ConfigureGroupBox(QGroupBox* box) {
    // The classic frame runs through the middle of the caption, so the first row of controls
    // keeps clear of the frame line. The style is not passed on to the box's controls.
    static QStyle* const classicFrame = QStyleFactory::create("Windows");
    if (classicFrame != nullptr) {
        box->setStyle(classicFrame);
    }
}
