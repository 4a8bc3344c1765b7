// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/form_widgets.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <vector>

#include "panels/form_layout.h"
#include "text/translation.h"
#include "ui/classic_look.h"

namespace {

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakeControl(QWidget* parent, const FormControl& control, std::string_view separator) {
    const QByteArray name(control.Name.data(), static_cast<qsizetype>(control.Name.size()));
    const QRect place(control.Place.X, control.Place.Y, control.Place.Width, control.Place.Height);
    const QString text = FromStd(StartingTextOf(control, separator));
    switch (control.Kind) {
        case ControlKind::Panel:
            return Place<QGroupBox>(parent, name.constData(), place, text);
        case ControlKind::Label:
            return Place<QLabel>(parent, name.constData(), place, text);
        case ControlKind::LineEdit:
            return Place<QLineEdit>(parent, name.constData(), place, text);
        case ControlKind::Memo:
            return Place<QPlainTextEdit>(parent, name.constData(), place, text);
        case ControlKind::PushButton:
            return Place<QPushButton>(parent, name.constData(), place, text);
        case ControlKind::RadioButton:
            return Place<QRadioButton>(parent, name.constData(), place, text);
        case ControlKind::CheckBox:
            return Place<QCheckBox>(parent, name.constData(), place, text);
        case ControlKind::ComboBox:
            return Place<QComboBox>(parent, name.constData(), place, text);
    }
    throw std::logic_error("a control of no known kind");
}

QColor ToQColor(const FormColour& colour) {
    return {colour.Red, colour.Green, colour.Blue};
}

// The fonts of the controls that differ from the form's; a label is sized to its caption again
// in its own font.
void ApplyFonts(const QWidget* client) {
    for (const FormControl& control : FormControls()) {
        if (const std::optional<FormFont> font = ControlFont(control.Name)) {
            QFont shown = PixelFont(FromStd(font->Family), font->PixelSize);
            shown.setUnderline(font->Underline);
            auto* widget = FormWidget<QWidget>(client, control.Name);
            widget->setFont(shown);
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->adjustSize();
            }
        }
    }
    auto* result = FormWidget<QLineEdit>(client, "edResult");
    QPalette palette = result->palette();
    palette.setColor(QPalette::Base, ToQColor(ResultBackground));
    palette.setColor(QPalette::Text, ToQColor(ResultText));
    result->setPalette(palette);
}

// A screen reader announces a field by the label tied to it and by its own name, and reads
// what it takes; the label's Alt+letter moves the focus there.
void ApplyNamesAndBuddies(const QWidget* client, std::string_view separator) {
    for (const FormControl& control : FormControls()) {
        auto* widget = FormWidget<QWidget>(client, control.Name);
        if (!control.Buddy.empty()) {
            FormWidget<QLabel>(client, control.Name)
                ->setBuddy(FormWidget<QWidget>(client, control.Buddy));
        }
        if (!control.AccessibleName.empty()) {
            widget->setAccessibleName(QString::fromUtf8(Translated(control.AccessibleName.data())));
        }
        const std::string description = FieldDescription(control.Name, separator);
        if (!description.empty()) {
            widget->setAccessibleDescription(FromStd(description));
            widget->setToolTip(FromStd(description));
        }
    }
}

void ApplyTabOrder(const QWidget* client) {
    QWidget* previous = nullptr;
    for (const std::string_view name : FormTabOrder()) {
        QWidget* widget = FormWidget<QWidget>(client, name);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

// Laid out right to left (-reverse, or a right-to-left language), the form is mirrored as a
// whole; each control then lays its own text out right to left. Labels have their sizes by now.
void MirrorIfRightToLeft(const QWidget* client) {
    if (!client->isRightToLeft()) {
        return;
    }
    for (const FormControl& control : FormControls()) {
        auto* widget = FormWidget<QWidget>(client, control.Name);
        const ControlPlace place = MirroredPlace(control, widget->width());
        widget->move(place.X, place.Y);
    }
}

}  // namespace

void BuildFormControls(QWidget* client, std::string_view separator) {
    // Panels come first in the description, so each control's panel exists when it is made.
    for (const FormControl& control : FormControls()) {
        QWidget* parent =
            control.Panel.empty() ? client : FormWidget<QGroupBox>(client, control.Panel);
        MakeControl(parent, control, separator);
    }
    ApplyFonts(client);
    MirrorIfRightToLeft(client);
    ApplyNamesAndBuddies(client, separator);
    ApplyTabOrder(client);
}
