// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "tests/ui/recording_dialogs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

void RecordingDialogs::Information(QWidget* parent, const QString& text) {
    // Forwarding keeps one place that records and calls onBox, so a box without a note is stored
    // once, with an empty note.
    InformationWithNote(parent, text, {});
}

void RecordingDialogs::InformationWithNote(QWidget*, const QString& text, const QString& note) {
    // The box is stored before the hook runs, so a hook that calls TakeBoxes() already finds it.
    boxes_.push_back({BoxKind::Information, text, note});
    // Calling an empty std::function throws, so the hook is optional.
    if (onBox) {
        onBox();
    }
}

void RecordingDialogs::Error(QWidget*, const QString& text) {
    boxes_.push_back({BoxKind::Error, text});
    if (onBox) {
        onBox();
    }
}

bool RecordingDialogs::Question(QWidget*, const QString& text) {
    boxes_.push_back({BoxKind::Question, text});
    // The hook runs before the queue is looked at, so it may still supply the answer to this
    // question.
    if (onBox) {
        onBox();
    }
    if (questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question \"" << text.toStdString() << "\"";
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<QString> RecordingDialogs::OpenFile(QWidget*, const OpenDialogSettings& settings) {
    // Recorded even when no answer is queued and the test fails below.
    openRequests.push_back(settings);
    if (openAnswers.empty()) {
        ADD_FAILURE() << "unexpected open dialog \"" << settings.Title.toStdString() << "\"";
        return std::nullopt;
    }
    // Copied first, because pop_front() destroys the element.
    const std::optional<QString> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::vector<RecordingDialogs::Box> RecordingDialogs::TakeBoxes() {
    // Hands over the list and leaves an empty one, so no box is reported twice.
    return std::exchange(boxes_, {});
}

void PrintTo(const QString& text, std::ostream* out) {
    *out << ::testing::PrintToString(text.toStdString());
}

void PrintTo(const RecordingDialogs::Box& box, std::ostream* out) {
    *out << (box.Kind == RecordingDialogs::BoxKind::Error      ? "error box "
             : box.Kind == RecordingDialogs::BoxKind::Question ? "question "
                                                               : "information box ")
         << ::testing::PrintToString(box.Text.toStdString());
    if (!box.Note.isEmpty()) {
        *out << " with " << ::testing::PrintToString(box.Note.toStdString());
    }
}
