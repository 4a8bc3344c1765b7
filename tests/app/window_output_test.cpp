// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The command line and the window's file panel write the same file for the same input and key,
// whichever way the command line is given it: a file, a stream, a named output.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/test_files.h"
#include "tests/test_random.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

#ifndef XXTEA_COMMAND_LINE
#error "XXTEA_COMMAND_LINE must name the built command-line program"
#endif

namespace {

// Keeps the information boxes' texts; no test here opens a dialog.
class NoteDialogs : public Dialogs {
  public:
    void Information(QWidget*, const QString& text) override { shown.push_back(text); }
    void Error(QWidget*, const QString& text) override { shown.push_back("error: " + text); }
    bool Question(QWidget*, const QString& text) override {
        shown.push_back("question: " + text);
        return false;
    }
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
    const std::string key =
        (words[0] + "," + words[1] + "," + words[2] + "," + words[3]).toStdString();

    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string byWindow = base + "window.bin";
        Write(byWindow, bytes);
        Write(base + "command.bin", bytes);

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
        const std::string suffix = encrypt ? ".enc" : ".dec";
        const std::string windowOutput = Contents(byWindow + suffix);
        EXPECT_EQ(windowOutput.size(), (bytes.size() + 3) / 4 * 4);

        const std::string command = std::string("cd '") + base + "' && XXTEA_WORKBENCH_KEY=" + key +
                                    " '" XXTEA_COMMAND_LINE "' " +
                                    (encrypt ? "encrypt" : "decrypt");
        const std::vector<std::pair<std::string, std::string>> ways{
            {" command.bin", "command.bin" + suffix},
            {" - < command.bin > streamed.out", "streamed.out"},
            {" command.bin -o named.out", "named.out"},
            {" - -o from-stdin.out < command.bin", "from-stdin.out"},
            {" command.bin -o - > to-stdout.out", "to-stdout.out"},
        };
        for (const auto& [arguments, output] : ways) {
            SCOPED_TRACE(arguments);
            ASSERT_EQ(std::system((command + arguments).c_str()), 0);
            EXPECT_TRUE(Contents(base + output) == windowOutput);
            std::remove((base + output).c_str());
        }
    }
}

}  // namespace
