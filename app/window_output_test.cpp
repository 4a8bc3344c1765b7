// The command line and the window's file panel write the same file for the same input and key.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/test_files.h"
#include "tests/test_random.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

// Keeps the information boxes' texts; no test here opens a dialog.
class NoteDialogs : public Dialogs {
  public:
    void Information(QWidget*, const QString& text) override { shown.push_back(text); }
    void Error(QWidget*, const QString& text) override { shown.push_back("error: " + text); }
    std::optional<QString> OpenFile(QWidget*, const OpenDialogSettings&) override {
        return std::nullopt;
    }
    QString DocumentsFolder() override { return {}; }

    std::vector<QString> shown;
};

TEST(WindowAndCommandLine, WriteTheSameFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = folder.path().toStdString() + "/";
    TestRandom random;
    // Two whole chunks and a short one whose length is no multiple of four.
    std::string bytes(2 * 16384 + 1001, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random.rng());
    }
    // Four distinct words, so that any mix-up of their order shows.
    const std::array<QString, 4> words{"1A2B3C4D", "5E6F7081", "92A3B4C5", "D6E7F809"};

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string byWindow = base + "window.bin";
        const std::string byCommand = base + "command.bin";
        Write(byWindow, bytes);
        Write(byCommand, bytes);

        NoteDialogs dialogs;
        TForm1 form(dialogs, ".");
        form.edFilename->setText(QString::fromStdString(byWindow));
        const std::array<QLineEdit*, 4> fields{form.edKKey1, form.edKKey2, form.edKKey3,
                                               form.edKKey4};
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i]->setText(words[i]);
        }
        (encrypt ? form.rbEnc : form.rbDec)->setChecked(true);
        form.btEncDecClick();
        EXPECT_EQ(dialogs.shown, std::vector<QString>{"Success!"});

        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        CommandStreams io{in, out, err};
        const QString key = words[0] + "," + words[1] + "," + words[2] + "," + words[3];
        EXPECT_EQ(RunCommand({"xxtea-workbench", encrypt ? "encrypt" : "decrypt", byCommand,
                              "--key", key.toStdString()},
                             io),
                  ExitSuccess)
            << err.str();

        const std::string suffix = encrypt ? ".enc" : ".dec";
        const std::string windowOutput = Contents(byWindow + suffix);
        EXPECT_EQ(windowOutput.size(), (bytes.size() + 3) / 4 * 4);
        EXPECT_TRUE(Contents(byCommand + suffix) == windowOutput);
    }
}

}  // namespace
