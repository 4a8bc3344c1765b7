/*
 * Makes a fresh QIcon from the drawing's resource path on each call.
 */
#include "app/workbench_icon.h"

#include <QString>

QIcon WorkbenchIcon() {
    return QIcon(QString::fromLatin1(WorkbenchIconResource));
}
