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
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <array>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "block/block_text.h"
#include "cipher/key_memory.h"
#include "cipher/secure_wipe.h"
#include "cipher/xxtea.h"
#include "panels/math_panel.h"
#include "panels/messages.h"
#include "panels/vector_panel.h"
#include "text/hex.h"
#include "text/test_vectors.h"
#include "ui/classic_look.h"
#include "ui/enter_presses_button.h"
#include "ui/file_drop.h"
#include "ui/file_job_outcome.h"
#include "ui/key_field_texts.h"
#include "ui/panel_fields.h"
#include "ui/read_only_look.h"
#include "ui/screen_fit.h"

std::string ExpectedCiphertext;

namespace {

constexpr auto PlainFilesFilter = "Text Files|*.txt|Office Documents|*.doc|All Files|*.*";
constexpr auto EncodedFilesFilter = "Encoded files|*.enc";
// The file panel's button keeps its Alt+R whichever way it goes.
constexpr auto EncryptCaption = "Enc&rypt";
constexpr auto DecryptCaption = "Dec&rypt";

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The starting x, 743312921.2573, written with the separator its field reads, so that the
// starting values calculate on every locale.
QString DefaultX(const std::string& separator) {
    return "743312921" + FromStd(separator) + "2573";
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

// The block key fields start with the key of row 2, as eight lowercase digits per word.
QString Row2KeyWord(size_t i) {
    return FromStd(FormatHexWord(TestVectors[1].Key[i])).toLower();
}

}  // namespace

QString SystemDecimalSeparator() {
    return QLocale::system().decimalPoint();
}

TForm1::TForm1(Dialogs& dialogs, const QString& decimalSeparator, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(decimalSeparator.toStdString()) {
    static const bool announcedAsWindow = [] {
        QAccessible::installFactory(WindowAccessible);
        return true;
    }();
    (void)announcedAsWindow;
    setObjectName("Form1");
    setWindowTitle("XXTEA Workbench");
    setFont(PixelFont("MS Sans Serif", 11));
    setBackgroundRole(QPalette::Window);
    Client = new QWidget(this);
    Client->setObjectName("Client");
    Client->setFixedSize(764, 498);

    CreateControls();
    // The client area of a 780 x 537 window with a classic frame and caption, at 318, 189; on
    // a screen whose free area cannot hold that, moved and made smaller, scrolling inside.
    FitWindowToScreen(this, Client, QRect(QPoint(318, 189), QSize(780, 537)));
    FileJobs = std::make_unique<FileJobRunner>(this, QList<QWidget*>{GroupBox2, GroupBox3});
    ConfigureControls();
    SetTabOrder();
    SetAccessibleNames();
    SetDescriptions();
    SetBuddies();
    ConnectHandlers();
    LetEnterPressButtons(this);
    LetFilesDropOn(this, edFilename, [this] { return FileJobs->Running(); });
    RunGuarded(&TForm1::FormCreate);
}

void TForm1::CreateControls() {
    // The layout, one row per control: its kind, panel, name, place in the panel (x, y, width,
    // height) and caption or starting text. Panels come first, so their controls have a parent.
    // clang-format off
    GroupBox2      = Place<QGroupBox>     (Client,     "GroupBox2",      {383,  23, 354, 198}, "XXTea Encrypt/Decrypt File");
    GroupBox3      = Place<QGroupBox>     (Client,     "GroupBox3",      { 29, 238, 716, 232}, "XXTea Block Enc and Test Vectors");
    GroupBox1      = Place<QGroupBox>     (Client,     "GroupBox1",      { 32,  24, 329, 193}, "Math - Calculate sin(x^2 / y)");

    Label14        = Place<QLabel>        (GroupBox2, "Label14",        { 16,  18,   0,   0}, "Select &File to Encrypt/Decrypt:");
    edFilename     = Place<QLineEdit>     (GroupBox2, "edFilename",     { 16,  37, 305,  21});
    edSelectFile   = Place<QPushButton>   (GroupBox2, "edSelectFile",   {216,  64, 112,  25}, "&Select File");
    rbEnc          = Place<QRadioButton>  (GroupBox2, "rbEnc",          {  3,  68,  78,  17}, "Encrypt");
    rbDec          = Place<QRadioButton>  (GroupBox2, "rbDec",          { 87,  68,  98,  17}, "Decrypt");
    Label15        = Place<QLabel>        (GroupBox2, "Label15",        {  3, 104,   0,   0}, "Key&1:");
    edKKey1        = Place<QLineEdit>     (GroupBox2, "edKKey1",        { 37, 101, 121,  21}, "7310592");
    Label16        = Place<QLabel>        (GroupBox2, "Label16",        {164, 104,   0,   0}, "Key&2:");
    edKKey2        = Place<QLineEdit>     (GroupBox2, "edKKey2",        {196, 101, 121,  21}, "8402916");
    Label17        = Place<QLabel>        (GroupBox2, "Label17",        {  3, 128,   0,   0}, "Key&3:");
    edKKey3        = Place<QLineEdit>     (GroupBox2, "edKKey3",        { 37, 128, 121,  21}, "5190273");
    Label18        = Place<QLabel>        (GroupBox2, "Label18",        {164, 128,   0,   0}, "Key&4:");
    edKKey4        = Place<QLineEdit>     (GroupBox2, "edKKey4",        {197, 128, 121,  21}, "6023815");
    btEncDec       = Place<QPushButton>   (GroupBox2, "btEncDec",       {184, 155, 136,  25}, EncryptCaption);

    Label7         = Place<QLabel>        (GroupBox3, "Label7",         { 19,  26,   0,   0}, "XXTEA Test &Vectors - Select test:");
    cbVectors      = Place<QComboBox>     (GroupBox3, "cbVectors",      { 19,  45, 321,  21});
    chkVectors     = Place<QCheckBox>     (GroupBox3, "chkVectors",     {362,  49,  97,  17}, "Vector Test");
    Label8         = Place<QLabel>        (GroupBox3, "Label8",         {483,  26,   0,   0}, "Vect&or Test Result");
    edVectorResult = Place<QLineEdit>     (GroupBox3, "edVectorResult", {483,  45, 121,  21});
    Label9         = Place<QLabel>        (GroupBox3, "Label9",         {  8,  72,   0,   0}, "128-bit &Test Vector Key:");
    edKey          = Place<QLineEdit>     (GroupBox3, "edKey",          {131,  72, 294,  21});
    Label2         = Place<QLabel>        (GroupBox3, "Label2",         { 16,  96,   0,   0}, "&Key1");
    Label3         = Place<QLabel>        (GroupBox3, "Label3",         {103,  96,   0,   0}, "K&ey2");
    Label4         = Place<QLabel>        (GroupBox3, "Label4",         {183,  96,   0,   0}, "Ke&y3");
    Label5         = Place<QLabel>        (GroupBox3, "Label5",         {263,  96,   0,   0}, "Key&4");
    edKey1         = Place<QLineEdit>     (GroupBox3, "edKey1",         { 16, 112,  66,  21}, Row2KeyWord(0));
    edKey2         = Place<QLineEdit>     (GroupBox3, "edKey2",         { 98, 112,  66,  21}, Row2KeyWord(1));
    edKey3         = Place<QLineEdit>     (GroupBox3, "edKey3",         {180, 112,  66,  21}, Row2KeyWord(2));
    edKey4         = Place<QLineEdit>     (GroupBox3, "edKey4",         {263, 112,  66,  21}, Row2KeyWord(3));
    Label1         = Place<QLabel>        (GroupBox3, "Label1",         { 16, 142,   0,   0}, "&Plain text:");
    memoPlainText  = Place<QPlainTextEdit>(GroupBox3, "memoPlainText",  { 16, 161, 290,  64}, "0000000000000000");
    btEncBlock     = Place<QPushButton>   (GroupBox3, "btEncBlock",     {312, 160, 105,  25}, "E&ncrypt Block >>");
    btDecBlock     = Place<QPushButton>   (GroupBox3, "btDecBlock",     {312, 191, 105,  25}, "<<&Decrypt Block");
    Label6         = Place<QLabel>        (GroupBox3, "Label6",         {423, 141,   0,   0}, "Cip&hertext");
    memoCiphertext = Place<QPlainTextEdit>(GroupBox3, "memoCiphertext", {423, 160, 268,  57});

    Label10        = Place<QLabel>        (GroupBox1, "Label10",        { 13,  24,   0,   0}, "Assume Radians not Degrees");
    Label11        = Place<QLabel>        (GroupBox1, "Label11",        { 13,  45,   0,   0}, "Floating Point number (&x):");
    edDouble       = Place<QLineEdit>     (GroupBox1, "edDouble",       { 13,  64, 121,  21}, DefaultX(decimalSeparator_));
    Label12        = Place<QLabel>        (GroupBox1, "Label12",        {179,  45,   0,   0}, "64-bit &integer (y):");
    ed64bitInt     = Place<QLineEdit>     (GroupBox1, "ed64bitInt",     {175,  64, 146,  21}, "-1344567890123456789");
    Label13        = Place<QLabel>        (GroupBox1, "Label13",        { 56, 112,   0,   0}, "Res&ult:");
    edResult       = Place<QLineEdit>     (GroupBox1, "edResult",       {104, 112, 203,  21});
    btCalc         = Place<QPushButton>   (GroupBox1, "btCalc",         {128, 152, 177,  25}, "&Calculate sin(x^2 / y)");
    // clang-format on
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

    const QFont tahoma = PixelFont("Tahoma", 11);
    QFont underlined = tahoma;
    underlined.setUnderline(true);
    Label10->setFont(underlined);
    Label10->adjustSize();
    edResult->setFont(tahoma);
    QPalette palette = edResult->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    edResult->setPalette(palette);
}

void TForm1::SetTabOrder() {
    // Panels in their tab positions (file, block, math), then each panel's fields in theirs.
    QWidget* const order[] = {
        edFilename,     edSelectFile,   rbEnc,         rbDec,      edKKey1,
        edKKey2,        edKKey3,        edKKey4,       btEncDec,   cbVectors,
        chkVectors,     edVectorResult, edKey,         edKey1,     edKey2,
        edKey3,         edKey4,         memoPlainText, btEncBlock, btDecBlock,
        memoCiphertext, edDouble,       ed64bitInt,    edResult,   btCalc,
    };
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void TForm1::SetAccessibleNames() {
    // Buttons and boxes are named by their captions; fields by what their labels say.
    const std::pair<QWidget*, const char*> names[] = {
        {edFilename, "File to encrypt or decrypt"},
        {edKKey1, "File key word 1"},
        {edKKey2, "File key word 2"},
        {edKKey3, "File key word 3"},
        {edKKey4, "File key word 4"},
        {cbVectors, "Test vector"},
        {edVectorResult, "Vector test result"},
        {edKey, "128-bit test vector key"},
        {edKey1, "Block key word 1"},
        {edKey2, "Block key word 2"},
        {edKey3, "Block key word 3"},
        {edKey4, "Block key word 4"},
        {memoPlainText, "Plain text"},
        {memoCiphertext, "Ciphertext"},
        {edDouble, "Floating point number x"},
        {ed64bitInt, "64-bit integer y"},
        {edResult, "Result"},
    };
    for (const auto& [widget, name] : names) {
        widget->setAccessibleName(QString::fromLatin1(name));
    }
}

void TForm1::SetDescriptions() {
    // What each field takes, for a screen reader and as the field's tooltip.
    const QString keyWord = "A hexadecimal word of up to 8 digits, one of the key's four words";
    const QString block = "Hexadecimal text, two digits a byte";
    const std::pair<QWidget*, QString> descriptions[] = {
        {edKKey1, keyWord},
        {edKKey2, keyWord},
        {edKKey3, keyWord},
        {edKKey4, keyWord},
        {edKey1, keyWord},
        {edKey2, keyWord},
        {edKey3, keyWord},
        {edKey4, keyWord},
        {memoPlainText, block},
        {memoCiphertext, block},
        {edDouble, QString("A decimal number, with '%1' as its decimal separator")
                       .arg(FromStd(decimalSeparator_))},
        {ed64bitInt, "A signed 64-bit integer, from -9223372036854775808 to 9223372036854775807"},
    };
    for (const auto& [widget, description] : descriptions) {
        widget->setAccessibleDescription(description);
        widget->setToolTip(description);
    }
}

void TForm1::SetBuddies() {
    // A screen reader announces a field by the label tied to it, and the label's Alt+letter
    // moves the focus there.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {Label14, edFilename},    {Label15, edKKey1},       {Label16, edKKey2},
        {Label17, edKKey3},       {Label18, edKKey4},       {Label7, cbVectors},
        {Label8, edVectorResult}, {Label9, edKey},          {Label2, edKey1},
        {Label3, edKey2},         {Label4, edKey3},         {Label5, edKey4},
        {Label1, memoPlainText},  {Label6, memoCiphertext}, {Label11, edDouble},
        {Label12, ed64bitInt},    {Label13, edResult},
    };
    for (const auto& [label, field] : buddies) {
        label->setBuddy(field);
    }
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
    cbVectors->addItem("Not testing");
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
    if (chkVectors->isChecked()) {
        edVectorResult->setText(FromStd(std::string(VectorVerdict(out, ExpectedCiphertext))));
    }
}

void TForm1::btDecBlockClick() {
    edVectorResult->clear();
    const std::string out = TransformBlockField(memoCiphertext, DirectionDecrypt);
    memoPlainText->setPlainText(FromStd(out));
}

// File panel.

void TForm1::rbEncClick() {
    btEncDec->setText(EncryptCaption);
}

void TForm1::rbDecClick() {
    btEncDec->setText(DecryptCaption);
}

void TForm1::edSelectFileClick() {
    OpenDialog1.InitialDir = dialogs_.DocumentsFolder();
    OpenDialog1.Title = "Select File";
    OpenDialog1.FileName.clear();
    OpenDialog1.Filter = rbEnc->isChecked() ? PlainFilesFilter : EncodedFilesFilter;
    if (const std::optional<QString> path = dialogs_.OpenFile(this, OpenDialog1)) {
        OpenDialog1.FileName = *path;
        edFilename->setText(*path);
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
}

void TForm1::OpenWith(const QString& path) {
    OpenDialog1.FileName = path;
    edFilename->setText(path);
}
