// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/ui_form_fixture.h"
#include "text/test_vectors.h"
#include "ui/screen_fit.h"

namespace {

using MainFormTest = FormTest;

// Finds a control by its object name, as any test or tool would, and checks its kind.
template <typename Widget>
Widget* Control(const TForm1& form, const char* name) {
    auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString TextOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return memo->toPlainText();
    }
    // Captions as shown: the "&" before a shortcut's letter only underlines it.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return QString(button->text()).remove(u'&');
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return QString(label->text()).remove(u'&');
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title();
    }
    return {};
}

TEST_F(MainFormTest, EveryControlStartsWhereAndAsTheLayoutSays) {
    struct Case {
        const char* name;
        const char* parent;
        QRect geometry;  // labels: only the position counts
        QString text;
    };
    const Case cases[] = {
        {"GroupBox2", "Client", {383, 23, 354, 198}, "XXTea Encrypt/Decrypt File"},
        {"Label14", "GroupBox2", {16, 18, 0, 0}, "Select File to Encrypt/Decrypt:"},
        {"edFilename", "GroupBox2", {16, 37, 305, 21}, ""},
        {"edSelectFile", "GroupBox2", {216, 64, 112, 25}, "Select File"},
        {"rbEnc", "GroupBox2", {3, 68, 78, 17}, "Encrypt"},
        {"rbDec", "GroupBox2", {87, 68, 98, 17}, "Decrypt"},
        {"Label15", "GroupBox2", {3, 104, 0, 0}, "Key1:"},
        {"edKKey1", "GroupBox2", {37, 101, 121, 21}, "7310592"},
        {"Label16", "GroupBox2", {164, 104, 0, 0}, "Key2:"},
        {"edKKey2", "GroupBox2", {196, 101, 121, 21}, "8402916"},
        {"Label17", "GroupBox2", {3, 128, 0, 0}, "Key3:"},
        {"edKKey3", "GroupBox2", {37, 128, 121, 21}, "5190273"},
        {"Label18", "GroupBox2", {164, 128, 0, 0}, "Key4:"},
        {"edKKey4", "GroupBox2", {197, 128, 121, 21}, "6023815"},
        {"btEncDec", "GroupBox2", {184, 155, 136, 25}, "Encrypt"},

        {"GroupBox3", "Client", {29, 238, 716, 232}, "XXTea Block Enc and Test Vectors"},
        {"Label7", "GroupBox3", {19, 26, 0, 0}, "XXTEA Test Vectors - Select test:"},
        {"cbVectors", "GroupBox3", {19, 45, 321, 21}, ""},
        {"chkVectors", "GroupBox3", {362, 49, 97, 17}, "Vector Test"},
        {"Label8", "GroupBox3", {483, 26, 0, 0}, "Vector Test Result"},
        {"edVectorResult", "GroupBox3", {483, 45, 121, 21}, ""},
        {"Label9", "GroupBox3", {8, 72, 0, 0}, "128-bit Test Vector Key:"},
        {"edKey", "GroupBox3", {131, 72, 294, 21}, ""},
        {"Label2", "GroupBox3", {16, 96, 0, 0}, "Key1"},
        {"Label3", "GroupBox3", {103, 96, 0, 0}, "Key2"},
        {"Label4", "GroupBox3", {183, 96, 0, 0}, "Key3"},
        {"Label5", "GroupBox3", {263, 96, 0, 0}, "Key4"},
        // Row 2's key, lowercase.
        {"edKey1", "GroupBox3", {16, 112, 66, 21}, "9e3779b9"},
        {"edKey2", "GroupBox3", {98, 112, 66, 21}, "7f4a7c15"},
        {"edKey3", "GroupBox3", {180, 112, 66, 21}, "f39cc060"},
        {"edKey4", "GroupBox3", {263, 112, 66, 21}, "5cedc834"},
        {"Label1", "GroupBox3", {16, 142, 0, 0}, "Plain text:"},
        {"memoPlainText", "GroupBox3", {16, 161, 290, 64}, "0000000000000000"},
        {"btEncBlock", "GroupBox3", {312, 160, 105, 25}, "Encrypt Block >>"},
        {"btDecBlock", "GroupBox3", {312, 191, 105, 25}, "<<Decrypt Block"},
        {"Label6", "GroupBox3", {423, 141, 0, 0}, "Ciphertext"},
        {"memoCiphertext", "GroupBox3", {423, 160, 268, 57}, ""},

        {"GroupBox1", "Client", {32, 24, 329, 193}, "Math - Calculate sin(x^2 / y)"},
        {"Label10", "GroupBox1", {13, 24, 0, 0}, "Assume Radians not Degrees"},
        {"Label11", "GroupBox1", {13, 45, 0, 0}, "Floating Point number (x):"},
        {"edDouble", "GroupBox1", {13, 64, 121, 21}, "743312921.2573"},
        {"Label12", "GroupBox1", {179, 45, 0, 0}, "64-bit integer (y):"},
        {"ed64bitInt", "GroupBox1", {175, 64, 146, 21}, "-1344567890123456789"},
        {"Label13", "GroupBox1", {56, 112, 0, 0}, "Result:"},
        {"edResult", "GroupBox1", {104, 112, 203, 21}, ""},
        {"btCalc", "GroupBox1", {128, 152, 177, 25}, "Calculate sin(x^2 / y)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = Control<QWidget>(*form, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
        if (c.geometry.isEmpty()) {
            EXPECT_EQ(widget->pos(), c.geometry.topLeft());
            // The whole caption shows.
            EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(TextOf(widget)));
        } else {
            EXPECT_EQ(widget->geometry(), c.geometry);
        }
        EXPECT_EQ(TextOf(widget), c.text);
    }
}

TEST_F(MainFormTest, ControlsHaveTheirKindsAndStartEditable) {
    // The screen holds the whole layout, so the window is exactly its size and nothing scrolls.
    EXPECT_EQ(form->size(), QSize(764, 498));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->Client->size(), QSize(764, 498));
    EXPECT_EQ(form->Client->mapTo(form.get(), QPoint(0, 0)), QPoint(0, 0));
    for (QScrollBar* bar : form->findChildren<QScrollBar*>()) {
        if (!form->Client->isAncestorOf(bar)) {
            EXPECT_FALSE(bar->isVisible()) << "the window scrolls";
        }
    }
    EXPECT_EQ(form->windowTitle(), "XXTEA Workbench");

    EXPECT_TRUE(Control<QRadioButton>(*form, "rbEnc")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(*form, "rbDec")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*form, "chkVectors")->isChecked());
    EXPECT_TRUE(Control<QPushButton>(*form, "btDecBlock")->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(*form, "edKey")->isReadOnly());
    ExpectLooksReadOnly(form->edKey, true);
    for (const char* name : {"edKey1", "edKey2", "edKey3", "edKey4", "edFilename", "edKKey1",
                             "edVectorResult", "edDouble", "ed64bitInt", "edResult"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Control<QLineEdit>(*form, name)->isReadOnly());
        if (std::string(name) != "edResult") {
            ExpectLooksReadOnly(Control<QLineEdit>(*form, name), false);
        }
    }
    for (const char* name : {"memoPlainText", "memoCiphertext"}) {
        SCOPED_TRACE(name);
        auto* memo = Control<QPlainTextEdit>(*form, name);
        EXPECT_FALSE(memo->isReadOnly());
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    auto* vectors = Control<QComboBox>(*form, "cbVectors");
    EXPECT_FALSE(vectors->isEditable());
    ASSERT_EQ(vectors->count(), 1 + TestVectorCount);
    EXPECT_EQ(vectors->currentIndex(), 0);
    EXPECT_EQ(vectors->itemText(0), "Not testing");
    for (int p = 1; p <= TestVectorCount; ++p) {
        EXPECT_EQ(vectors->itemText(p).toStdString(), TestVectors[static_cast<size_t>(p - 1)].Name);
    }
    EXPECT_EQ(ExpectedCiphertext, "");

    EXPECT_TRUE(form->Label10->font().underline());
    EXPECT_EQ(form->Label10->font().family(), "Tahoma");
    EXPECT_EQ(form->edResult->font().family(), "Tahoma");
    EXPECT_EQ(form->edResult->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(form->edResult->palette().color(QPalette::Text), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->font().pixelSize(), 11);
}

// Depends on the fonts: fails where no sans serif of the classic widths is installed.
TEST_F(MainFormTest, CaptionsFitTheirPlaces) {
    const std::pair<const char*, const char*> besides[] = {
        {"Label9", "edKey"},    {"Label15", "edKKey1"}, {"Label16", "edKKey2"},
        {"Label17", "edKKey3"}, {"Label18", "edKKey4"}, {"Label13", "edResult"},
        {"Label11", "Label12"}, {"Label7", "Label8"},   {"Label14", "edSelectFile"},
        {"Label10", "Label12"},
    };
    for (const auto& [left, right] : besides) {
        SCOPED_TRACE(std::string(left) + " beside " + right);
        EXPECT_LE(Control<QWidget>(*form, left)->geometry().right(),
                  Control<QWidget>(*form, right)->geometry().left());
    }
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_LE(button->sizeHint().width(), button->width());
    }
}

TEST_F(MainFormTest, TabGoesThroughPanelsInTheirOrder) {
    const std::vector<std::string> expected{
        "edFilename",     "edSelectFile",   "rbEnc",         "rbDec",      "edKKey1",
        "edKKey2",        "edKKey3",        "edKKey4",       "btEncDec",   "cbVectors",
        "chkVectors",     "edVectorResult", "edKey",         "edKey1",     "edKey2",
        "edKey3",         "edKey4",         "memoPlainText", "btEncBlock", "btDecBlock",
        "memoCiphertext", "edDouble",       "ed64bitInt",    "edResult",   "btCalc"};
    std::vector<std::string> chain;
    QWidget* widget = form->edFilename;
    do {
        const std::string name = widget->objectName().toStdString();
        if (widget->focusPolicy() & Qt::TabFocus && !name.empty() && name != "Form1") {
            chain.push_back(name);
        }
        widget = widget->nextInFocusChain();
    } while (widget != form->edFilename);
    EXPECT_EQ(chain, expected);
}

// Screen readers announce every control by a name: a button by its caption, a field by the
// name it was given after its label.
TEST_F(MainFormTest, EveryControlHasAnAccessibleName) {
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->objectName().isEmpty()) {
            continue;
        }
        SCOPED_TRACE(widget->objectName().toStdString());
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const QString name = button != nullptr && button->accessibleName().isEmpty()
                                 ? button->text()
                                 : widget->accessibleName();
        EXPECT_FALSE(name.trimmed().isEmpty());
    }
}

// A screen reader announces the window as a window; a plain top-level widget would be a
// "filler".
TEST_F(MainFormTest, TheWindowIsAnnouncedAsAWindow) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "XXTEA Workbench");
    // Its controls are still found below it.
    EXPECT_GT(window->childCount(), 0);
}

// Each field says what it takes, to a screen reader and as its tooltip; x in the form of the
// window's separator.
TEST_F(MainFormTest, EveryFieldSaysItsForm) {
    for (const QString separator : {".", ","}) {
        MakeForm(separator);
        const QString keyWord = "A hexadecimal word of up to 8 digits, one of the key's four words";
        const QString block = "Hexadecimal text, two digits a byte";
        const std::pair<QWidget*, QString> cases[] = {
            {form->edKKey1, keyWord},
            {form->edKKey4, keyWord},
            {form->edKey1, keyWord},
            {form->edKey4, keyWord},
            {form->memoPlainText, block},
            {form->memoCiphertext, block},
            // The panel's note on the angle is said with both numbers.
            {form->edDouble, "A decimal number, with '" + separator +
                                 "' as its decimal separator. Assume Radians not Degrees"},
            {form->ed64bitInt,
             "A signed 64-bit integer, from -9223372036854775808 to "
             "9223372036854775807. Assume Radians not Degrees"},
        };
        for (const auto& [field, description] : cases) {
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_EQ(field->accessibleDescription(), description);
            EXPECT_EQ(field->toolTip(), description);
        }
    }
}

// Every push button and every label tied to a field has an Alt+letter of its own, underlined
// in its caption; a label's moves the focus to its field, a button's presses it. The eight key
// labels have seven characters between them, so the two panels' "Key4" share Alt+4, which
// goes to one and then the other, as Qt does for a shared shortcut.
TEST_F(MainFormTest, ButtonsAndLabelledFieldsHaveAltLetters) {
    std::map<QString, std::vector<QString>> owners;
    std::vector<QLabel*> labels;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        owners[QKeySequence::mnemonic(button->text()).toString()].push_back(button->objectName());
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            labels.push_back(label);
            owners[QKeySequence::mnemonic(label->text()).toString()].push_back(label->objectName());
        }
    }
    EXPECT_EQ(labels.size(), 17u);
    EXPECT_EQ(owners.count(""), 0u) << "a caption without a shortcut";
    for (const auto& [key, names] : owners) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(names.size(), key == "Alt+4" ? 2u : 1u);
    }
    EXPECT_EQ(owners["Alt+4"], (std::vector<QString>{"Label18", "Label5"}));
    // The file panel's button keeps its key whichever way it goes.
    QTest::mouseClick(form->rbDec, Qt::LeftButton);
    EXPECT_EQ(QKeySequence::mnemonic(form->btEncDec->text()).toString(), "Alt+R");

    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        form->btCalc->setFocus();
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        if (key.isEmpty()) {
            continue;  // reported above
        }
        QTest::keyClick(form->btCalc, key[0].key(), Qt::AltModifier);
        QWidget* focused = QApplication::focusWidget();
        if (label == form->Label5) {
            // The second press of the shared key.
            EXPECT_EQ(focused, form->edKKey4);
            QTest::keyClick(focused, key[0].key(), Qt::AltModifier);
            focused = QApplication::focusWidget();
        }
        EXPECT_EQ(focused, label->buddy());
    }
    form->edResult->clear();
    QTest::keyClick(form->edDouble, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->edResult->text().isEmpty(); }));
    EXPECT_EQ(form->edResult->text(), "-0.399455815905235");
}

// Each field's label is tied to it, so a screen reader announces the field by its label.
TEST_F(MainFormTest, EveryLabelButTheNoteIsTiedToTheFieldAfterIt) {
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->objectName().isEmpty() || label == form->Label10) {
            continue;
        }
        SCOPED_TRACE(label->objectName().toStdString());
        QWidget* field = label->buddy();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->parentWidget(), label->parentWidget());
        // The field is just right of its label or just below it.
        const QPoint offset = field->pos() - label->pos();
        const bool right = std::abs(offset.y()) <= 5 && offset.x() > 0 && offset.x() < 130;
        const bool below = offset.y() > 0 && offset.y() <= 25 && std::abs(offset.x()) <= 5;
        EXPECT_TRUE(right || below) << field->objectName().toStdString();
    }
}

// Return and the keypad's Enter press whichever push button has the focus, as Space does;
// with a modifier, held down, or on a field that is no button, Enter does nothing new.
TEST_F(MainFormTest, EnterPressesTheFocusedButton) {
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 5);
    struct Case {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int presses;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"Return held down", Qt::Key_Return, Qt::NoModifier, true, 0},
    };
    for (QPushButton* button : buttons) {
        for (const Case& c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() + ", " + c.label);
            dialogs.openAnswers = {std::nullopt};  // "Select File" opens the dialog
            button->setFocus();
            QSignalSpy clicked(button, &QPushButton::clicked);
            if (c.autoRepeat) {
                QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, {}, true);
                QApplication::sendEvent(button, &press);
            } else {
                QTest::keyClick(button, c.key, c.modifiers);
            }
            EXPECT_EQ(clicked.count(), c.presses);
            dialogs.TakeBoxes();  // each handler's own, looked at by its panel's tests
            dialogs.openAnswers.clear();
        }
    }
    for (QWidget* field : std::initializer_list<QWidget*>{form->edFilename, form->edKKey1,
                                                          form->chkVectors, form->rbDec}) {
        SCOPED_TRACE(field->objectName().toStdString());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialogs.TakeBoxes(), std::vector<RecordingDialogs::Box>{});
    }
    EXPECT_FALSE(form->chkVectors->isChecked());
    EXPECT_TRUE(form->rbEnc->isChecked());
}

// The window opens at the layout's size unless the screen's free area, less the frame, is
// smaller: then at what it holds, the layout scrolling inside.
TEST(ClientSizeOnScreenTest, IsTheLayoutsSizeOrWhatTheScreenHolds) {
    const QSize layout(764, 498);
    const QSize frame(16, 39);
    struct Case {
        const char* label;
        QSize available;
        QSize client;
    };
    const Case cases[] = {
        {"1280 x 800", {1280, 800}, {764, 498}},
        {"just fits", {780, 537}, {764, 498}},
        {"one pixel short each way", {779, 536}, {763, 497}},
        {"640 x 480", {640, 480}, {624, 441}},
        {"1024 x 768 at scale 2", {512, 384}, {496, 345}},
        {"wide but low", {1920, 400}, {764, 361}},
        {"smaller than the frame", {10, 10}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ClientSizeOnScreen(layout, frame, c.available), c.client);
    }
}

// The window opens at its place unless that is not on the screen's free area: then it is moved,
// never resized, as little as it takes, and never past the area's left or top edge.
TEST(PositionOnScreenTest, MovesTheWindowOntoTheAvailableAreaOnly) {
    const QRect frame(QPoint(318, 189), QSize(780, 537));
    struct Case {
        const char* label;
        QRect available;
        QPoint position;
    };
    const Case cases[] = {
        {"fits", {0, 0, 1920, 1080}, {318, 189}},
        {"just fits", {0, 0, 1098, 726}, {318, 189}},
        {"1024 x 768", {0, 0, 1024, 768}, {244, 189}},
        {"1024 x 768 with a panel on top", {0, 32, 1024, 736}, {244, 189}},
        {"a low screen below a panel", {0, 32, 1024, 600}, {244, 32 + 600 - 537}},
        {"1024 x 768 at scale 2", {0, 0, 512, 384}, {0, 0}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 189}},
        {"a primary screen elsewhere", {1920, 100, 800, 600}, {1920, 163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PositionOnScreen(frame, c.available), c.position);
    }
}

// The offscreen screen (800 x 600) is smaller than the window's place asks for.
TEST_F(MainFormTest, TheWindowOpensWithinTheScreensFreeArea) {
    const QRect available = form->screen()->availableGeometry();
    ASSERT_LT(available.width(), 318 + 780);
    EXPECT_TRUE(available.contains(QRect(form->pos(), QSize(780, 537))))
        << form->pos().x() << ", " << form->pos().y();
    EXPECT_EQ(form->size(), QSize(764, 498));
}

}  // namespace
