// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// Tells a screen reader a result wherever the focus is: the outcome of Calculate, of the block
// buttons and of a file job, which land in fields the user is not on (or in a box).

#include <QString>
#include <QWidget>

class Announcer : public QWidget {
  public:
    // An element of `window`, of no size and never focused, that says each announcement.
    explicit Announcer(QWidget* window);

    // Says `text` once. Qt 6.8 and later have an announcement event, which the bridge sends as
    // AT-SPI's Announcement signal. Before it (Debian 12's Qt 6.4, whose bridge drops
    // QAccessible::Alert and Orca 43, which knows no announcement) this element is a
    // notification: it takes the text as its name and says it is showing. Orca speaks an
    // object:state-changed:showing of a notification whatever has the focus, as "notification"
    // and its name, and keeps it in its notification history (scripts/default.py,
    // onShowingChanged); a name change it speaks only for the focused control, and text put
    // into a field that has no focus not at all.
    void Announce(const QString& text);
};
