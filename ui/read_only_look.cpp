// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/read_only_look.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace {

template <typename Field>
void Show(Field* field, bool readOnly) {
    field->setReadOnly(readOnly);
    // Back to the inherited palette first, so the colour is chosen from it and not from the
    // read-only look of an earlier call.
    field->setPalette(QPalette());
    if (!readOnly) {
        return;
    }
    QPalette palette = field->palette();
    const QColor disabledBase = palette.color(QPalette::Disabled, QPalette::Base);
    palette.setColor(QPalette::Base, disabledBase != palette.color(QPalette::Active, QPalette::Base)
                                         ? disabledBase
                                         : palette.color(QPalette::Window));
    field->setPalette(palette);
}

}  // namespace

void SetReadOnlyShown(QLineEdit* field, bool readOnly) {
    Show(field, readOnly);
}

void SetReadOnlyShown(QPlainTextEdit* field, bool readOnly) {
    Show(field, readOnly);
}
