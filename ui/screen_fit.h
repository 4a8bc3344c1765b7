// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// How a window whose layout has a fixed size fits the screen it opens on: at the layout's size
// where the screen holds it, else smaller with the layout scrolling inside, so that every
// control stays in reach on any screen.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window whose frame wants to be at `frame` opens: there, when the screen's free area
// holds it; else moved just far enough to fit, and never past the area's left or top edge.
QPoint PositionOnScreen(const QRect& frame, const QRect& available);

// The client size a window opens at: the layout's, or as much of it as the free area holds once
// the frame (`frameMargins`, both sides together) is taken off; never less than 1 x 1.
QSize ClientSizeOnScreen(const QSize& layout, const QSize& frameMargins, const QSize& available);

// Puts `layout` (its size fixed) into a frameless scroll area that fills `window`, then sizes
// the window by ClientSizeOnScreen for the screen at `frame`'s top left, where its frame wants
// to be `frame` around the whole layout, and places it there by PositionOnScreen. The window
// can then be resized between that size and the layout's, never past it. It opens showing the
// layout's top left; a control that gets the focus after that is scrolled into view.
void FitWindowToScreen(QWidget* window, QWidget* layout, const QRect& frame);
