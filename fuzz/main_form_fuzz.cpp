// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window: a fresh TForm1 (offscreen) takes the input as a sequence of user actions.
// After every action each box it showed has a non-empty text with whole characters (no
// replacement character, no lone surrogate: nothing the user typed is cut), and the lock
// rule holds: with the vector test checked, the four key fields and both memos are read-only
// and "<<Decrypt Block" is disabled, and not otherwise. At the end, choosing a vector and
// pressing "Encrypt Block >>" still gives "MATCH", whatever came before.
//
// A scratch folder holds one small file, so the file panel's jobs stay tiny and inside it:
// typed file names lose their '/' and are taken in that folder, and the open dialog answers
// with names in it.
//
// Input: actions, each an opcode byte (its low three bits the action) and its operands:
//   0 type: a field byte, then a text up to '\n' (a vertical tab in it is a line break);
//     bit 3 of the opcode appends instead of replacing; read-only fields take nothing
//   1 choose: a row byte (% 21, row 0 "Not testing") chosen as the user would
//   2 click the vector test check box
//   3 click "Encrypt" (bit 3 clear) or "Decrypt" (bit 3 set)
//   4 press: a button byte (% 5) for Select File, the file button, Encrypt Block,
//     Decrypt Block, Calculate
//   5 queue an open dialog answer: a byte (% 4) for Cancel, the small file, its ".enc",
//     a missing file
//   6, 7 nothing
// then, after the last action, the final row byte.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/test_vectors.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

constexpr char SmallFile[] = "small.txt";
constexpr char SmallFileBytes[] = "forty bytes of plain text for the file.\n";

class FuzzDialogs : public Dialogs {
  public:
    void Information(QWidget*, const QString& text) override { boxes.push_back(text); }
    void Error(QWidget*, const QString& text) override { boxes.push_back(text); }
    // Yes and No in turn, so that both ways out of the question are taken.
    bool Question(QWidget*, const QString& text) override {
        boxes.push_back(text);
        return questions++ % 2 == 0;
    }
    std::optional<QString> OpenFile(QWidget*, const OpenDialogSettings&) override {
        if (answers.empty()) {
            return std::nullopt;  // as if the user cancelled
        }
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty()) {
            return std::nullopt;
        }
        return answer;
    }
    QString DocumentsFolder() override { return folder; }

    std::vector<QString> boxes;
    // Paths the next open dialogs answer with; an empty one cancels.
    std::deque<QString> answers;
    QString folder;
    unsigned questions = 0;
};

char FolderPath[4096];

void RemoveFolder() {
    if (DIR* dir = opendir(FolderPath)) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                unlinkat(dirfd(dir), entry->d_name, 0);
            }
        }
        closedir(dir);
    }
    rmdir(FolderPath);
}

// The scratch folder holding only the small file; made on first use.
void ResetFolder() {
    if (FolderPath[0] == '\0') {
        const char* tmp = std::getenv("TMPDIR");
        const int written = std::snprintf(FolderPath, sizeof FolderPath, "%s/main_form_fuzz-XXXXXX",
                                          tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
        if (written <= 0 || static_cast<size_t>(written) >= sizeof FolderPath ||
            mkdtemp(FolderPath) == nullptr) {
            FUZZ_FAIL("cannot make the scratch folder");
        }
        std::atexit(RemoveFolder);
    }
    DIR* dir = opendir(FolderPath);
    FUZZ_CHECK(dir != nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
            std::strcmp(entry->d_name, SmallFile) != 0) {
            FUZZ_CHECK(unlinkat(dirfd(dir), entry->d_name, 0) == 0);
        }
    }
    const int fd = openat(dirfd(dir), SmallFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, SmallFileBytes, sizeof SmallFileBytes - 1) ==
               static_cast<ssize_t>(sizeof SmallFileBytes - 1));
    FUZZ_CHECK(close(fd) == 0);
    closedir(dir);
}

// Never destroyed: at exit Qt's own statics may already be gone.
void StartApplication() {
    static QApplication* application = nullptr;
    if (application != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static int argc = 1;
    static char name[] = "main_form_fuzz";
    static char* argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
}

// Whole characters only: a message that cut a typed character in two would show U+FFFD or
// hold half a surrogate pair. The typed texts hold neither.
bool ShowsWholeCharacters(const QString& text) {
    return text.isValidUtf16() && !text.contains(QChar::ReplacementCharacter);
}

// A typed text: what the input's bytes say in UTF-8, with U+FFFD (which also stands for
// every malformed byte) replaced by '?' so that a U+FFFD in a box can only come from a cut.
QString TypedText(std::string_view bytes, bool lines) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.replace(QChar::ReplacementCharacter, u'?');
    if (lines) {
        text.replace(u'\v', u'\n');
    }
    return text;
}

class Session {
  public:
    explicit Session(FuzzInput& in) : in_(in) {
        dialogs_.folder = QString::fromLocal8Bit(FolderPath);
        // The program starts with no vector armed.
        ExpectedCiphertext.clear();
        form_ = std::make_unique<TForm1>(dialogs_, ".");
        edits_ = {form_->edFilename, form_->edKKey1,        form_->edKKey2, form_->edKKey3,
                  form_->edKKey4,    form_->edVectorResult, form_->edKey,   form_->edKey1,
                  form_->edKey2,     form_->edKey3,         form_->edKey4,  form_->edDouble,
                  form_->ed64bitInt, form_->edResult};
        CheckInvariants();
    }

    void Act(uint8_t opcode) {
        const bool alternative = opcode & 8;
        switch (opcode & 7) {
            case 0:
                Type(in_.Byte(), alternative);
                break;
            case 1:
                Choose(in_.Byte() % (TestVectorCount + 1));
                break;
            case 2:
                form_->chkVectors->click();
                break;
            case 3:
                (alternative ? form_->rbDec : form_->rbEnc)->click();
                break;
            case 4: {
                QPushButton* const buttons[] = {form_->edSelectFile, form_->btEncDec,
                                                form_->btEncBlock, form_->btDecBlock,
                                                form_->btCalc};
                buttons[in_.Byte() % 5]->click();  // does nothing while disabled
                break;
            }
            case 5:
                QueueAnswer(in_.Byte() % 4);
                break;
            default:
                break;
        }
        CheckInvariants();
    }

    // Any row, chosen as the user would, encrypts to its expected ciphertext.
    void CheckEveryRowStillMatches(uint8_t b) {
        Choose(1 + b % TestVectorCount);
        FUZZ_CHECK(form_->chkVectors->isChecked());
        form_->btEncBlock->click();
        CheckInvariants();
        FUZZ_CHECK(form_->edVectorResult->text() == "MATCH");
    }

  private:
    void Type(uint8_t field, bool append) {
        const size_t count = edits_.size() + 2;
        const size_t which = field % count;
        QString text = TypedText(in_.Line(), which >= edits_.size());
        if (which < edits_.size()) {
            QLineEdit* edit = edits_[which];
            if (edit->isReadOnly()) {
                return;
            }
            if (edit == form_->edFilename) {
                text.remove(u'/');
            }
            if (!append) {
                edit->selectAll();
            } else {
                edit->end(false);
            }
            edit->insert(text);
            // Names stay in the scratch folder.
            const QString folder = QString::fromLocal8Bit(FolderPath) + "/";
            if (edit == form_->edFilename && !edit->text().startsWith(folder)) {
                edit->setText(folder + edit->text());
            }
            return;
        }
        QPlainTextEdit* memo =
            which == edits_.size() ? form_->memoPlainText : form_->memoCiphertext;
        if (memo->isReadOnly()) {
            return;
        }
        QTextCursor cursor = memo->textCursor();
        if (!append) {
            cursor.select(QTextCursor::Document);
        } else {
            cursor.movePosition(QTextCursor::End);
        }
        cursor.insertText(text);
        memo->setTextCursor(cursor);
    }

    // The list fires its handler only on the user's choice, as here.
    void Choose(int row) {
        form_->cbVectors->setCurrentIndex(row);
        emit form_->cbVectors->activated(row);
    }

    void QueueAnswer(uint8_t which) {
        const QString folder = QString::fromLocal8Bit(FolderPath) + "/";
        switch (which) {
            case 0:
                dialogs_.answers.push_back(QString());
                break;
            case 1:
                dialogs_.answers.push_back(folder + SmallFile);
                break;
            case 2:
                dialogs_.answers.push_back(folder + SmallFile + ".enc");
                break;
            default:
                dialogs_.answers.push_back(folder + "missing.txt");
                break;
        }
    }

    void CheckInvariants() {
        for (const QString& box : dialogs_.boxes) {
            FUZZ_CHECK(!box.isEmpty());
            FUZZ_CHECK(ShowsWholeCharacters(box));
        }
        dialogs_.boxes.clear();
        const bool locked = form_->chkVectors->isChecked();
        for (QLineEdit* field : {form_->edKey1, form_->edKey2, form_->edKey3, form_->edKey4}) {
            FUZZ_CHECK(field->isReadOnly() == locked);
        }
        FUZZ_CHECK(form_->memoPlainText->isReadOnly() == locked);
        FUZZ_CHECK(form_->memoCiphertext->isReadOnly() == locked);
        FUZZ_CHECK(form_->btDecBlock->isEnabled() == !locked);
        FUZZ_CHECK(form_->edKey->isReadOnly());
    }

    FuzzInput& in_;
    FuzzDialogs dialogs_;
    std::unique_ptr<TForm1> form_;
    std::vector<QLineEdit*> edits_;
};

// Long enough for every path through the window, short enough to stay fast.
constexpr int MaxActions = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartApplication();
    ResetFolder();
    FuzzInput in(data, size);
    Session session(in);
    for (int i = 0; i < MaxActions && in.Rest().size() > 1; ++i) {
        session.Act(in.Byte());
    }
    session.CheckEveryRowStillMatches(in.Byte());
    return 0;
}
