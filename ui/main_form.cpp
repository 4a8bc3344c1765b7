// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/main_form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <array>
#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "block/block_text.h"
#include "cipher/key_memory.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "panels/form_layout.h"
#include "panels/math_panel.h"
#include "panels/messages.h"
#include "panels/vector_panel.h"
#include "text/decimal_separator.h"
#include "text/hex.h"
#include "text/test_vectors.h"
#include "ui/classic_look.h"
#include "ui/enter_presses_button.h"
#include "ui/file_drop.h"
#include "ui/file_job_outcome.h"
#include "ui/form_widgets.h"
#include "ui/key_field_texts.h"
#include "ui/panel_fields.h"
#include "ui/read_only_look.h"
#include "ui/screen_fit.h"
#include "ui/translated.h"

std::string ExpectedCiphertext;

namespace {

// TRANSLATORS: the open dialog's filters, "description|pattern" pairs joined by "|"; keep
// the patterns and the "|" as they are.
constexpr auto PlainFilesFilter = N_("Text Files|*.txt|Office Documents|*.doc|All Files|*.*");
constexpr auto EncodedFilesFilter = N_("Encoded files|*.enc");

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Announces the window as a window: a plain top-level widget otherwise reports itself as a
// client area ("filler" to AT-SPI).
QAccessibleInterface* WindowAccessible(const QString&, QObject* object) {
    auto* form = dynamic_cast<TForm1*>(object);
    return form != nullptr ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

// Gives the focus to `field` with its whole text selected, so that typing replaces it.
void FocusWithTextSelected(QWidget* field) {
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->selectAll();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->selectAll();
    }
}

}  // namespace

QString SystemDecimalSeparator() {
    return FromStd(LocaleDecimalSeparator());
}

TForm1::TForm1(Dialogs& dialogs, const QString& decimalSeparator, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(decimalSeparator.toStdString()) {
    static const bool announcedAsWindow = [] {
        QAccessible::installFactory(WindowAccessible);
        return true;
    }();
    (void)announcedAsWindow;
    setObjectName("Form1");
    setWindowTitle(FromStd(FormTitle));
    setFont(PixelFont(FromStd(FormDefaultFont.Family), FormDefaultFont.PixelSize));
    setBackgroundRole(QPalette::Window);
    Client = new QWidget(this);
    Client->setObjectName("Client");
    Client->setFixedSize(FormClientArea.Width, FormClientArea.Height);

    CreateControls();
    // The client area of a 780 x 537 window with a classic frame and caption, at 318, 189; on
    // a screen whose free area cannot hold that, moved and made smaller, scrolling inside.
    FitWindowToScreen(this, Client,
                      QRect(FormWindow.X, FormWindow.Y, FormWindow.Width, FormWindow.Height));
    FileJobs = std::make_unique<FileJobRunner>(this, QList<QWidget*>{GroupBox2, GroupBox3});
    ConfigureControls();
    ConnectHandlers();
    LetEnterPressButtons(this);
    LetFilesDropOn(
        this, edFilename, [this] { return FileJobs->Running(); },
        [this](const QString& path) { TakeFile(path); });
    Announcements = new Announcer(this);
    // A running job's progress dialog takes the key too (ui/file_job_runner.cpp).
    LetQuitKeyClose(this, this);
    RunGuarded(&TForm1::FormCreate);
}

void TForm1::CreateControls() {
    BuildFormControls(Client, decimalSeparator_);
    const auto control = [this](auto*& member, const char* name) {
        member = FormWidget<std::remove_reference_t<decltype(*member)>>(Client, name);
    };
    control(GroupBox2, "GroupBox2");
    control(GroupBox3, "GroupBox3");
    control(GroupBox1, "GroupBox1");
    control(Label14, "Label14");
    control(edFilename, "edFilename");
    control(edSelectFile, "edSelectFile");
    control(rbEnc, "rbEnc");
    control(rbDec, "rbDec");
    control(Label15, "Label15");
    control(edKKey1, "edKKey1");
    control(Label16, "Label16");
    control(edKKey2, "edKKey2");
    control(Label17, "Label17");
    control(edKKey3, "edKKey3");
    control(Label18, "Label18");
    control(edKKey4, "edKKey4");
    control(btEncDec, "btEncDec");
    control(Label7, "Label7");
    control(cbVectors, "cbVectors");
    control(chkVectors, "chkVectors");
    control(Label8, "Label8");
    control(edVectorResult, "edVectorResult");
    control(Label9, "Label9");
    control(edKey, "edKey");
    control(Label2, "Label2");
    control(Label3, "Label3");
    control(Label4, "Label4");
    control(Label5, "Label5");
    control(edKey1, "edKey1");
    control(edKey2, "edKey2");
    control(edKey3, "edKey3");
    control(edKey4, "edKey4");
    control(Label1, "Label1");
    control(memoPlainText, "memoPlainText");
    control(btEncBlock, "btEncBlock");
    control(btDecBlock, "btDecBlock");
    control(Label6, "Label6");
    control(memoCiphertext, "memoCiphertext");
    control(Label10, "Label10");
    control(Label11, "Label11");
    control(edDouble, "edDouble");
    control(Label12, "Label12");
    control(ed64bitInt, "ed64bitInt");
    control(Label13, "Label13");
    control(edResult, "edResult");
    control(btCalc, "btCalc");
}

void TForm1::ConfigureControls() {
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3}) {
        ConfigureGroupBox(box);
    }
    for (QPlainTextEdit* memo : {memoPlainText, memoCiphertext}) {
        ConfigureMemo(memo);
    }
    rbEnc->setChecked(true);
    cbVectors->setEditable(false);
    SetReadOnlyShown(edKey, true);
}

void TForm1::ConnectHandlers() {
    const auto wire = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { RunGuarded(handler); });
    };
    wire(edSelectFile, &QPushButton::clicked, &TForm1::edSelectFileClick);
    wire(rbEnc, &QRadioButton::clicked, &TForm1::rbEncClick);
    wire(rbDec, &QRadioButton::clicked, &TForm1::rbDecClick);
    wire(btEncDec, &QPushButton::clicked, &TForm1::btEncDecClick);
    // Only the user's choice: selecting from code must not run the handler.
    wire(cbVectors, &QComboBox::activated, &TForm1::cbVectorsChange);
    // Every change of state, by the user or by code.
    wire(chkVectors, &QCheckBox::toggled, &TForm1::chkVectorsClick);
    wire(btEncBlock, &QPushButton::clicked, &TForm1::btEncBlockClick);
    wire(btDecBlock, &QPushButton::clicked, &TForm1::btDecBlockClick);
    wire(btCalc, &QPushButton::clicked, &TForm1::btCalcClick);
    // Enter in either number field calculates, as the button does.
    wire(edDouble, &QLineEdit::returnPressed, &TForm1::btCalcClick);
    wire(ed64bitInt, &QLineEdit::returnPressed, &TForm1::btCalcClick);
}

void TForm1::RunGuarded(void (TForm1::*handler)()) {
    // Whatever the handler changed before the error stays as it is.
    fieldAtFault_ = nullptr;
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        dialogs_.Error(this, FromStd(ErrorBoxText(e.what())));
    }
    // As in other desktop forms, the caret goes back to the field the box was about.
    if (QWidget* field = std::exchange(fieldAtFault_, nullptr)) {
        FocusWithTextSelected(field);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FileJobs->Running()) {
        FileJobs->Cancel();
        closeAfterJob_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Block and vector panel.

void TForm1::FormCreate() {
    cbVectors->addItem(Tr("Not testing"));
    for (const TestVectorStruct& row : TestVectors) {
        cbVectors->addItem(FromStd(row.Name));
    }
    cbVectors->setCurrentIndex(0);
}

void TForm1::cbVectorsChange() {
    const int p = cbVectors->currentIndex();
    chkVectors->setChecked(false);
    ExpectedCiphertext.clear();
    if (p < 1 || p > TestVectorCount) {
        return;
    }
    const VectorRowTexts row = LoadVectorRow(TestVectors[static_cast<size_t>(p - 1)]);
    edKey->setText(FromStd(row.Key.Bytes));
    const std::array<QLineEdit*, 4> keyFields{edKey1, edKey2, edKey3, edKey4};
    for (size_t i = 0; i < keyFields.size(); ++i) {
        keyFields[i]->setText(FromStd(row.Key.Words[i]));
    }
    memoPlainText->setPlainText(FromStd(row.PlainText));
    ExpectedCiphertext = row.ExpectedCiphertext;
    chkVectors->setChecked(true);
}

void TForm1::chkVectorsClick() {
    const bool locked = chkVectors->isChecked();
    for (const std::string_view name : VectorTestReadOnly) {
        QWidget* field = GroupBox3->findChild<QWidget*>(FromStd(name));
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            SetReadOnlyShown(line, locked);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            SetReadOnlyShown(memo, locked);
        }
    }
    for (const std::string_view name : VectorTestDisabled) {
        GroupBox3->findChild<QWidget*>(FromStd(name))->setEnabled(!locked);
    }
}

std::string TForm1::TransformBlockField(QPlainTextEdit* memo, int32_t direction) {
    const std::string block = memo->toPlainText().toStdString();
    const PanelFields fields = KeyFields({edKey1, edKey2, edKey3, edKey4}, memo);
    const KeyFieldTexts keyTexts(fields.KeyWords);
    return NotingFieldAtFault(fields, fieldAtFault_, [&] {
        return TransformHexBlock(block, keyTexts.Views(), direction);
    });
}

void TForm1::btEncBlockClick() {
    edVectorResult->clear();
    const std::string out = TransformBlockField(memoPlainText, DirectionEncrypt);
    memoCiphertext->setPlainText(FromStd(out));
    std::string said = ResultAnnouncement("memoCiphertext", out);
    if (chkVectors->isChecked()) {
        const std::string verdict(VectorVerdict(out, ExpectedCiphertext));
        edVectorResult->setText(FromStd(verdict));
        said += "\n" + ResultAnnouncement("edVectorResult", verdict);
    }
    Announcements->Announce(FromStd(said));
}

void TForm1::btDecBlockClick() {
    edVectorResult->clear();
    const std::string out = TransformBlockField(memoCiphertext, DirectionDecrypt);
    memoPlainText->setPlainText(FromStd(out));
    Announcements->Announce(FromStd(ResultAnnouncement("memoPlainText", out)));
}

// File panel.

void TForm1::rbEncClick() {
    btEncDec->setText(FromStd(FileActionCaption(DirectionEncrypt)));
}

void TForm1::rbDecClick() {
    btEncDec->setText(FromStd(FileActionCaption(DirectionDecrypt)));
}

void TForm1::edSelectFileClick() {
    OpenDialog1.InitialDir = dialogs_.DocumentsFolder();
    OpenDialog1.Title = Tr("Select File");
    OpenDialog1.FileName.clear();
    OpenDialog1.Filter = Tr(rbEnc->isChecked() ? PlainFilesFilter : EncodedFilesFilter);
    if (const std::optional<QString> path = dialogs_.OpenFile(this, OpenDialog1)) {
        TakeFile(*path);
    }
}

void TForm1::TakeFile(const QString& path) {
    OpenDialog1.FileName = path;
    edFilename->setText(path);
    if (IsEncryptedName(path.toStdString())) {
        rbDec->setChecked(true);
        rbDecClick();
    }
}

void TForm1::btEncDecClick() {
    const int32_t direction = rbEnc->isChecked() ? DirectionEncrypt : DirectionDecrypt;
    const QString typed = edFilename->text();
    // The key fields' texts and the key spell the key: wiped once each job is done with them,
    // before any box waits for the user, and however the handler ends.
    std::optional<KeyFieldTexts> keyTexts;
    const Secret<XxteaKey> key;
    const auto wipeKey = [&keyTexts, &key] {
        keyTexts.reset();
        SecureWipe(key->data(), sizeof(XxteaKey));
    };
    const auto wipe = qScopeGuard(wipeKey);
    const auto run = [&](bool replace, const FileIdentity& replaceOnly) {
        const PanelFields fields = KeyFields({edKKey1, edKKey2, edKKey3, edKKey4});
        keyTexts.emplace(fields.KeyWords);
        // The key stays alive for the whole job: the engine reads it through a reference.
        NotingFieldAtFault(fields, fieldAtFault_, [&] { ParseKeyWords(keyTexts->Views(), *key); });
        std::optional<FileJobReport> report =
            FileJobs->Run(typed, *key, direction, replace, replaceOnly);
        wipeKey();
        return report;
    };
    std::optional<FileJobReport> report = run(false, {});
    // An output is replaced only once the user said so, and only the file asked about; another
    // one at that name (one that appeared while the job ran, or took its place) asks again.
    while (report && report->Step == FileStep::OutputExists && !closeAfterJob_) {
        if (!dialogs_.Question(this, ReplaceQuestion(*report))) {
            return;
        }
        FileIdentity agreed = report->Existing;
        agreed.Set = true;  // none known: nothing that has the name may be replaced
        report = run(true, agreed);
    }
    if (!report) {
        return;  // the program is ending
    }
    const FileJobOutcomeBox outcome = FileJobOutcome(*report, typed, direction);
    Announcements->Announce(outcome.Note.isEmpty() ? outcome.Text
                                                   : outcome.Text + "\n" + outcome.Note);
    dialogs_.InformationWithNote(this, outcome.Text, outcome.Note);
    if (std::exchange(closeAfterJob_, false)) {
        close();
    }
}

// Math panel.

void TForm1::btCalcClick() {
    const std::string x = edDouble->text().toStdString();
    const std::string y = ed64bitInt->text().toStdString();
    const std::string result =
        NotingFieldAtFault(NumberFields(edDouble, ed64bitInt), fieldAtFault_,
                           [&] { return MathPanelResult(x, y, decimalSeparator_); });
    edResult->setText(FromStd(result));
    Announcements->Announce(FromStd(ResultAnnouncement("edResult", result)));
}

void TForm1::OpenWith(const QString& path) {
    TakeFile(path);
}
