// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The classic look of a dialog form, for any window laid out by pixels: its pixel-sized fonts,
// controls placed with their name, place and caption, memos that scroll, and group boxes
// framed through their caption.

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <type_traits>

class QFont;
class QWidget;

// The classic dialog font, requested by pixel size so the layout does not grow with the
// screen's text size. Where a family is missing, a sans serif of similar widths stands in.
QFont PixelFont(const QString& family, int pixelSize);

// Creates a control of kind W on `parent` with its name, place and caption or starting text.
// Labels size themselves to their caption, so only their position counts.
template <typename W>
W* Place(QWidget* parent, const char* name, const QRect& geometry, const QString& text = {}) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    if constexpr (std::is_same_v<W, QGroupBox>) {
        widget->setTitle(text);
    } else if constexpr (std::is_same_v<W, QPlainTextEdit>) {
        widget->setPlainText(text);
    } else if constexpr (requires { widget->setText(text); }) {
        widget->setText(text);
    }
    if constexpr (std::is_same_v<W, QLabel>) {
        // Sized to the caption as shown: Qt makes a label with an Alt+letter some pixels wider,
        // which would reach into the field beside it.
        widget->setText(QString(text).remove(u'&'));
        widget->adjustSize();
        widget->setText(text);
    }
    return widget;
}

// A memo that keeps its lines unwrapped, shows both scroll bars and lets Tab move on.
void ConfigureMemo(QPlainTextEdit* memo);

// A group box in the classic frame.
void ConfigureGroupBox(QGroupBox* box);
