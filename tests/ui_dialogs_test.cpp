// The dialog seam's Qt side: how the real boxes show their texts, and the filter list of the
// open dialog.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QString>
#include <QTest>
#include <utility>

#include "tests/recording_dialogs.h"
#include "ui/dialogs.h"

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

}  // namespace
