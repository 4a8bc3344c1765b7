// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The dialog seam's Qt side: how the real boxes show their texts, and the filter list of the
// open dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>

#include "tests/ui/recording_dialogs.h"
#include "ui/dialogs.h"
#include "ui/file_job_outcome.h"

namespace {

// QLineEdit's default maxLength: the longest text a field can put into a message.
constexpr qsizetype LineEditMax = 32767;

QString Utf8(const char* bytes) {
    return QString::fromUtf8(bytes);
}

// Messages as the window makes them from a whole field.
QString IntegerRefusal(const QString& shown) {
    return "'" + shown + "' is not a valid integer value.";
}

QString HexWordRefusal(const QString& text) {
    return IntegerRefusal("$" + text);
}

QString FloatRefusal(const QString& shown) {
    return "'" + shown + "' is not a valid floating point value.";
}

TEST(QtFileFilterTest, TurnsPairsIntoQtFiltersAndStarDotStarIntoEveryFile) {
    EXPECT_EQ(QtFileFilter("Text Files|*.txt|Office Documents|*.doc|All Files|*.*"),
              "Text Files (*.txt);;Office Documents (*.doc);;All Files (*)");
    EXPECT_EQ(QtFileFilter("Encoded files|*.enc"), "Encoded files (*.enc)");
    EXPECT_EQ(QtFileFilter("Texts|*.txt;*.text"), "Texts (*.txt *.text)");
    EXPECT_EQ(QtFileFilter(""), "");
}

const QString Ellipsis = QChar(0x2026);
const QString Break = QChar(0x200B);

TEST(ElideMiddleTest, KeepsBothEndsOfLongTexts) {
    struct Case {
        QString text;
        qsizetype kept;
        qsizetype keptLines;
        QString shown;
    };
    const QString key = Utf8("\xf0\x9f\x94\x91");  // two UTF-16 units
    const Case cases[] = {
        {"", 3, 8, ""},
        {"abcdefg", 3, 8, "abcdefg"},  // one character left out is not worth it
        {"abcdefgh", 3, 8, "abc" + Ellipsis + "fgh"},
        {QString(32767, u'x'), 200, 8, QString(200, u'x') + Ellipsis + QString(200, u'x')},
        {"a\nb\nc\nd\ne", 100, 2, "a\nb" + Ellipsis + "d\ne"},
        {"a\nb\nc\nd\ne", 100, 3, "a\nb\nc\nd\ne"},
        {QString(500, u'\n'), 200, 8, QString(7, u'\n') + Ellipsis + QString(7, u'\n')},
        // A pair at either cut stays whole, on the side of the ellipsis.
        {"ab" + key + "cdefghi", 3, 8, "ab" + Ellipsis + "ghi"},
        {"abcdefg" + key + "hi", 3, 8, "abc" + Ellipsis + "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(ElideMiddle(c.text, c.kept, c.keptLines), c.shown);
    }
}

TEST(BreakLongWordsTest, BreaksRunsWithoutBlanksOnly) {
    const QString key = Utf8("\xf0\x9f\x94\x91");
    const QString acute = QChar(0x0301);  // combines with the letter before it
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"abc def", "abc def"},
        {"abcdefg", "abc" + Break + "def" + Break + "g"},
        {"ab cdef\nghij", "ab cde" + Break + "f\nghi" + Break + "j"},
        {"ab" + key + "c", "ab" + key + Break + "c"},
        {"abc" + acute + "d", "abc" + acute + Break + "d"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(BreakLongWords(text, 3), shown);
    }
}

// A whole field in a message made a box far taller than the screen, its button out of reach,
// and a long word was cut off at the box's edge. The box shows the ends, all of them, and
// keeps the whole text in its details.
TEST(MessageBoxTest, ABoxForAHugeMessageFitsTheScreenAndShowsAllItsText) {
    const QString messages[] = {
        HexWordRefusal(QString(LineEditMax, u'g')),
        HexWordRefusal(QString(LineEditMax, u'W')),
        FloatRefusal(QString(LineEditMax, u'\n')),
        IntegerRefusal(QString(LineEditMax / 2, u'1') + " " + QString(LineEditMax / 2, u'2')),
        FloatRefusal(QString(100, u'W')),  // not elided, only broken
    };
    for (const QString& message : messages) {
        SCOPED_TRACE(message.left(20).toStdString());
        const auto box = MakeMessageBox(nullptr, QMessageBox::Critical, message);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->width(), screen.width());
        EXPECT_LE(box->height(), screen.height());
        EXPECT_EQ(box->windowTitle(), "XXTEA Workbench");
        const QString elided = ElideMiddle(message);
        EXPECT_EQ(box->text(), BreakLongWords(elided));
        EXPECT_EQ(box->detailedText(), elided == message ? "" : message);

        QLabel* shown = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box->text()) {
                shown = label;
            }
        }
        ASSERT_NE(shown, nullptr);
        // The breaks are only drawn: a screen reader reads the text without them.
        EXPECT_EQ(shown->accessibleName(), elided);
        const QRect needed = shown->fontMetrics().boundingRect(QRect(0, 0, shown->width(), 1 << 20),
                                                               Qt::TextWordWrap, shown->text());
        EXPECT_LE(needed.width(), shown->width()) << "text cut off at the right";
        EXPECT_LE(needed.height(), shown->height()) << "text cut off at the bottom";
    }
    const auto box = MakeMessageBox(nullptr, QMessageBox::Information, "Success!");
    EXPECT_EQ(box->text(), "Success!");
    EXPECT_EQ(box->detailedText(), "");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
}

// A box naming a path of 80 characters shows it on one line and lets it be selected; Qt alone
// made the box as narrow as the longest word, so the path wrapped at every "/".
TEST(MessageBoxTest, ABoxShowsAPathOf80CharactersOnOneLineToSelect) {
    const QString output =
        "/home/alexandra/Documents/Quarterly Reports 2024/Budget Overview (final).xls.enc";
    ASSERT_EQ(output.size(), 80);
    const QString input = output.chopped(4);
    FileJobReport done;
    done.Result = FileDone;
    done.OutputBytes = 13107200;
    done.Output.Assign(output.toStdString());
    FileJobReport missing;
    missing.Result = FileOpenFailed;
    missing.Step = FileStep::OpenInput;
    missing.Error = ENOENT;
    const std::pair<FileJobOutcomeBox, QString> outcomes[] = {
        {FileJobOutcome(done, input, DirectionEncrypt), output},
        {FileJobOutcome(missing, input, DirectionEncrypt), input},
    };
    // Some styles make a box's text selectable, others do not.
    const QString appStyle = QApplication::style()->name();
    const auto restoreStyle = qScopeGuard([&appStyle] { QApplication::setStyle(appStyle); });
    for (const auto& [outcome, path] : outcomes) {
        for (const char* style : {"Fusion", "Windows"}) {
            SCOPED_TRACE(std::string(style) + ": " + outcome.Note.toStdString());
            QApplication::setStyle(style);
            ASSERT_TRUE(outcome.Note.contains("'" + path + "'"));
            const auto box =
                MakeMessageBox(nullptr, QMessageBox::Information, outcome.Text, outcome.Note);
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            EXPECT_EQ(box->windowTitle(), "XXTEA Workbench");
            QLabel* note = nullptr;
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == box->informativeText()) {
                    note = label;
                }
            }
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->accessibleName(), outcome.Note);
            EXPECT_TRUE(note->textInteractionFlags() & Qt::TextSelectableByMouse);
            // Wrapped at blanks, the first line runs at least past the quote that ends the path.
            const QString throughPath =
                outcome.Note.left(outcome.Note.indexOf("'" + path + "'") + path.size() + 2);
            EXPECT_GE(note->contentsRect().width(),
                      note->fontMetrics().horizontalAdvance(throughPath))
                << note->contentsRect().width();
            EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
        }
    }
}

// HOME points at a folder of the test's own while it lives; the old value comes back after.
class ScopedHome {
  public:
    explicit ScopedHome(const QString& home)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QFile::encodeName(home));
        // No user-dirs.dirs of the real user's: the documents folder is HOME/Documents.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    }
    ~ScopedHome() {
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

  private:
    const QByteArray home_;
    const QByteArray config_;
};

// Without a documents folder the dialog starts in the home folder with no file name; Qt took a
// folder that does not exist for a file name in its parent folder, with Open greyed out.
TEST(OpenDialogTest, StartsInTheHomeFolderWithNoFileNameWhenThereIsNoDocumentsFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedHome scoped(home.path());
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.DocumentsFolder(), "");
    const QString documents = QDir(home.path()).filePath("Documents");

    struct Case {
        const char* label;
        QString initialDir;
        QString fileName;
        QString startsIn;
    };
    const Case cases[] = {
        {"no documents folder", dialogs.DocumentsFolder(), "", home.path()},
        {"a folder that does not exist", documents, "", home.path()},
        {"a file chosen before", home.path(), "a.txt", home.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto dialog = MakeOpenDialog(
            nullptr, {"Select File", "Text Files|*.txt|All Files|*.*", c.initialDir, c.fileName});
        EXPECT_EQ(dialog->windowTitle(), "Select File");
        EXPECT_EQ(dialog->directory().absolutePath(), c.startsIn);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), c.fileName);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
    }

    // Once there is one, the dialog starts there.
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    EXPECT_EQ(dialogs.DocumentsFolder(), documents);
    const auto dialog = MakeOpenDialog(
        nullptr, {"Select File", "Encoded files|*.enc", dialogs.DocumentsFolder(), ""});
    EXPECT_EQ(dialog->directory().absolutePath(), documents);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "");
}

}  // namespace
