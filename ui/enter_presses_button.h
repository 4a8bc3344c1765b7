// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Return and the keypad's Enter press the push button that has the focus, as Space does: so it
// is on GTK desktops and elsewhere, while Qt does it only inside dialogs. And the quit key.

class QWidget;

// For every push button inside `window` at the time of the call.
void LetEnterPressButtons(QWidget* window);

// The platform's quit key (Ctrl+Q where it names none) pressed in `widget` (`window` itself, or
// a dialog over it) closes `window` as its close button does.
void LetQuitKeyClose(QWidget* widget, QWidget* window);
