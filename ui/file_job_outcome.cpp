// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/file_job_outcome.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "panels/messages.h"
#include "text/message_parts.h"
#include "ui/translated.h"

namespace {

// A name as a message shows it, between its quotes: nothing in it can hide or reverse it.
QString Shown(const QString& name) {
    return QString::fromStdString(QuotedVisible(name.toStdString()));
}

// The output's path as the job named it, in full.
QString OutputPathText(const FileJobReport& report) {
    const std::string_view path = report.Output.View();
    return QFileInfo(
               QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))))
        .absoluteFilePath();
}

}  // namespace

QString ReplaceQuestion(const FileJobReport& report) {
    return Tr("%s already exists. Replace it?", {Shown(OutputPathText(report))});
}

FileJobOutcomeBox FileJobOutcome(const FileJobReport& report, const QString& inputName,
                                 int32_t direction) {
    // "cannot create 'a.enc': Permission denied", which the outcome makes a sentence.
    const std::string failure =
        FileJobFailureText(report, inputName.toStdString(), report.Output.View(), QuotedVisible);
    const FileJobOutcomeText outcome = FileJobOutcomeTexts(
        report, OutputPathText(report).toStdString(), failure, direction, QuotedVisible);
    return {QString::fromStdString(outcome.Text), QString::fromStdString(outcome.Note)};
}

QString FileJobProgressText(const QString& inputName, int32_t direction, uint64_t done,
                            uint64_t total) {
    const QString output =
        QFileInfo(QString::fromStdString(XxteaOutputName(inputName.toStdString(), direction)))
            .fileName();
    return QString::fromStdString(
        FileJobProgressLines(QFileInfo(inputName).fileName().toStdString(), output.toStdString(),
                             direction, done, total, QuotedVisible));
}
