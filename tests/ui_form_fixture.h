#pragma once
// A fresh, shown window per test, wired to recording dialogs. Every box a test causes must be
// taken and checked by the test; one left over fails it.

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <memory>

#include "tests/recording_dialogs.h"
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
    // The boxes shown, by kind and text; tests of the notes take the boxes and look at them
    // whole.
    void ExpectBoxes(const std::vector<RecordingDialogs::Box>& expected) {
        std::vector<RecordingDialogs::Box> shown = dialogs.TakeBoxes();
        for (RecordingDialogs::Box& box : shown) {
            box.Note.clear();
        }
        EXPECT_EQ(shown, expected);
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};
