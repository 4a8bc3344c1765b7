// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/panel_fields.h"

#include <QLineEdit>
#include <QWidget>
#include <cstddef>

// Turns the field that a core error names into the widget to focus, looked up in a table that
// KeyFields or NumberFields fills for one kind of panel. Slots a builder leaves alone stay null,
// so a field foreign to the panel gives nullptr.
QWidget* PanelFields::At(FieldAtFault atFault) const {
    switch (atFault.Kind) {
        case Field::X:
            return X;
        case Field::Y:
            return Y;
        case Field::BlockText:
            return BlockText;
        case Field::KeyWord:
            // Key words count from 1: index 4 reads element 3, while 0 or 5 gives nullptr.
            if (atFault.Index >= 1 && atFault.Index <= static_cast<int>(KeyWords.size())) {
                return KeyWords.at(static_cast<size_t>(atFault.Index) - 1);
            }
            return nullptr;
        case Field::None:
            break;
    }
    return nullptr;
}

PanelFields KeyFields(const std::array<QLineEdit*, 4>& keyWords, QWidget* blockText) {
    PanelFields fields;
    fields.BlockText = blockText;
    fields.KeyWords = keyWords;
    return fields;
}

PanelFields NumberFields(QWidget* x, QWidget* y) {
    PanelFields fields;
    fields.X = x;
    fields.Y = y;
    return fields;
}
