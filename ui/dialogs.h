// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The window's modal boxes, its open dialog and the documents folder, behind one small
// interface: the program passes the Qt implementation, tests pass one that records what
// would have been shown and answers the open dialog, so nothing ever blocks on a box.

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

// What the open dialog is configured with each time it is shown.
struct OpenDialogSettings {
    QString Title;
    // "Description|pattern|Description|pattern..."
    QString Filter;
    // Empty: the platform chooses where the dialog starts.
    QString InitialDir;
    QString FileName;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A modal box with the text and an OK button; returns when it is closed.
    virtual void Information(QWidget* parent, const QString& text) = 0;
    // The same box with a note under the text (Qt's informative text; none when empty). A seam
    // that keeps texts only may leave this to the default, which shows the text alone.
    virtual void InformationWithNote(QWidget* parent, const QString& text, const QString& note) {
        (void)note;
        Information(parent, text);
    }
    // The same with the error icon.
    virtual void Error(QWidget* parent, const QString& text) = 0;
    // A question with Yes and No, No the default and Escape's answer: true for Yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(QWidget* parent,
                                            const OpenDialogSettings& settings) = 0;
    // The user's documents folder, or "" when it is unknown or there is no such folder.
    virtual QString DocumentsFolder() = 0;
};

// The real boxes and dialog, titled with the application's display name.
class QtDialogs : public Dialogs {
  public:
    void Information(QWidget* parent, const QString& text) override;
    void InformationWithNote(QWidget* parent, const QString& text, const QString& note) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    // Qt's dialog keeps its folder history in the user's configuration folder; this one
    // leaves nothing there (the program remembers nothing between runs).
    std::optional<QString> OpenFile(QWidget* parent, const OpenDialogSettings& settings) override;
    QString DocumentsFolder() override;
};

// A box's text as shown. A message names the whole text of a field, so it can be tens of
// thousands of characters or hundreds of lines long; such a text keeps its start and its end,
// each at most `kept` characters and `keptLines` lines, with "…" between them. Surrogate
// pairs stay whole; a text within the limits is returned unchanged.
QString ElideMiddle(const QString& text, qsizetype kept = 200, qsizetype keptLines = 8);

// Qt's box cuts off whatever part of a word is wider than the box, so a run of more than
// `longest` characters without a blank gets invisible break opportunities (U+200B), never
// inside a surrogate pair or before a combining mark.
QString BreakLongWords(const QString& text, qsizetype longest = 30);

// The box QtDialogs shows: titled with the application's display name, one OK button, the
// text and the note under it (Qt's informative text) elided, and broken only where drawn (the
// box's texts and its labels' accessible names hold no U+200B), and, when
// either was elided, both whole behind "Show Details...". The box is wide enough for a path of
// 80 characters on one line where the screen is, and the note can be selected and copied.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text, const QString& note = {});

// The open dialog QtDialogs shows. It starts in `settings.InitialDir`, or in the home folder
// when that is empty or no folder, with `settings.FileName` (or nothing) as the file name, and
// leaves no settings of Qt's behind.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const OpenDialogSettings& settings);

// "Text Files|*.txt|All Files|*.*" becomes "Text Files (*.txt);;All Files (*)": "*.*" means
// every file, which here must also offer names without a dot.
QString QtFileFilter(const QString& filterList);
