// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// A fresh, shown window per test, wired to recording dialogs. Every box a test causes must be
// taken and checked by the test; one left over fails it.

#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <memory>

#include "tests/ui/recording_dialogs.h"
#include "ui/main_form.h"

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeForm("."); }

    void TearDown() override {
        EXPECT_EQ(dialogs.TakeBoxes(), std::vector<RecordingDialogs::Box>{})
            << "boxes no test looked at";
        EXPECT_TRUE(dialogs.openAnswers.empty()) << "open dialog answers left unused";
    }

    // A window as the program starts it, reading and writing numbers with `separator`.
    void MakeForm(const QString& separator) {
        form.reset();
        // The program starts with no vector armed.
        ExpectedCiphertext.clear();
        form = std::make_unique<TForm1>(dialogs, separator);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    static RecordingDialogs::Box ErrorBox(const QString& text) {
        return {RecordingDialogs::BoxKind::Error, text};
    }
    static RecordingDialogs::Box InformationBox(const QString& text) {
        return {RecordingDialogs::BoxKind::Information, text};
    }
    // The question before `output` (a full path) is replaced.
    static RecordingDialogs::Box ReplaceQuestionBox(const QString& output) {
        return {RecordingDialogs::BoxKind::Question,
                QString("'%1' already exists. Replace it?").arg(output)};
    }
    // The boxes shown, by kind and text; tests of the notes take the boxes and look at them
    // whole.
    void ExpectBoxes(const std::vector<RecordingDialogs::Box>& expected) {
        std::vector<RecordingDialogs::Box> shown = dialogs.TakeBoxes();
        for (RecordingDialogs::Box& box : shown) {
            box.Note.clear();
        }
        EXPECT_EQ(shown, expected);
    }

    // A read-only field's background is the palette's disabled base colour, or the window's
    // where that base is no different; an editable one's is the base of the panel around it.
    static void ExpectLooksReadOnly(QWidget* field, bool readOnly) {
        // What the field paints its background with: a memo's viewport, a line edit itself.
        auto* memo = qobject_cast<QPlainTextEdit*>(field);
        QWidget* painted = memo != nullptr ? memo->viewport() : field;
        const QColor shown = painted->palette().color(QPalette::Active, QPalette::Base);
        const QPalette around = field->parentWidget()->palette();
        const QColor editable = around.color(QPalette::Active, QPalette::Base);
        const QColor disabled = around.color(QPalette::Disabled, QPalette::Base);
        if (readOnly) {
            EXPECT_NE(shown, editable) << field->objectName().toStdString();
            EXPECT_EQ(shown, disabled != editable ? disabled : around.color(QPalette::Window))
                << field->objectName().toStdString();
        } else {
            EXPECT_EQ(shown, editable) << field->objectName().toStdString();
        }
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};
