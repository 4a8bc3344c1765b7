// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window for every user: every control reached by its own Alt+letter, the form mirrored as
// a whole right to left, and a file of the program's own output choosing Decrypt.

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QTextLayout>
#include <QUrl>
#include <map>
#include <string>
#include <vector>

#include "panels/form_layout.h"
#include "tests/ui/ui_form_fixture.h"

namespace {

using FormDirectionsTest = FormTest;

// Every control has an Alt+letter of its own: the buttons, radio buttons and check box in their
// captions, each field in its label's; only the two panels' Key4 labels share theirs.
TEST_F(FormDirectionsTest, EveryControlHasItsOwnAltLetter) {
    std::map<QString, std::vector<QString>> owners;
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        owners[QKeySequence::mnemonic(button->text()).toString()].push_back(button->objectName());
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            owners[QKeySequence::mnemonic(label->text()).toString()].push_back(label->objectName());
        }
    }
    EXPECT_EQ(owners.count(""), 0u) << "a control without a shortcut";
    for (const auto& [key, names] : owners) {
        EXPECT_EQ(names.size(), key == "Alt+4" ? 2u : 1u) << key.toStdString();
    }
    EXPECT_EQ(owners.size(), 24u);  // 25 controls in the tab order, Key4 twice

    // The choices' keys choose, as a click does (a button's key clicks it a moment later):
    // Decrypt relabels the file panel's button, Vector Test locks the block fields.
    const auto press = [this](Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(form->edDouble, key, Qt::AltModifier);
        return QTest::qWaitFor(done);
    };
    EXPECT_TRUE(press(Qt::Key_D, [this] { return form->btEncDec->text() == "Dec&rypt"; }));
    EXPECT_TRUE(form->rbDec->isChecked());
    EXPECT_TRUE(press(Qt::Key_N, [this] { return form->btEncDec->text() == "Enc&rypt"; }));
    EXPECT_TRUE(form->rbEnc->isChecked());
    EXPECT_TRUE(press(Qt::Key_V, [this] { return form->memoPlainText->isReadOnly(); }));
    EXPECT_TRUE(press(Qt::Key_V, [this] { return !form->memoPlainText->isReadOnly(); }));
    // The block buttons' keys press them.
    form->memoCiphertext->clear();
    EXPECT_TRUE(
        press(Qt::Key_B, [this] { return !form->memoCiphertext->toPlainText().isEmpty(); }));
    form->memoPlainText->clear();
    EXPECT_TRUE(press(Qt::Key_L, [this] { return !form->memoPlainText->toPlainText().isEmpty(); }));
    EXPECT_EQ(form->memoPlainText->toPlainText(), "0000000000000000");
}

// Which way a button's arrows point as drawn (+1 right, -1 left), from the glyphs its caption
// is laid out with in the button's direction: a right-to-left run draws '>' mirrored.
int ArrowAsDrawn(const QPushButton* button) {
    QString caption = button->text();
    caption.remove('&');
    QTextLayout layout(caption, button->font());
    QTextOption option;
    option.setTextDirection(button->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int pointing = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const quint32 right = run.rawFont().glyphIndexesForString(">").value(0);
        const quint32 left = run.rawFont().glyphIndexesForString("<").value(0);
        for (const quint32 glyph : run.glyphIndexes()) {
            pointing += glyph == right ? 1 : glyph == left ? -1 : 0;
        }
    }
    return pointing > 0 ? 1 : pointing < 0 ? -1 : 0;
}

// A control's place on the client area.
QRect OnClient(const TForm1& form, const QWidget* widget) {
    return {widget->mapTo(form.Client, QPoint(0, 0)), widget->size()};
}

// Right to left the form is mirrored whole against its description, each label by the width
// it has; the block buttons' arrows still point from the plain text to the ciphertext, as they
// do left to right.
TEST_F(FormDirectionsTest, RightToLeftMirrorsTheWholeForm) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        MakeForm(".");
        const bool mirrored = direction == Qt::RightToLeft;
        for (const FormControl& control : FormControls()) {
            SCOPED_TRACE(std::string(control.Name));
            const auto* widget = form->Client->findChild<QWidget*>(QString::fromUtf8(
                control.Name.data(), static_cast<qsizetype>(control.Name.size())));
            ASSERT_NE(widget, nullptr);
            const int around =
                control.Panel.empty() ? form->Client->width() : widget->parentWidget()->width();
            const int left =
                mirrored ? around - control.Place.X - widget->width() : control.Place.X;
            EXPECT_EQ(widget->pos(), QPoint(left, control.Place.Y));
            if (control.Place.Width != 0) {
                EXPECT_EQ(widget->width(), control.Place.Width);
            }
        }
        const QRect plain = OnClient(*form, form->memoPlainText);
        const QRect cipher = OnClient(*form, form->memoCiphertext);
        EXPECT_EQ(plain.center().x() > cipher.center().x(), mirrored);
        EXPECT_EQ(OnClient(*form, form->GroupBox2).center().x() <
                      OnClient(*form, form->GroupBox1).center().x(),
                  mirrored)
            << "the file panel is on the math panel's other side";
        const int towardsCipher = cipher.center().x() > plain.center().x() ? 1 : -1;
        EXPECT_EQ(ArrowAsDrawn(form->btEncBlock), towardsCipher);
        EXPECT_EQ(ArrowAsDrawn(form->btDecBlock), -towardsCipher);
    }
}

// A file whose name is the program's own output (.enc) chooses Decrypt, however it comes: the
// open dialog, a drop, the program's argument; any other name leaves the choice as it is, and
// the user may choose Encrypt afterwards.
TEST_F(FormDirectionsTest, AnEncFileChoosesDecrypt) {
    const auto drop = [this](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
    };
    const auto chosen = [this](const QString& path) {
        dialogs.openAnswers.push_back(path);
        QTest::mouseClick(form->edSelectFile, Qt::LeftButton);
    };
    const auto argument = [this](const QString& path) { form->OpenWith(path); };
    const std::pair<const char*, std::function<void(const QString&)>> ways[] = {
        {"open dialog", chosen}, {"drop", drop}, {"argument", argument}};
    for (const auto& [way, take] : ways) {
        SCOPED_TRACE(way);
        MakeForm(".");
        take("/tmp/notes.txt.enc");
        EXPECT_EQ(form->edFilename->text(), "/tmp/notes.txt.enc");
        EXPECT_TRUE(form->rbDec->isChecked());
        EXPECT_EQ(form->btEncDec->text(), "Dec&rypt");
        // Other names keep the choice, Decrypt included.
        for (const char* other : {"/tmp/notes.txt", "/tmp/a.enc.txt", "/tmp/A.ENC", "/tmp/enc"}) {
            take(other);
            EXPECT_EQ(form->edFilename->text(), other);
            EXPECT_TRUE(form->rbDec->isChecked()) << other;
        }
        QTest::mouseClick(form->rbEnc, Qt::LeftButton);
        take("/tmp/notes.txt");
        EXPECT_TRUE(form->rbEnc->isChecked());
        EXPECT_EQ(form->btEncDec->text(), "Enc&rypt");
    }
    EXPECT_EQ(dialogs.openRequests.size(), 6u);
}

}  // namespace
