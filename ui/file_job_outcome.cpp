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

QString Bytes(uint64_t count) {
    return Tr(TranslatedPlural("%s byte", "%s bytes", count), {QString::number(count)});
}

QString MiB(uint64_t bytes) {
    return QString::fromStdString(MebibyteText(static_cast<double>(bytes)));
}

QString Size(uint64_t bytes) {
    if (bytes < Mebibyte) {
        return Bytes(bytes);
    }
    return Tr("%s MiB (%s)", {MiB(bytes), Bytes(bytes)});
}

// "The file is not encrypted: ...", "The last 3 bytes are not encrypted: ...".
QString UntransformedText(const FileJobReport& report, int32_t direction) {
    QString sentence =
        QString::fromStdString(UntransformedSentence(report, Translated("The file"), direction));
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
        sentence += u'.';
    }
    return sentence;
}

// A name as a message shows it, between its quotes: nothing in it can hide or reverse it.
QString Shown(const QString& name) {
    return QString::fromStdString(QuotedVisible(name.toStdString()));
}

// The output's path as the job named it, in full, as a message shows it.
QString OutputPath(const FileJobReport& report) {
    const std::string_view path = report.Output.View();
    return Shown(
        QFileInfo(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))))
            .absoluteFilePath());
}

}  // namespace

QString ReplaceQuestion(const FileJobReport& report) {
    return Tr("%s already exists. Replace it?", {OutputPath(report)});
}

FileJobOutcomeBox FileJobOutcome(const FileJobReport& report, const QString& inputName,
                                 int32_t direction) {
    if (report.Result == FileDone) {
        QString informative =
            Tr("Written to %s, %s.", {OutputPath(report), Size(report.OutputBytes)});
        if (const QString untransformed = UntransformedText(report, direction);
            !untransformed.isEmpty()) {
            informative += u'\n' + untransformed;
        }
        return {Tr("Success!"), informative};
    }
    if (report.Result == FileCancelled) {
        return {Tr("Cancelled."), {}};
    }
    // "cannot create 'a.enc': Permission denied" as a sentence.
    QString reason = QString::fromStdString(
        FileJobFailureText(report, inputName.toStdString(), report.Output.View(), QuotedVisible));
    if (!reason.isEmpty()) {
        reason[0] = reason[0].toUpper();
        reason += u'.';
    }
    return {Tr("Failure!"), reason};
}

QString FileJobProgressText(const QString& inputName, int32_t direction, uint64_t done,
                            uint64_t total) {
    // One pass for all: a second would read a "%s" in a file name as its own.
    const QString input = Shown(QFileInfo(inputName).fileName());
    const QString output =
        Shown(QFileInfo(QString::fromStdString(XxteaOutputName(inputName.toStdString(), direction)))
                  .fileName());
    return direction == DirectionEncrypt
               ? Tr("Encrypting %s into %s\n%s of %s MiB", {input, output, MiB(done), MiB(total)})
               : Tr("Decrypting %s into %s\n%s of %s MiB", {input, output, MiB(done), MiB(total)});
}
