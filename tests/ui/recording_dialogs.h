// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// A dialog seam for the window's tests: boxes are recorded instead of shown, and the open
// dialog answers from a queue filled in advance. An open dialog nobody expected fails the
// test instead of blocking it.

#include <QString>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "ui/dialogs.h"

class RecordingDialogs : public Dialogs {
  public:
    enum class BoxKind { Information, Error, Question };
    struct Box {
        BoxKind Kind;
        QString Text;
        QString Note = {};
        bool operator==(const Box&) const = default;
    };

    void Information(QWidget* parent, const QString& text) override;
    void InformationWithNote(QWidget* parent, const QString& text, const QString& note) override;
    void Error(QWidget* parent, const QString& text) override;
    // Answers from `questionAnswers`; a question nobody expected fails the test and is
    // answered No.
    bool Question(QWidget* parent, const QString& text) override;
    std::optional<QString> OpenFile(QWidget* parent, const OpenDialogSettings& settings) override;
    QString DocumentsFolder() override { return documentsFolder; }

    // The boxes shown since the last call, oldest first.
    std::vector<Box> TakeBoxes();

    // Answers of the next open dialogs: a path, or nothing for "Cancel".
    std::deque<std::optional<QString>> openAnswers;
    // Answers of the next questions: true for Yes.
    std::deque<bool> questionAnswers;
    // How each open dialog was configured when it was shown.
    std::vector<OpenDialogSettings> openRequests;
    QString documentsFolder;
    // Called as each box is recorded, while the handler that shows it still runs.
    std::function<void()> onBox;

  private:
    std::vector<Box> boxes_;
};

// Readable failure output for texts and box lists.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const RecordingDialogs::Box& box, std::ostream* out);
