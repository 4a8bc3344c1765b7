// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The window's controls made from the form's description: each control of its kind on its
// panel with its name, place and starting text, the labels tied to their fields, the fields'
// names and descriptions for a screen reader, the tab order, and the fonts and colours; the
// whole form mirrored when it is laid out right to left.

#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <string_view>

// Builds every control of the form on `client`; `separator` is the user's decimal separator,
// which the computed starting texts and the descriptions show.
void BuildFormControls(QWidget* client, std::string_view separator);

// The control named `name` that BuildFormControls made on `client`.
template <typename W>
W* FormWidget(const QWidget* client, std::string_view name) {
    W* widget =
        client->findChild<W*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (widget == nullptr) {
        throw std::logic_error("the form has no control " + std::string(name) + " of that kind");
    }
    return widget;
}
