// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <sys/prctl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <string>
#include <string_view>

#include "panels/messages.h"
#include "tests/block/block_cases.h"
#include "tests/ui/ui_form_fixture.h"
#include "text/characters.h"
#include "text/test_vectors.h"

namespace {

// Drives the block panel through its widgets and reads the results back from them. Tests that arm
// a vector also look at ExpectedCiphertext, which lives outside the form and is what the verdict
// is compared with.
class BlockPanelTest : public FormTest {
  protected:
    // Picks list entry p as a user would: Home, then Down p times. Every key press that moves
    // the selection runs the change handler.
    void ChooseVector(int p) {
        // Home makes the count start at entry 0 whatever was selected before; ChooseVector(0)
        // therefore sends no Down at all.
        QTest::keyClick(form->cbVectors, Qt::Key_Home);
        for (int i = 0; i < p; ++i) {
            QTest::keyClick(form->cbVectors, Qt::Key_Down);
        }
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(form->cbVectors->currentIndex(), p);
    }

    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Checks both directions, so a test can also prove that a lock was released. The encrypt
    // button is left out: tests click it while the fields are locked.
    void ExpectLocked(bool locked) {
        for (QLineEdit* field : {form->edKey1, form->edKey2, form->edKey3, form->edKey4}) {
            EXPECT_EQ(field->isReadOnly(), locked) << field->objectName().toStdString();
        }
        EXPECT_EQ(form->memoPlainText->isReadOnly(), locked);
        EXPECT_EQ(form->memoCiphertext->isReadOnly(), locked);
        EXPECT_EQ(form->btDecBlock->isEnabled(), !locked);
        // The list type is spelled out because line edits and memos have different pointer types,
        // from which no common element type is deduced.
        for (QWidget* field :
             std::initializer_list<QWidget*>{form->edKey1, form->edKey2, form->edKey3, form->edKey4,
                                             form->memoPlainText, form->memoCiphertext}) {
            ExpectLooksReadOnly(field, locked);
        }
        // The key display is read-only at all times.
        ExpectLooksReadOnly(form->edKey, true);
    }

    // Sets the texts directly, without key presses; word 0 goes to edKey1 and word 3 to edKey4.
    void TypeKey(const std::array<std::string_view, 4>& key) {
        QLineEdit* fields[] = {form->edKey1, form->edKey2, form->edKey3, form->edKey4};
        for (size_t i = 0; i < key.size(); ++i) {
            fields[i]->setText(QString::fromStdString(std::string(key[i])));
        }
    }

    QString PlainText() const { return form->memoPlainText->toPlainText(); }
    QString CipherText() const { return form->memoCiphertext->toPlainText(); }
    QString Verdict() const { return form->edVectorResult->text(); }
};

QString Upper(std::string_view text) {
    return QString::fromStdString(UpperCase(text));
}

TEST_F(BlockPanelTest, EveryVectorChosenFromTheListMatches) {
    QTest::keyClick(form->cbVectors, Qt::Key_Home);
    // Entry 0 is "Not testing", so entry p belongs to row p - 1 of the table. One Down per round
    // continues from the entry before, so each row is selected once.
    for (int p = 1; p <= TestVectorCount; ++p) {
        const TestVectorStruct& row = TestVectors[static_cast<size_t>(p - 1)];
        SCOPED_TRACE(row.Name);
        QTest::keyClick(form->cbVectors, Qt::Key_Down);
        ASSERT_EQ(form->cbVectors->currentIndex(), p);
        EXPECT_TRUE(form->chkVectors->isChecked());
        EXPECT_EQ(PlainText(), Upper(row.PlainText));
        EXPECT_EQ(ExpectedCiphertext, UpperCase(row.CipherText));
        Click(form->btEncBlock);
        EXPECT_EQ(CipherText(), Upper(row.CipherText));
        EXPECT_EQ(Verdict(), "MATCH");
    }
}

TEST_F(BlockPanelTest, ChoosingAVectorLoadsItsKeyAndLocksTheFields) {
    // Marker texts show that choosing a vector writes neither the ciphertext nor the verdict.
    form->memoCiphertext->setPlainText("left alone");
    form->edVectorResult->setText("as well");
    ChooseVector(2);
    // The display shows each key word with its bytes reversed: 9E3779B9 appears as B979379E, and
    // 7F4A7C15 as 157C4A7F.
    EXPECT_EQ(form->edKey->text(), "B979379E157C4A7F60C09CF334C8ED5C");
    EXPECT_EQ(form->edKey1->text(), "9E3779B9");
    EXPECT_EQ(form->edKey2->text(), "7F4A7C15");
    EXPECT_EQ(form->edKey3->text(), "F39CC060");
    EXPECT_EQ(form->edKey4->text(), "5CEDC834");
    EXPECT_EQ(CipherText(), "left alone");
    EXPECT_EQ(Verdict(), "as well");
    ExpectLocked(true);

    // "Not testing" disarms and unlocks, and every text stays.
    ChooseVector(0);
    ExpectLocked(false);
    EXPECT_FALSE(form->chkVectors->isChecked());
    EXPECT_EQ(ExpectedCiphertext, "");
    EXPECT_EQ(form->edKey->text(), "B979379E157C4A7F60C09CF334C8ED5C");
    EXPECT_EQ(form->edKey1->text(), "9E3779B9");
    EXPECT_EQ(PlainText(), "0000000000000000");
}

TEST_F(BlockPanelTest, SelectingAnEntryFromCodeRunsNoHandler) {
    // QComboBox emits currentIndexChanged for a change from code too, but activated only for the
    // user's choice. A handler attached to the former would fail this test.
    form->cbVectors->setCurrentIndex(3);
    EXPECT_FALSE(form->chkVectors->isChecked());
    EXPECT_EQ(ExpectedCiphertext, "");
    EXPECT_EQ(form->edKey->text(), "");
}

TEST_F(BlockPanelTest, UncheckingByHandUnlocksButKeepsTheExpectedCiphertext) {
    ChooseVector(7);
    QTest::mouseClick(form->chkVectors, Qt::LeftButton);
    EXPECT_FALSE(form->chkVectors->isChecked());
    ExpectLocked(false);
    // Entry 7 is row 6. Unchecking must not clear this text, since checking again below relies on
    // it.
    EXPECT_EQ(ExpectedCiphertext, UpperCase(TestVectors[6].CipherText));
    // No verdict while unchecked, and the old one is cleared.
    form->edVectorResult->setText("stale");
    Click(form->btEncBlock);
    EXPECT_EQ(CipherText(), Upper(TestVectors[6].CipherText));
    EXPECT_EQ(Verdict(), "");
    // Checking again compares with the kept text.
    QTest::mouseClick(form->chkVectors, Qt::LeftButton);
    ExpectLocked(true);
    Click(form->btEncBlock);
    EXPECT_EQ(Verdict(), "MATCH");
}

TEST_F(BlockPanelTest, CheckingByHandWithNoVectorComparesWithNothing) {
    QTest::mouseClick(form->chkVectors, Qt::LeftButton);
    ExpectLocked(true);
    Click(form->btEncBlock);
    // The starting block and key give the ciphertext of the table's second row, so the encryption
    // itself succeeds and the FAILURE comes from the comparison alone.
    EXPECT_EQ(CipherText(), Upper(TestVectors[1].CipherText));
    EXPECT_EQ(Verdict(), "FAILURE");
}

TEST_F(BlockPanelTest, EncryptThenDecryptGivesTheBlockBackInUppercase) {
    // Trimming leaves 35 digits. The last one, c, has no partner and is dropped, so 34 digits or
    // 17 bytes remain: four words of 4 bytes and the single byte AB.
    form->memoPlainText->setPlainText("\r\n  0123456789abcdeffedcba9876543210abc \r\n");
    // The dumpable flag belongs to the whole process and is 0 after an encryption, so an earlier
    // test in the same process would break this precondition.
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "this test runs in a process of its own";
    Click(form->btEncBlock);
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0) << "the block's key was read";
    const QString encrypted = CipherText();
    ASSERT_EQ(encrypted.size(), 34);
    // Four whole words are encrypted; the byte after them goes through as it was.
    EXPECT_FALSE(encrypted.startsWith("01234567"));
    EXPECT_TRUE(encrypted.endsWith("AB"));
    // Emptied so that the text checked below can only come from the decryption.
    form->memoPlainText->clear();
    Click(form->btDecBlock);
    EXPECT_EQ(PlainText(), "0123456789ABCDEFFEDCBA9876543210AB");
    EXPECT_EQ(CipherText(), encrypted);
}

// The block panel's table: 2 to 512 words, partial words, short blocks, blanks around.
TEST_F(BlockPanelTest, ShortAndPaddedBlocks) {
    for (const BlockCase& c : BlockCases()) {
        // Rows with an error belong to the next test; rows marked crInText are used by neither
        // loop.
        if (!c.error.empty() || c.crInText) {
            continue;
        }
        // Blocks can run to thousands of digits, so the trace shows the first 80 at most; substr
        // accepts shorter ones.
        SCOPED_TRACE(c.block.substr(0, 80));
        form->memoPlainText->setPlainText(QString::fromStdString(c.block));
        TypeKey(c.key);
        Click(form->btEncBlock);
        EXPECT_EQ(CipherText(), QString::fromStdString(c.encrypted));
    }
}

TEST_F(BlockPanelTest, ErrorsShowInTheBoxAndChangeNoOutput) {
    for (const BlockCase& c : BlockCases()) {
        if (c.error.empty() || c.crInText) {
            continue;
        }
        SCOPED_TRACE(c.error);
        form->memoPlainText->setPlainText(QString::fromStdString(c.block));
        TypeKey(c.key);
        // The two markers fare differently: a refused encryption keeps the old ciphertext, but the
        // verdict is emptied all the same.
        form->memoCiphertext->setPlainText("before");
        form->edVectorResult->setText("before");
        Click(form->btEncBlock);
        ExpectBoxes({ErrorBox(QString::fromStdString(ErrorBoxText(c.error)))});
        EXPECT_EQ(CipherText(), "before");
        EXPECT_EQ(Verdict(), "");
    }
    // Decrypting reports the same way and leaves the plaintext field alone.
    form->memoPlainText->setPlainText(QString(4097, u'0'));
    // The plaintext memo holds 4097 digits, one more than a block may have. The box must name the
    // bad pair of the ciphertext, which shows that decrypting does not read the other memo.
    form->memoCiphertext->setPlainText("0g");
    Click(form->btDecBlock);
    ExpectBoxes({ErrorBox("'$0g' is not a valid integer value.")});
    EXPECT_EQ(PlainText(), QString(4097, u'0'));

    // The window goes on working.
    TypeKey(Row2KeyTexts);
    form->memoPlainText->setPlainText("0000000000000000");
    Click(form->btEncBlock);
    EXPECT_EQ(CipherText(), "31E1DD346F27E1EC");
    // Arming a vector after the errors shows that the lock, the expected text and the verdict
    // still work together.
    ChooseVector(1);
    Click(form->btEncBlock);
    EXPECT_EQ(Verdict(), "MATCH");
}

// The verdict belongs to the last encryption: decrypting empties it first, whether the
// ciphertext converts or not.
TEST_F(BlockPanelTest, DecryptingEmptiesTheVerdictFirst) {
    // The first ciphertext converts and raises no box; the second differs in its last digit, so
    // its fourth block byte, EZ, no longer parses.
    const std::pair<QString, QString> cases[] = {
        {"31E1DD346F27E1EC", ""},
        {"31E1DD346F27E1EZ", "'$EZ' is not a valid integer value."},
    };
    for (const auto& [ciphertext, error] : cases) {
        SCOPED_TRACE(ciphertext.toStdString());
        form->memoCiphertext->setPlainText(ciphertext);
        // Set by hand, so that there is a verdict to empty in both rounds.
        form->edVectorResult->setText("MATCH");
        Click(form->btDecBlock);
        if (!error.isEmpty()) {
            ExpectBoxes({ErrorBox(error)});
        }
        EXPECT_EQ(Verdict(), "");
    }
    // The refused second ciphertext must leave the plaintext as the first round wrote it.
    EXPECT_EQ(PlainText(), "0000000000000000");
}

}  // namespace
