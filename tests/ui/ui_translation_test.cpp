// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window under a translated locale (ui.translated_LANG runs it with the build's
// catalogues): every text it shows, and the texts of its boxes, come from the catalogue of
// that language, or are one of the texts that stay as they are in every language.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/ui/ui_form_fixture.h"
#include "text/test_vectors.h"

namespace {

// A compiled catalogue (.mo) as the test reads it: each translation, each plural form on its
// own, as a pattern in which a placeholder stands for any text; and the joiners, translations
// that are only placeholders around punctuation ("%s: %s"), which put whole texts together.
struct Catalogue {
    std::vector<std::regex> Patterns;
    std::vector<std::string> Joiners{"\n", ". "};  // a box's lines, a description's sentences
};

Catalogue ReadCatalogue(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string mo((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto word = [&mo](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = value << 8 | static_cast<unsigned char>(mo.at(at + static_cast<size_t>(i)));
        }
        return value;
    };
    Catalogue catalogue;
    if (mo.size() < 20 || word(0) != 0x950412deU) {
        ADD_FAILURE() << "no little-endian catalogue at " << path;
        return catalogue;
    }
    const std::regex placeholder(R"(%([1-9]\$)?s)");
    const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    for (uint32_t i = 0, translations = word(16); i < word(8); ++i) {
        const std::string text =
            mo.substr(word(translations + 8 * i + 4), word(translations + 8 * i));
        if (text.starts_with("Project-Id-Version:")) {
            continue;  // the header
        }
        size_t start = 0;
        for (size_t end = 0; end != std::string::npos; start = end + 1) {
            end = text.find('\0', start);
            const std::string form = text.substr(start, end - start);
            const std::string bare = std::regex_replace(form, placeholder, "");
            if (std::none_of(bare.begin(), bare.end(),
                             [](unsigned char c) { return std::isalpha(c); })) {
                catalogue.Joiners.push_back(bare);
                continue;
            }
            const std::string escaped = std::regex_replace(form, special, R"(\$&)");
            catalogue.Patterns.emplace_back(
                std::regex_replace(escaped, std::regex(R"(%([1-9]\\\$)?s)"), ".*"));
        }
    }
    return catalogue;
}

class TranslationTest : public FormTest {
  protected:
    void SetUp() override {
        const char* catalogue = std::getenv("XXTEA_TEST_CATALOGUE");
        if (catalogue == nullptr) {
            GTEST_SKIP() << "runs under a translated locale with XXTEA_TEST_CATALOGUE set (the "
                            "ui.translated_* tests)";
        }
        translations = ReadCatalogue(catalogue);
        ASSERT_GT(translations.Patterns.size(), 100u);
        FormTest::SetUp();
    }

    // A translation, or translations and kept texts put together by a joiner.
    bool Translated(const std::string& text) const {
        for (const std::regex& pattern : translations.Patterns) {
            if (std::regex_match(text, pattern)) {
                return true;
            }
        }
        for (const std::string& joiner : translations.Joiners) {
            for (size_t at = text.find(joiner); at != std::string::npos;
                 at = text.find(joiner, at + 1)) {
                const std::string before = text.substr(0, at);
                const std::string after = text.substr(at + joiner.size());
                if ((Kept(before) || Translated(before)) && (Kept(after) || Translated(after))) {
                    return true;
                }
            }
        }
        return false;
    }
    bool Translated(const QString& text) const { return Translated(text.toStdString()); }

    // What stays as it is in every language: the program's name, the verdicts, the vectors'
    // names, hexadecimal texts and numbers (the fields' values).
    static bool Kept(const std::string& text) {
        static const std::regex value(R"([-+0-9A-Fa-f.,]*)");
        if (text == "XXTEA Workbench" || text == "MATCH" || text == "FAILURE" ||
            std::regex_match(text, value)) {
            return true;
        }
        return std::ranges::any_of(
            TestVectors, [&text](const TestVectorStruct& row) { return text == row.Name; });
    }
    static bool Kept(const QString& text) { return Kept(text.toStdString()); }

    // Each text must be translated or kept; the ones that are neither are listed.
    void ExpectFromCatalogue(const QString& where, const QStringList& texts) {
        for (const QString& text : texts) {
            if (!text.isEmpty() && !Kept(text)) {
                EXPECT_TRUE(Translated(text)) << where.toStdString() << ": " << text.toStdString();
            }
        }
    }

    // Every text a widget of the window shows or tells a screen reader.
    void ExpectWindowFromCatalogue() {
        ExpectFromCatalogue("window", {form->windowTitle()});
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            QStringList texts{widget->accessibleName(), widget->accessibleDescription(),
                              widget->toolTip()};
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                texts << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                texts << button->text();
            } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
                texts << box->title();
            } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
                for (int i = 0; i < list->count(); ++i) {
                    texts << list->itemText(i);
                }
            } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                texts << line->text();
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
                texts << memo->toPlainText();
            }
            ExpectFromCatalogue(widget->objectName(), texts);
        }
    }

    // The box's text (a full stop the error box adds aside) and each line of its note.
    void ExpectBoxFromCatalogue(const RecordingDialogs::Box& box) {
        QString text = box.Text;
        if (box.Kind == RecordingDialogs::BoxKind::Error && text.endsWith('.') &&
            !Translated(text)) {
            text.chop(1);
        }
        ExpectFromCatalogue("box", {text});
        ExpectFromCatalogue("note", box.Note.split('\n'));
    }

    Catalogue translations;
};

TEST_F(TranslationTest, EveryTextOfTheWindowComesFromTheCatalogue) {
    ExpectWindowFromCatalogue();
    // The captions that change: the file panel's button, and an armed vector's fields.
    QTest::mouseClick(form->rbDec, Qt::LeftButton);
    form->cbVectors->setCurrentIndex(2);
    emit form->cbVectors->activated(2);
    QTest::mouseClick(form->btEncBlock, Qt::LeftButton);
    ExpectWindowFromCatalogue();
}

TEST_F(TranslationTest, BoxesSayTheirTextsInTheLanguage) {
    // A key word that is no number, a division by zero, a job done and one asked about.
    form->edKey1->setText("xyz");
    QTest::mouseClick(form->btEncBlock, Qt::LeftButton);
    form->ed64bitInt->setText("0");
    QTest::mouseClick(form->btCalc, Qt::LeftButton);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString input = QDir(folder.path()).filePath("a.txt");
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("0123456789"), 10);
    file.close();
    form->edFilename->setText(input);
    QTest::mouseClick(form->btEncDec, Qt::LeftButton);
    dialogs.questionAnswers.push_back(false);
    QTest::mouseClick(form->btEncDec, Qt::LeftButton);

    const std::vector<RecordingDialogs::Box> boxes = dialogs.TakeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const RecordingDialogs::Box& box : boxes) {
        ExpectBoxFromCatalogue(box);
    }
}

// Every button and every label tied to a field keeps an Alt+letter of its own in the
// translation, the two "Key4" labels sharing theirs, and a label's letter reaches its field.
TEST_F(TranslationTest, EveryControlKeepsAnAltLetterOfItsOwn) {
    std::map<QString, QStringList> owners;
    std::vector<QLabel*> labels;
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        owners[QKeySequence::mnemonic(button->text()).toString()].push_back(button->objectName());
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            labels.push_back(label);
            owners[QKeySequence::mnemonic(label->text()).toString()].push_back(label->objectName());
        }
    }
    EXPECT_EQ(owners.count(""), 0u)
        << "a caption without a letter: " << owners[""].front().toStdString();
    for (const auto& [key, names] : owners) {
        const bool keyFour =
            names == QStringList{"Label18", "Label5"} || names == QStringList{"Label5", "Label18"};
        EXPECT_TRUE(names.size() == 1 || keyFour)
            << key.toStdString() << " is " << names.join(", ").toStdString() << "'s";
    }
    const QKeySequence action = QKeySequence::mnemonic(form->btEncDec->text());
    QTest::mouseClick(form->rbDec, Qt::LeftButton);
    EXPECT_EQ(QKeySequence::mnemonic(form->btEncDec->text()), action)
        << "the file panel's button keeps its letter whichever way it goes";

    for (QLabel* label : labels) {
        if (label == form->Label5 || label == form->Label18) {
            continue;  // the shared key goes to one and then the other
        }
        form->btCalc->setFocus();
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        if (!key.isEmpty()) {
            QTest::keyClick(form->btCalc, key[0].key(), Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), label->buddy())
                << label->objectName().toStdString();
        }
    }
}

// A longer word is no excuse for a cut caption: every button's caption fits the button, and
// every label stays inside its panel, clear of the controls beside it.
TEST_F(TranslationTest, EveryCaptionFitsItsControl) {
    QTest::mouseClick(form->rbDec, Qt::LeftButton);
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        EXPECT_LE(button->sizeHint().width(), button->width())
            << button->objectName().toStdString() << ": " << button->text().toStdString();
    }
    for (QLabel* label : form->findChildren<QLabel*>()) {
        QWidget* panel = label->parentWidget();
        if (qobject_cast<QGroupBox*>(panel) == nullptr) {
            continue;
        }
        EXPECT_LE(label->geometry().right(), panel->width())
            << label->objectName().toStdString() << ": " << label->text().toStdString();
        // Nor does it run under a control beside it, its field among them.
        for (QWidget* other : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(other == label || !label->geometry().intersects(other->geometry()))
                << label->objectName().toStdString() << " runs under "
                << other->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
}

}  // namespace
