// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's icon, compiled in from app/xxtea-workbench.svg: the same drawing that is
// installed for the menu entry. Drawing it needs Qt's SVG plugins at run time (libqt6svg6).

#include <QIcon>

// Where the drawing lives among the program's resources.
inline constexpr char WorkbenchIconResource[] = ":/icons/xxtea-workbench.svg";

// The icon for the window's title bar and task switcher.
QIcon WorkbenchIcon();
