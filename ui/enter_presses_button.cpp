// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/enter_presses_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace {

class EnterPressesButton : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with Ctrl, Shift or Alt keeps whatever else it means.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        // A held key presses once, not once per repeat.
        if (!key->isAutoRepeat()) {
            static_cast<QPushButton*>(watched)->click();
        }
        return true;
    }
};

}  // namespace

// The window owns the filter, as Qt's parent, and deletes it with itself.
void LetEnterPressButtons(QWidget* window) {
    auto* filter = new EnterPressesButton(window);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->installEventFilter(filter);
    }
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the analyzer knows no Qt parents

void LetQuitKeyClose(QWidget* widget, QWidget* window) {
    const QKeySequence platform(QKeySequence::Quit);
    const QKeySequence quit = platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
    QObject::connect(new QShortcut(quit, widget), &QShortcut::activated, window,
                     [window] { window->close(); });
}
