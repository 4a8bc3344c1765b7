// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's one window: the file panel, the block and vector panel and the math panel.
// Handlers read their panel's fields, call the core, and write fields or show a box; every
// one is connected through a guard that shows the errors it raises in the error box.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/announcer.h"
#include "ui/dialogs.h"
#include "ui/file_job_runner.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The chosen vector's expected ciphertext in uppercase, or empty when no vector is armed.
extern std::string ExpectedCiphertext;

// The user's decimal separator, as the math panel reads and writes numbers.
QString SystemDecimalSeparator();

class TForm1 : public QWidget {
  public:
    // Builds the window and runs FormCreate. `dialogs` must outlive the window.
    explicit TForm1(Dialogs& dialogs, const QString& decimalSeparator = SystemDecimalSeparator(),
                    QWidget* parent = nullptr);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The client area: the panels' parent, at the layout's fixed size, scrolling inside the
    // window on a screen too small for it.
    QWidget* Client;

    // File panel.
    QGroupBox* GroupBox2;
    QLabel* Label14;
    QLineEdit* edFilename;
    QPushButton* edSelectFile;
    QRadioButton* rbEnc;
    QRadioButton* rbDec;
    QLabel* Label15;
    QLineEdit* edKKey1;
    QLabel* Label16;
    QLineEdit* edKKey2;
    QLabel* Label17;
    QLineEdit* edKKey3;
    QLabel* Label18;
    QLineEdit* edKKey4;
    QPushButton* btEncDec;

    // Block and vector panel.
    QGroupBox* GroupBox3;
    QLabel* Label7;
    QComboBox* cbVectors;
    QCheckBox* chkVectors;
    QLabel* Label8;
    QLineEdit* edVectorResult;
    QLabel* Label9;
    QLineEdit* edKey;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* edKey1;
    QLineEdit* edKey2;
    QLineEdit* edKey3;
    QLineEdit* edKey4;
    QLabel* Label1;
    QPlainTextEdit* memoPlainText;
    QPushButton* btEncBlock;
    QPushButton* btDecBlock;
    QLabel* Label6;
    QPlainTextEdit* memoCiphertext;

    // Math panel.
    QGroupBox* GroupBox1;
    QLabel* Label10;
    QLabel* Label11;
    QLineEdit* edDouble;
    QLabel* Label12;
    QLineEdit* ed64bitInt;
    QLabel* Label13;
    QLineEdit* edResult;
    QPushButton* btCalc;

    // Configured each time the file panel's "Select File" shows it.
    OpenDialogSettings OpenDialog1;

    // Runs the file panel's jobs; the file and block panels are disabled while one runs.
    std::unique_ptr<FileJobRunner> FileJobs;

    // Handlers. Called directly they may throw ConversionError or ArithmeticError; through the
    // window's signals the error box shows them instead.
    void FormCreate();
    void edSelectFileClick();
    void rbEncClick();
    void rbDecClick();
    void btEncDecClick();
    void cbVectorsChange();
    void chkVectorsClick();
    void btEncBlockClick();
    void btDecBlockClick();
    void btCalcClick();

    // Runs a handler and shows any error it raises in the error box; nothing escapes. When the
    // error is about a field's text, that field then has the focus, its text selected.
    void RunGuarded(void (TForm1::*handler)());

    // Takes `path` (a full path) as the file to work on, as when it is chosen in the open
    // dialog: the program's file argument.
    void OpenWith(const QString& path);

    // Tells a screen reader each result, wherever the focus is.
    Announcer* Announcements;

  protected:
    // Closing while a file job runs cancels it; the window closes once its box was shown.
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void ConfigureControls();
    void ConnectHandlers();
    // The file the user chose, dropped or gave the program: the file panel's file, and a name
    // the program's encryption gives (.enc) chooses Decrypt.
    void TakeFile(const QString& path);
    // The block panel's transform of the block in `memo` under the block key; when the core
    // refuses a field, that field is noted as the one at fault.
    std::string TransformBlockField(QPlainTextEdit* memo, int32_t direction);

    Dialogs& dialogs_;
    const std::string decimalSeparator_;
    bool closeAfterJob_ = false;
    // The field the core named in the error of the handler that runs, if it named one.
    QWidget* fieldAtFault_ = nullptr;
};
