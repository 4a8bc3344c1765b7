// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "app/workbench_icon.h"

#include <QString>

QIcon WorkbenchIcon() {
    return QIcon(QString::fromLatin1(WorkbenchIconResource));
}
