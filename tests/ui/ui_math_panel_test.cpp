// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/ui_form_fixture.h"

namespace {

using MathPanelTest = FormTest;

// On every locale: x starts written with the separator its field reads.
TEST_F(MathPanelTest, DefaultsGiveTheKnownResult) {
    const std::pair<QString, QString> cases[] = {
        {".", "-0.399455815905235"},
        {",", "-0,399455815905235"},
        {QString(QChar(0x066B)), "-0" + QString(QChar(0x066B)) + "399455815905235"},
    };
    for (const auto& [separator, result] : cases) {
        SCOPED_TRACE(separator.toStdString());
        MakeForm(separator);
        EXPECT_EQ(form->edDouble->text(), "743312921" + separator + "2573");
        QTest::mouseClick(form->btCalc, Qt::LeftButton);
        EXPECT_EQ(form->edResult->text(), result);
    }
}

// The window as the program makes it, with the user's separator, calculates its starting
// values; ui_in_locale.sh runs this under a German locale as well, naming the separator that
// locale must give.
TEST_F(MathPanelTest, StartingValuesCalculateInTheUsersLocale) {
    const QString separator = SystemDecimalSeparator();
    if (qEnvironmentVariableIsSet("XXTEA_EXPECT_SEPARATOR")) {
        ASSERT_EQ(separator, qEnvironmentVariable("XXTEA_EXPECT_SEPARATOR"));
    }
    MakeForm(separator);
    QTest::mouseClick(form->btCalc, Qt::LeftButton);
    EXPECT_EQ(form->edResult->text(), "-0" + separator + "399455815905235");
    EXPECT_EQ(form->edDouble->text(), "743312921" + separator + "2573");
}

// The window reads and writes numbers with the C library's separator for the user's locale, as
// the command line's calc does: separator_in_locales.sh runs this under C, de_DE, fr_FR and
// ar_EG (whose C library separator is '.', so 1.5 is read there, whatever Qt's locale says).
TEST_F(MathPanelTest, TheLocalesSeparatorIsReadAndShown) {
    const QString separator = SystemDecimalSeparator();
    if (qEnvironmentVariableIsSet("XXTEA_EXPECT_SEPARATOR")) {
        ASSERT_EQ(separator, qEnvironmentVariable("XXTEA_EXPECT_SEPARATOR"));
    }
    const QString other = separator == "." ? "," : ".";
    MakeForm(separator);
    EXPECT_EQ(form->edDouble->text(), "743312921" + separator + "2573");
    EXPECT_TRUE(form->edDouble->toolTip().startsWith("A decimal number, with '" + separator + "'"))
        << form->edDouble->toolTip().toStdString();
    form->edDouble->setText("1" + separator + "5");
    form->ed64bitInt->setText("2");
    QTest::mouseClick(form->btCalc, Qt::LeftButton);
    EXPECT_EQ(form->edResult->text(), "0" + separator + "902267594099095");
    form->edDouble->setText("1" + other + "5");
    QTest::mouseClick(form->btCalc, Qt::LeftButton);
    ExpectBoxes({ErrorBox("'1" + other + "5' is not a valid floating point value.")});
}

// Enter in either number field calculates, as the button does, errors included.
TEST_F(MathPanelTest, EnterInANumberFieldCalculates) {
    for (QLineEdit* field : {form->edDouble, form->ed64bitInt}) {
        SCOPED_TRACE(field->objectName().toStdString());
        form->edResult->clear();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(form->edResult->text(), "-0.399455815905235");
    }
    form->ed64bitInt->setText("0");
    QTest::keyClick(form->edDouble, Qt::Key_Enter);
    ExpectBoxes({ErrorBox("Floating point division by zero.")});
}

TEST_F(MathPanelTest, ResultsAndErrorsForEachSeparator) {
    struct Case {
        QString separator;
        QString x;
        QString y;
        QString result;  // empty: an error box with `shown`, the result field unchanged
        QString shown;
    };
    const Case cases[] = {
        {",", "743312921,2573", "-1344567890123456789", "-0,399455815905235", ""},
        {".", "743312921,2573", "-1344567890123456789", "",
         "'743312921,2573' is not a valid floating point value."},
        {".", "0", "5", "0", ""},
        {".", "0", "-5", "0", ""},
        {".", "743312921.2573", "0", "", "Floating point division by zero."},
        {".", "0", "0", "", "Invalid floating point operation."},
        {".", "0", "9223372036854775808", "",
         "'9223372036854775808' is not a valid integer value."},
        // Neither field is trimmed for the parses; each decides on blanks itself.
        {".", "0", "5 ", "", "'5 ' is not a valid integer value."},
        // x itself does not fit a double, then x squared does not.
        {".", "1e400", "1", "", "Floating point overflow."},
        {".", "1e200", "1", "", "Floating point overflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.separator + " " + c.x + " / " + c.y).toStdString());
        MakeForm(c.separator);
        form->edDouble->setText(c.x);
        form->ed64bitInt->setText(c.y);
        form->edResult->setText("previous");
        QTest::mouseClick(form->btCalc, Qt::LeftButton);
        if (c.result.isEmpty()) {
            ExpectBoxes({ErrorBox(c.shown)});
            EXPECT_EQ(form->edResult->text(), "previous");
        } else {
            ExpectBoxes({});
            EXPECT_EQ(form->edResult->text(), c.result);
        }
    }
}

}  // namespace
