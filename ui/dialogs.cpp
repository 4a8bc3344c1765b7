// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace {

// A box's text column holds this many characters of average width: a path of 80 and the words
// around it ("Written to '...', 12 bytes.").
constexpr int BoxLineCharacters = 100;
// What the box needs beside its text column (the icon and the margins), kept free on a narrow
// screen.
constexpr int BoxBesideText = 160;

}  // namespace

void QtDialogs::Information(QWidget* parent, const QString& text) {
    InformationWithNote(parent, text, {});
}

void QtDialogs::InformationWithNote(QWidget* parent, const QString& text, const QString& note) {
    MakeMessageBox(parent, QMessageBox::Information, text, note)->exec();
}

void QtDialogs::Error(QWidget* parent, const QString& text) {
    MakeMessageBox(parent, QMessageBox::Critical, text)->exec();
}

bool QtDialogs::Question(QWidget* parent, const QString& text) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, QMessageBox::Question, text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

QString ElideMiddle(const QString& text, qsizetype kept, qsizetype keptLines) {
    const qsizetype size = text.size();
    qsizetype head = 0;
    for (qsizetype lines = 1; head < size && head < kept; ++head) {
        if (text[head] == u'\n' && ++lines > keptLines) {
            break;
        }
    }
    qsizetype tail = size;
    for (qsizetype lines = 1; tail > head && size - tail < kept; --tail) {
        if (text[tail - 1] == u'\n' && ++lines > keptLines) {
            break;
        }
    }
    if (tail - head <= 1) {
        return text;  // nothing worth leaving out
    }
    if (head > 0 && text[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail < size && text[tail].isLowSurrogate()) {
        ++tail;
    }
    return text.left(head) + QChar(0x2026) + text.mid(tail);
}

QString BreakLongWords(const QString& text, qsizetype longest) {
    QString shown;
    shown.reserve(text.size() + text.size() / longest);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= longest && !c.isLowSurrogate() && !c.isMark()) {
            shown += QChar(0x200B);
            run = 0;
        }
        shown += c;
        if (!c.isSpace()) {
            ++run;
        }
    }
    return shown;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text, const QString& note) {
    const QString elided = ElideMiddle(text);
    const QString elidedNote = ElideMiddle(note);
    auto box = std::make_unique<QMessageBox>(icon, QGuiApplication::applicationDisplayName(),
                                             elided, QMessageBox::Ok, parent);
    box->setInformativeText(elidedNote);
    // The box keeps the texts as they are and so does what a screen reader reads; only what is
    // drawn gets the invisible breaks, which read out would split words.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box->findChild<QLabel*>(QString::fromLatin1(name))) {
            label->setAccessibleName(label->text());
            label->setText(BreakLongWords(label->text()));
        }
    }
    if (elided != text || elidedNote != note) {
        box->setDetailedText(note.isEmpty() ? text : text + "\n\n" + note);
    }
    // Qt makes a box as narrow as its longest word: a note naming a path then wrapped at every
    // "/", and the window manager cut the title short.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        int width = label->fontMetrics().averageCharWidth() * BoxLineCharacters;
        if (screen != nullptr) {
            width = std::min(width, screen->availableGeometry().width() - BoxBesideText);
        }
        label->setMinimumWidth(width);
    }
    if (auto* noteLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return box;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const OpenDialogSettings& settings) {
    // Every QFileDialog writes its history, last folder and view into the user's QtProject.conf
    // when it is destroyed, and offers no option against it. The program keeps no settings of
    // its own, so Qt's user settings are pointed where no file can be made: under /dev/null,
    // which is no folder, even for root.
    static const bool userSettingsNowhere = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/dev/null"));
        return true;
    }();
    (void)userSettingsNowhere;
    auto dialog = std::make_unique<QFileDialog>(parent, settings.Title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(QtFileFilter(settings.Filter).split(QStringLiteral(";;")));
    // A folder that does not exist would be taken as a file name in its parent folder.
    dialog->setDirectory(QFileInfo(settings.InitialDir).isDir() ? settings.InitialDir
                                                                : QDir::homePath());
    if (!settings.FileName.isEmpty()) {
        dialog->selectFile(settings.FileName);
    }
    return dialog;
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const OpenDialogSettings& settings) {
    const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(parent, settings);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().front();
}

QString QtDialogs::DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QString();
}

QString QtFileFilter(const QString& filterList) {
    const QStringList parts = filterList.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == u"*.*") {
                pattern = QStringLiteral("*");
            }
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(u";;");
}
