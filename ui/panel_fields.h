// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The widgets of a panel by the fields the core names in its errors, so that the window puts
// the caret where the core found the fault.

#include <array>

#include "numeric/field_at_fault.h"

class QLineEdit;
class QWidget;

// A panel's fields by the core's names for them; nullptr where the panel has none.
struct PanelFields {
    QWidget* X = nullptr;
    QWidget* Y = nullptr;
    QWidget* BlockText = nullptr;
    std::array<QLineEdit*, 4> KeyWords{};

    // The widget of the field `atFault` names, or nullptr: no field, or none of this panel.
    QWidget* At(FieldAtFault atFault) const;
};

// The fields of a panel with four key words, and perhaps a block text.
PanelFields KeyFields(const std::array<QLineEdit*, 4>& keyWords, QWidget* blockText = nullptr);

// The fields of the math panel.
PanelFields NumberFields(QWidget* x, QWidget* y);

// Runs `work`, which reads the panel's `fields` in the core; when the core refuses one, the
// widget of the field its error names goes to `atFault`, and the error goes on.
template <typename Work>
decltype(auto) NotingFieldAtFault(const PanelFields& fields, QWidget*& atFault, Work&& work) {
    try {
        return work();
    } catch (const FieldError& error) {
        atFault = fields.At(error.AtFault());
        throw;
    }
}
