#include "ui/screen_fit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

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
    // Tab goes from control to control, and the area scrolls to show each one it reaches.
    scrolling->setFocusPolicy(Qt::NoFocus);
    scrolling->setWidget(layout);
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
