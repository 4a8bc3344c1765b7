// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Bad texts in every editable field of the three panels. Each press of the panel's button
// ends in the defined error box or result, never in a crash or a hang, and the window goes on
// working: after every case the fields get valid texts back and the same button works again.
// The texts of megabytes would take minutes if any step grew faster than linearly with the
// length of a text.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "block/block_text.h"
#include "tests/ui/ui_form_fixture.h"
#include "text/characters.h"
#include "ui/dialogs.h"

namespace {

// QLineEdit's default maxLength: a longer text set into a line edit is cut to this.
constexpr qsizetype LineEditMax = 32767;
constexpr qsizetype Megabyte = qsizetype{1} << 20;

QString Utf8(const char* bytes) {
    return QString::fromUtf8(bytes);
}

const QString Ctl01 = QChar(0x01);
const QString Del = QChar(0x7F);
const QString RtlMark = QChar(0x200F);

// Messages show the typed text's control characters as escapes (tested in text_test.cpp).
QString Visible(const QString& shown) {
    return QString::fromStdString(VisibleText(shown.toStdString()));
}

QString IntegerRefusal(const QString& shown) {
    return "'" + Visible(shown) + "' is not a valid integer value.";
}

QString HexWordRefusal(const QString& text) {
    return IntegerRefusal("$" + text);
}

QString FloatRefusal(const QString& shown) {
    return "'" + Visible(shown) + "' is not a valid floating point value.";
}

// Megabytes of text as a person would paste it into a memo: many lines.
QString Lines(qsizetype bytes, const QString& line) {
    QString text;
    text.reserve(bytes + line.size() + 1);
    while (text.size() < bytes) {
        text += line;
        text += u'\n';
    }
    return text;
}

enum class Panel { File, BlockEncrypt, BlockDecrypt, Math };

class BadInputTest : public FormTest {
  protected:
    struct Case {
        const char* label;
        QWidget* field;
        QString text;
        std::vector<RecordingDialogs::Box> boxes;
        std::optional<QString> output;  // the panel's output afterwards; nothing: unchanged
        bool fieldAtFault = false;      // the box is about the field's text
    };
    // The error box with `message` about the field's text, which then has the focus, all of it
    // selected; the panel's output stays as it was.
    static Case Refused(const char* label, QWidget* field, const QString& text,
                        const QString& message) {
        return {label, field, text, {ErrorBox(message)}, std::nullopt, true};
    }
    // The error box with `message` about the calculation, not about a text.
    static Case Fails(const char* label, QWidget* field, const QString& text,
                      const QString& message) {
        return {label, field, text, {ErrorBox(message)}, std::nullopt};
    }
    // No box, and `output` as the panel's output.
    static Case Gives(const char* label, QWidget* field, const QString& text,
                      const QString& output) {
        return {label, field, text, {}, output};
    }
    // The file panel's information box, and `output` as the names of the encrypted files.
    static Case Says(const char* label, QWidget* field, const QString& text, const QString& message,
                     const QString& output = "") {
        return {label, field, text, {InformationBox(message)}, output};
    }

    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        inputPath = QDir(folder.path()).filePath("in.txt");
        QFile input(inputPath);
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        ASSERT_EQ(input.write("some plain text"), 15);
        input.close();
        form->edFilename->setText(inputPath);
        form->memoCiphertext->setPlainText(ZeroBlockEncrypted);
        for (QWidget* field : EditableFields()) {
            defaults[field] = TextOf(field);
        }
    }

    // QTemporaryDir cannot remove a file whose name is no UTF-8, so the folder goes by its
    // bytes.
    void TearDown() override {
        const std::filesystem::path path = QFile::encodeName(folder.path()).toStdString();
        std::error_code error;
        std::filesystem::remove_all(path, error);
        EXPECT_FALSE(error) << error.message();
        EXPECT_FALSE(std::filesystem::exists(path)) << path << " left behind";
        FormTest::TearDown();
    }

    std::vector<QWidget*> EditableFields() const {
        return {form->edFilename, form->edKKey1,       form->edKKey2,        form->edKKey3,
                form->edKKey4,    form->edKey1,        form->edKey2,         form->edKey3,
                form->edKey4,     form->memoPlainText, form->memoCiphertext, form->edDouble,
                form->ed64bitInt};
    }

    Panel PanelOf(QWidget* field) const {
        for (QWidget* f :
             {form->edFilename, form->edKKey1, form->edKKey2, form->edKKey3, form->edKKey4}) {
            if (field == f) {
                return Panel::File;
            }
        }
        if (field == form->memoCiphertext) {
            return Panel::BlockDecrypt;
        }
        if (field == form->edDouble || field == form->ed64bitInt) {
            return Panel::Math;
        }
        return Panel::BlockEncrypt;
    }

    QPushButton* ButtonOf(Panel panel) const {
        switch (panel) {
            case Panel::File:
                return form->btEncDec;
            case Panel::BlockEncrypt:
                return form->btEncBlock;
            case Panel::BlockDecrypt:
                return form->btDecBlock;
            case Panel::Math:
                break;
        }
        return form->btCalc;
    }

    static QString TextOf(QWidget* field) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            return edit->text();
        }
        return static_cast<QPlainTextEdit*>(field)->toPlainText();
    }

    // `field` has the window's focus and its whole text is selected, so typing replaces it.
    // The window's focus, not the application's: the offscreen platform does not always give
    // the window its activation back after a progress dialog of a job on a loaded machine,
    // and where the caret goes is what is checked here.
    static void ExpectFocusedAllSelected(QWidget* field) {
        EXPECT_EQ(field->window()->focusWidget(), field);
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            EXPECT_EQ(edit->selectedText(), edit->text());
        } else {
            const QTextCursor cursor = static_cast<QPlainTextEdit*>(field)->textCursor();
            EXPECT_EQ(cursor.selectionStart(), 0);
            EXPECT_EQ(cursor.selectionEnd(), TextOf(field).size());
        }
    }

    static void SetText(QWidget* field, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setText(text);
        } else {
            static_cast<QPlainTextEdit*>(field)->setPlainText(text);
        }
    }

    // The .enc files of the folder, in order. Listed by the C++ library, byte by byte: the
    // folder holds a name that is not UTF-8 on purpose, and QDir of Qt 6.8 loses other entries
    // of a folder that holds one.
    QStringList Outputs() const {
        QStringList names;
        for (const auto& entry :
             std::filesystem::directory_iterator(QFile::encodeName(folder.path()).toStdString())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() > 4 && name.ends_with(".enc")) {
                names.push_back(QFile::decodeName(name.c_str()));
            }
        }
        names.sort();
        return names;
    }

    // What the panel's button changes: the encrypted files in the folder, or the text of the
    // panel's result field.
    QString Output(Panel panel) const {
        switch (panel) {
            case Panel::File:
                return Outputs().join(u'|');
            case Panel::BlockEncrypt:
                return form->memoCiphertext->toPlainText();
            case Panel::BlockDecrypt:
                return form->memoPlainText->toPlainText();
            case Panel::Math:
                break;
        }
        return form->edResult->text();
    }

    void MarkOutput(Panel panel) {
        switch (panel) {
            case Panel::File:
                for (const QString& name : Outputs()) {
                    ASSERT_TRUE(QFile::remove(QDir(folder.path()).filePath(name)));
                }
                return;
            case Panel::BlockEncrypt:
                return form->memoCiphertext->setPlainText("untouched");
            case Panel::BlockDecrypt:
                return form->memoPlainText->setPlainText("untouched");
            case Panel::Math:
                return form->edResult->setText("untouched");
        }
    }

    void RestoreDefaults() {
        for (const auto& [field, text] : defaults) {
            SetText(field, text);
        }
    }

    // With every field valid again, the panel's button does its work.
    void ExpectPanelWorks(Panel panel) {
        SCOPED_TRACE("the valid operation afterwards");
        RestoreDefaults();
        MarkOutput(panel);
        QTest::mouseClick(ButtonOf(panel), Qt::LeftButton);
        switch (panel) {
            case Panel::File:
                ExpectBoxes({InformationBox("Success!")});
                EXPECT_EQ(Output(panel), "in.txt.enc");
                return;
            case Panel::BlockEncrypt:
                ExpectBoxes({});
                EXPECT_EQ(Output(panel), ZeroBlockEncrypted);
                return;
            case Panel::BlockDecrypt:
                ExpectBoxes({});
                EXPECT_EQ(Output(panel), "0000000000000000");
                return;
            case Panel::Math:
                ExpectBoxes({});
                EXPECT_EQ(Output(panel), "-0.399455815905235");
                return;
        }
    }

    void Run(const Case& c) {
        SCOPED_TRACE(c.field->objectName().toStdString() + ": " + c.label);
        const Panel panel = PanelOf(c.field);
        RestoreDefaults();
        MarkOutput(panel);
        const QString before = Output(panel);
        SetText(c.field, c.text);
        QTest::mouseClick(ButtonOf(panel), Qt::LeftButton);
        ExpectBoxes(c.boxes);
        EXPECT_EQ(Output(panel), c.output.value_or(before));
        if (c.fieldAtFault) {
            ExpectFocusedAllSelected(c.field);
        } else {
            EXPECT_EQ(form->focusWidget(), ButtonOf(panel));
        }
        ExpectPanelWorks(panel);
    }

    // The block of 16 zero digits under the block panel's starting key.
    static inline const QString ZeroBlockEncrypted = "31E1DD346F27E1EC";

    static QString BlockEncrypted(const std::string& block, const std::array<std::string, 4>& key) {
        return QString::fromStdString(
            TransformHexBlock(block, {key[0], key[1], key[2], key[3]}, DirectionEncrypt));
    }

    QTemporaryDir folder;
    QString inputPath;
    std::map<QWidget*, QString> defaults;
};

// Texts that are no key word, no number and no integer: every key field and both number
// fields refuse them with their message naming the text (cut to what a line edit holds).
TEST_F(BadInputTest, KeyAndNumberFieldsRefuseTextsThatAreNoNumber) {
    const std::pair<const char*, QString> texts[] = {
        {"empty", ""},
        {"blanks", "   "},
        {"tab before", "\t1"},
        {"line break after", "1\n"},
        {"line break inside", "1\r\n2"},
        {"DEL", "1" + Del},
        {"0x01", Ctl01 + "1"},
        {"letters", Utf8("na\xc3\xafve")},
        {"emoji", Utf8("\xf0\x9f\x98\x80")},
        {"right-to-left mark", RtlMark + "1"},
        {"a megabyte of letters", QString(Megabyte, u'g')},
        {"a megabyte of blanks", QString(Megabyte, u' ')},
    };
    const std::pair<QLineEdit*, QString (*)(const QString&)> fields[] = {
        {form->edKKey1, HexWordRefusal}, {form->edKKey2, HexWordRefusal},
        {form->edKKey3, HexWordRefusal}, {form->edKKey4, HexWordRefusal},
        {form->edKey1, HexWordRefusal},  {form->edKey2, HexWordRefusal},
        {form->edKey3, HexWordRefusal},  {form->edKey4, HexWordRefusal},
        {form->edDouble, FloatRefusal},  {form->ed64bitInt, IntegerRefusal},
    };
    for (const auto& [field, refusal] : fields) {
        for (const auto& [label, text] : texts) {
            Run(Refused(label, field, text, refusal(text.left(LineEditMax))));
        }
    }
}

// With several fields at fault, the caret goes to the one the core names: the block before the
// key, the first bad key word, x before y; x that fits no double is about x as well.
TEST_F(BadInputTest, TheCaretGoesToTheFieldTheCoreNames) {
    struct Case {
        const char* label;
        std::vector<std::pair<QWidget*, QString>> texts;
        QPushButton* button;
        QString shown;
        QWidget* focused;
    };
    const QString badWord = "'$no' is not a valid integer value.";
    const Case cases[] = {
        {"block and key",
         {{form->memoPlainText, "00zz"}, {form->edKey3, "no"}},
         form->btEncBlock,
         "'$zz' is not a valid integer value.",
         form->memoPlainText},
        {"ciphertext and key",
         {{form->memoCiphertext, "0g"}, {form->edKey1, "no"}},
         form->btDecBlock,
         "'$0g' is not a valid integer value.",
         form->memoCiphertext},
        {"two block key words",
         {{form->edKey3, "no"}, {form->edKey4, "never"}},
         form->btEncBlock,
         badWord,
         form->edKey3},
        {"two file key words",
         {{form->edKKey4, "never"}, {form->edKKey2, "no"}},
         form->btEncDec,
         badWord,
         form->edKKey2},
        {"x and y",
         {{form->edDouble, "bad"}, {form->ed64bitInt, "y"}},
         form->btCalc,
         "'bad' is not a valid floating point value.",
         form->edDouble},
        {"x beyond a double",
         {{form->edDouble, "1e400"}, {form->ed64bitInt, "y"}},
         form->btCalc,
         "Floating point overflow.",
         form->edDouble},
        {"x squared beyond a double",
         {{form->edDouble, "1e200"}},
         form->btCalc,
         "Floating point overflow.",
         form->btCalc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RestoreDefaults();
        for (const auto& [field, text] : c.texts) {
            SetText(field, text);
        }
        QTest::mouseClick(c.button, Qt::LeftButton);
        ExpectBoxes({ErrorBox(c.shown)});
        if (c.focused == c.button) {
            EXPECT_EQ(form->focusWidget(), c.button);
        } else {
            ExpectFocusedAllSelected(c.focused);
        }
    }
}

// Results that depend on the field: the memos trim control characters at both ends and take
// at most 4096 digits, whatever the length of the text; huge numbers that parse are used.
TEST_F(BadInputTest, FieldsGiveTheirDefinedResultForOddTexts) {
    const QString tooLong = "Block is longer than 4096 hexadecimal digits.";
    const QString block = "0000000000000000";
    const QString blanks = Lines(4 * Megabyte, QString(63, u' '));
    const QString zeros(LineEditMax, u'0');
    const std::string k2 = "7f4a7c15", k3 = "f39cc060", k4 = "5cedc834";
    QWidget* const plain = form->memoPlainText;
    QWidget* const cipher = form->memoCiphertext;
    const Case cases[] = {
        Gives("empty", plain, "", ""),
        Gives("blanks and line breaks", plain, " \t\r\n \n", ""),
        Gives("megabytes of blanks", plain, blanks, ""),
        Refused("megabytes of digits", plain, Lines(4 * Megabyte, QString(63, u'0')), tooLong),
        Refused("a long line of digits", plain, QString(64 * 1024, u'0'), tooLong),
        Gives("the longest block", plain, QString(4096, u'0'),
              BlockEncrypted(std::string(4096, '0'), {"9e3779b9", k2, k3, k4})),
        Gives("control characters around", plain,
              Ctl01 + "\t" + QChar(0) + " " + block + " \x1f\r\n", ZeroBlockEncrypted),
        // DEL is no control character to Trim: last and unpaired it is dropped, first it
        // makes a bad pair.
        Gives("DEL after", plain, block + Del, ZeroBlockEncrypted),
        Refused("DEL before", plain, Del + block, IntegerRefusal("$" + Del + "0")),
        Refused("tab inside", plain, "00000000\t00000000", IntegerRefusal("$\t0")),
        Refused("0x01 inside", plain, "0000" + Ctl01 + "000", IntegerRefusal("$" + Ctl01 + "0")),
        // Pairs are of characters, so the message names a letter whole; a last unpaired one is
        // dropped like a digit.
        Gives("letter alone", plain, Utf8("\xc3\xa9"), ""),
        Refused("letter after a digit", plain, Utf8("0\xc3\xa9"),
                IntegerRefusal(Utf8("$0\xc3\xa9"))),
        Refused("emoji", plain,
                Utf8("\xf0\x9f\x98\x80"
                     "0"),
                IntegerRefusal(Utf8("$\xf0\x9f\x98\x80"
                                    "0"))),
        Refused("right-to-left mark", plain, RtlMark + block, IntegerRefusal("$" + RtlMark + "0")),
        Refused("megabytes of digits", cipher, Lines(4 * Megabyte, QString(63, u'F')), tooLong),
        Gives("megabytes of blanks", cipher, blanks, ""),
        Refused("emoji", cipher, Utf8("0\xf0\x9f\x98\x80"),
                IntegerRefusal(Utf8("$0\xf0\x9f\x98\x80"))),

        // A key word may have any number of leading zeros.
        Gives("zeros filling the field", form->edKey1, zeros,
              BlockEncrypted(block.toStdString(), {"0", k2, k3, k4})),
        Says("zeros filling the field", form->edKKey3, zeros, "Success!", "in.txt.enc"),
        Gives("zeros filling the field", form->edDouble, zeros, "0"),
        Fails("zeros filling the field", form->ed64bitInt, zeros,
              "Floating point division by zero."),
        Refused("a number beyond the range", form->edDouble, "1" + zeros.mid(1),
                FloatRefusal("1" + zeros.mid(1))),
        Refused("an integer beyond the range", form->ed64bitInt, QString(Megabyte, u'9'),
                IntegerRefusal(QString(LineEditMax, u'9'))),
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

// The name is used as typed. Names that no file has say "Failure!" and write nothing; names
// of any script and with control characters name their file like any other.
TEST_F(BadInputTest, FileNamesAreUsedAsTyped) {
    const QDir dir(folder.path());
    QWidget* const name = form->edFilename;
    std::vector<Case> cases = {
        Says("empty", name, "", "Failure!"),
        Says("blanks", name, "   ", "Failure!"),
        Says("a tab", name, "\t", "Failure!"),
        Says("line break after", name, inputPath + "\n", "Failure!"),
        Says("a megabyte of letters", name, dir.filePath(QString(Megabyte, u'n')), "Failure!"),
        Says("the folder", name, folder.path(), "Failure!"),
    };
    const QString names[] = {
        Utf8("na\xc3\xafve caf\xc3\xa9.txt"),
        Utf8("\xf0\x9f\x94\x91 key"),
        RtlMark + "rtl",
        " spaced ",
        "tab\tname",
        "line\nbreak",
        "ctl" + Ctl01 + Del,
    };
    for (const QString& fileName : names) {
        QFile file(dir.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("x"), 1);
        cases.push_back(
            Says("an existing odd name", name, file.fileName(), "Success!", fileName + ".enc"));
    }
    // A file whose name is not UTF-8 cannot be named by the field: its text holds a
    // replacement character instead of the byte, which names no file.
    const std::string latin1 = QFile::encodeName(dir.path()).toStdString() + "/caf\xe9";
    std::ofstream(latin1) << "x";
    cases.push_back(
        Says("a name that is not UTF-8", name, QFile::decodeName(latin1.c_str()), "Failure!"));
    for (const Case& c : cases) {
        Run(c);
    }
}

// A NUL character is a character of the text like any other: the message names the text
// after it as well, and a file name with it names no file. Here the texts are cut at the NUL
// on their way to the error box and to the file transform.
TEST_F(BadInputTest, ANulCharacterCutsNeitherTheMessageNorTheFileName) {
    const QString nul(QChar(0));
    const Case cases[] = {
        Refused("inside a key word", form->edKKey2, "84" + nul + "02916",
                HexWordRefusal("84" + nul + "02916")),
        Refused("first in a key word", form->edKey4, nul + "1", HexWordRefusal(nul + "1")),
        Refused("inside the block", form->memoPlainText, "00" + nul + "0000",
                IntegerRefusal("$" + nul + "0")),
        Refused("inside x", form->edDouble, "1" + nul + "5", FloatRefusal("1" + nul + "5")),
        Refused("inside y", form->ed64bitInt, "1" + nul + "5", IntegerRefusal("1" + nul + "5")),
        // Cut at the NUL, the name would be that of the input beside it.
        Says("after an existing name", form->edFilename, inputPath + nul + ".other", "Failure!"),
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

}  // namespace
