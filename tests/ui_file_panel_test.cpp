/*
 * Drives the window's file panel with simulated mouse clicks on real files in a temporary folder,
 * with recording dialogs in place of the open dialog and message boxes. A test queues dialog
 * answers or types a name, clicks, then checks the recorded boxes and the files on disk. Answers
 * have to be queued before the click that asks for them. Output is judged by a round trip, or
 * against XxteaFile run directly on a copy of the input.
 */
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <set>

#include "cipher/xxtea.h"
#include "tests/test_random.h"

#include "tests/ui_form_fixture.h"

namespace {

class FilePanelTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Set after the base has built the window, so the InitialDir check below also needs the
        // folder to be looked up later than construction.
        dialogs.documentsFolder = folder.path();
    }

    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Picks `path` in the open dialog, then runs the action button.
    void SelectAndRun(const QString& path) {
        // The answer must be waiting before the click, since the path is expected in the field as
        // soon as the click returns.
        dialogs.openAnswers.push_back(path);
        Click(form->edSelectFile);
        EXPECT_EQ(form->edFilename->text(), path);
        Click(form->btEncDec);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left on";
    }

    // The outcome box of a job that succeeded.
    void ExpectSuccess() {
        const std::vector<RecordingDialogs::Box> boxes = dialogs.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], InformationBox("Success!"));
    }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT needs a void function. A failed open is
        // reported and the caller goes on with an empty array.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // The file is closed when `file` goes out of scope, so the bytes are flushed before a job
    // reads them. A failed ASSERT leaves only this helper; the calling test continues.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir folder;
};

TEST_F(FilePanelTest, TheDirectionChoosesCaptionAndFilter) {
    // One cancelled dialog for each of the three clicks on edSelectFile below.
    dialogs.openAnswers = {std::nullopt, std::nullopt, std::nullopt};
    form->edFilename->setText("kept");
    Click(form->rbDec);
    EXPECT_EQ(form->btEncDec->text(), "Decrypt");
    Click(form->edSelectFile);
    Click(form->rbEnc);
    EXPECT_EQ(form->btEncDec->text(), "Encrypt");
    Click(form->edSelectFile);
    // The direction is read from the radio button, not from the caption.
    form->rbDec->setChecked(true);
    Click(form->edSelectFile);

    ASSERT_EQ(dialogs.openRequests.size(), 3u);
    const QString filters[] = {"Encoded files|*.enc",
                               "Text Files|*.txt|Office Documents|*.doc|All Files|*.*",
                               "Encoded files|*.enc"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OpenDialogSettings& shown = dialogs.openRequests[i];
        EXPECT_EQ(shown.Filter, filters[i]);
        EXPECT_EQ(shown.Title, "Select File");
        EXPECT_EQ(shown.InitialDir, folder.path());
        // The typed name "kept" is not offered as the dialog's file name.
        EXPECT_EQ(shown.FileName, "");
    }
    // Cancelling changes nothing.
    EXPECT_EQ(form->edFilename->text(), "kept");
    // setChecked emits no clicked signal, so the caption still dates from the click on rbEnc
    // although the third filter was the one for decrypting.
    EXPECT_EQ(form->btEncDec->text(), "Encrypt");
}

TEST_F(FilePanelTest, EncryptThenDecryptWithTheDefaultKeyGivesTheFileBack) {
    // Two full chunks and a short one of 10 bytes, so the output grows by 2.
    QByteArray original;
    for (int i = 0; i < 2 * 16384 + 10; ++i) {
        // The pattern repeats every 251 bytes, which does not divide 16384, so the two full chunks
        // differ and swapped chunks would be noticed.
        original.append(static_cast<char>(i * 7 % 251));
    }
    // The blank and the accented letter check that the name survives its way from the field to the
    // file system.
    const QString path = QDir(folder.path()).filePath("a é.txt");
    Write(path, original);

    SelectAndRun(path);
    ExpectBoxes({InformationBox("Success!")});
    const QByteArray encrypted = Contents(path + ".enc");
    // The 10-byte chunk is padded to three words: 32778 bytes become 32780.
    ASSERT_EQ(encrypted.size(), original.size() + 2);
    EXPECT_NE(encrypted.left(16384), original.left(16384));

    Click(form->rbDec);
    SelectAndRun(path + ".enc");
    ExpectBoxes({InformationBox("Success!")});
    const QByteArray decrypted = Contents(path + ".enc.dec");
    // The original length is not stored, so the 2 padding bytes remain after decrypting and only
    // the first 32778 bytes are compared.
    ASSERT_EQ(decrypted.size(), encrypted.size());
    EXPECT_EQ(decrypted.left(original.size()), original);
}

TEST_F(FilePanelTest, FailuresOfTheTransformSayFailure) {
    form->edFilename->setText("");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Failure!")});
    // The name is used as typed: a trailing blank names another file.
    const QString path = QDir(folder.path()).filePath("b.txt");
    Write(path, "abc");
    // The file without the blank exists, so trimming the name would turn this into a success.
    form->edFilename->setText(path + " ");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Failure!")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FilePanelTest, ABadKeyWordStopsBeforeAnyFileIsTouched) {
    const QString path = QDir(folder.path()).filePath("c.txt");
    Write(path, "some text");
    form->edFilename->setText(path);
    form->edKKey1->setText("7310592 ");
    // Two fields are bad at once, yet one box is expected, for the first of them.
    form->edKKey2->setText("not hex");
    Click(form->btEncDec);
    ExpectBoxes({ErrorBox("'$7310592 ' is not a valid integer value.")});
    EXPECT_FALSE(QFile::exists(path + ".enc"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The other words are read in order, and the window goes on working.
    form->edKKey1->setText("7310592");
    Click(form->btEncDec);
    ExpectBoxes({ErrorBox("'$not hex' is not a valid integer value.")});
    form->edKKey2->setText("8402916");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Success!")});
    EXPECT_TRUE(QFile::exists(path + ".enc"));
}

// Each key field gives its own word, k[0] from Key1 on: the window's output is the core's
// output under the fields' key, for four distinct random words and random bytes.
TEST_F(FilePanelTest, TheKeyFieldsGiveTheKeyWordsInOrder) {
    TestRandom random;
    XxteaKey key;
    // Draws again until all four words differ; with two equal words, swapping their fields would
    // go unnoticed.
    do {
        for (uint32_t& word : key) {
            word = random.rng();
        }
    } while (std::set<uint32_t>(key.begin(), key.end()).size() < key.size());
    const std::array<QLineEdit*, 4> fields{form->edKKey1, form->edKKey2, form->edKKey3,
                                           form->edKKey4};
    for (size_t i = 0; i < fields.size(); ++i) {
        // Hexadecimal without prefix or leading zeros, so a word of 0xAB is typed as "ab".
        fields[i]->setText(QString::number(key[i], 16));
    }
    // The last 7 bytes are not a whole number of words, so the short last chunk is compared too.
    QByteArray bytes(3 * 16384 + 7, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random.rng());
    }
    const QString input = QDir(folder.path()).filePath("in");
    const QString copy = QDir(folder.path()).filePath("copy");
    Write(input, bytes);
    // A second name keeps the direct call's output from overwriting the window's.
    Write(copy, bytes);

    // Decrypting runs on the same random bytes, not on the encrypted file: both sides only have to
    // agree, so any input will do.
    for (QRadioButton* choice : {form->rbEnc, form->rbDec}) {
        SCOPED_TRACE(choice->text().toStdString());
        Click(choice);
        const int32_t direction = choice == form->rbEnc ? DirectionEncrypt : DirectionDecrypt;
        const QString suffix = choice == form->rbEnc ? ".enc" : ".dec";
        form->edFilename->setText(input);
        Click(form->btEncDec);
        ExpectSuccess();
        ASSERT_EQ(XxteaFile(QFile::encodeName(copy).constData(), key, direction), FileDone);
        EXPECT_EQ(Contents(input + suffix), Contents(copy + suffix));
    }
}

}  // namespace
