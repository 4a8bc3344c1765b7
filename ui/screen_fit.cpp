// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/screen_fit.h"

#include <QApplication>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

QPoint PositionOnScreen(const QRect& frame, const QRect& available) {
    // Moved back by what sticks out right and below, but never past the left or top edge, so
    // the caption and the first controls stay in reach when the window is the larger.
    const int x = std::min(frame.x(), available.x() + available.width() - frame.width());
    const int y = std::min(frame.y(), available.y() + available.height() - frame.height());
    return {std::max(x, available.x()), std::max(y, available.y())};
}

QSize ClientSizeOnScreen(const QSize& layout, const QSize& frameMargins, const QSize& available) {
    return layout.boundedTo(available - frameMargins).expandedTo(QSize(1, 1));
}

void FitWindowToScreen(QWidget* window, QWidget* layout, const QRect& frame) {
    auto* scrolling = new QScrollArea(window);
    scrolling->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, never to the area itself.
    scrolling->setFocusPolicy(Qt::NoFocus);
    scrolling->setWidget(layout);
    // The control that gets the focus, by Tab or otherwise, scrolls into view whole (Qt's own
    // scrolling shows only a field's text cursor). The first one, which the window gives the
    // focus to as it opens, does not: the window opens at the layout's top left, as a document
    // opens at its start.
    QObject::connect(
        qApp, &QApplication::focusChanged, scrolling,
        [scrolling, opened = false](QWidget*, QWidget* now) mutable {
            if (now == nullptr || !scrolling->widget()->isAncestorOf(now)) {
                return;
            }
            if (!std::exchange(opened, true)) {
                return;
            }
            // Room for a label above or beside the control as well.
            constexpr int Margin = 24;
            const QRect shown(now->mapTo(scrolling->widget(), QPoint(0, 0)), now->size());
            scrolling->ensureVisible(shown.center().x(), shown.center().y(),
                                     shown.width() / 2 + Margin, shown.height() / 2 + Margin);
        });
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scrolling);

    const QSize margins = frame.size() - layout->size();
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : frame;
    const QSize client = ClientSizeOnScreen(layout->size(), margins, available.size());
    window->setMinimumSize(client);
    window->setMaximumSize(layout->size());
    window->resize(client);
    window->move(PositionOnScreen(QRect(frame.topLeft(), client + margins), available));
}
