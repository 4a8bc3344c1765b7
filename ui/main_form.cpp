#include "ui/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <array>
#include <exception>
#include <string_view>
#include <utility>

#include "cipher/xxtea.h"
#include "numeric/arithmetic_error.h"
#include "numeric/quotient_sine.h"
#include "text/block_text.h"
#include "text/characters.h"
#include "text/conversion_error.h"
#include "text/number_format.h"
#include "text/number_parse.h"
#include "text/test_vectors.h"

std::string ExpectedCiphertext;

namespace {

constexpr auto PlainFilesFilter = "Text Files|*.txt|Office Documents|*.doc|All Files|*.*";
constexpr auto EncodedFilesFilter = "Encoded files|*.enc";

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The classic dialog font, requested by pixel size so the layout does not grow with the
// screen's text size. Where a family is missing, a sans serif of similar widths stands in.
QFont PixelFont(const QString& family, int pixelSize) {
    static const bool substitutesInstalled = [] {
        const QStringList similarSans{"Liberation Sans", "Arimo",     "Arial",
                                      "Nimbus Sans",     "Helvetica", "DejaVu Sans"};
        QFont::insertSubstitutions("MS Sans Serif", similarSans);
        QFont::insertSubstitutions("Tahoma", similarSans);
        return true;
    }();
    (void)substitutesInstalled;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

template <typename Widget>
Widget* Create(QWidget* parent, const char* name, const QRect& geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Labels size themselves to their caption.
QLabel* CreateLabel(QWidget* parent, const char* name, int x, int y, const QString& caption) {
    auto* label = Create<QLabel>(parent, name, QRect(x, y, 0, 0));
    label->setText(caption);
    label->adjustSize();
    return label;
}

QLineEdit* CreateEdit(QWidget* parent, const char* name, const QRect& geometry,
                      const QString& text = {}) {
    auto* edit = Create<QLineEdit>(parent, name, geometry);
    edit->setText(text);
    return edit;
}

template <typename Button>
Button* CreateButton(QWidget* parent, const char* name, const QRect& geometry,
                     const QString& caption) {
    auto* button = Create<Button>(parent, name, geometry);
    button->setText(caption);
    return button;
}

QPlainTextEdit* CreateMemo(QWidget* parent, const char* name, const QRect& geometry,
                           const QString& text = {}) {
    auto* memo = Create<QPlainTextEdit>(parent, name, geometry);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in every other field of the window.
    memo->setTabChangesFocus(true);
    memo->setPlainText(text);
    return memo;
}

QGroupBox* CreateGroupBox(QWidget* parent, const char* name, const QRect& geometry,
                          const QString& caption) {
    auto* box = Create<QGroupBox>(parent, name, geometry);
    box->setTitle(caption);
    // The classic frame runs through the middle of the caption, so the first row of controls
    // keeps clear of the frame line. The style is not passed on to the box's controls.
    static QStyle* const classicFrame = QStyleFactory::create("Windows");
    if (classicFrame != nullptr) {
        box->setStyle(classicFrame);
    }
    return box;
}

// Owns the texts of four key fields for as long as the core reads them.
class KeyFieldTexts {
  public:
    explicit KeyFieldTexts(const std::array<QLineEdit*, 4>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            texts_[i] = fields[i]->text().toStdString();
        }
    }
    std::array<std::string_view, 4> Views() const {
        return {texts_[0], texts_[1], texts_[2], texts_[3]};
    }

  private:
    std::array<std::string, 4> texts_;
};

// Shows the busy cursor while a file is processed, and takes it away however the call ends.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

QString ErrorBoxText(const std::string& message) {
    QString text = FromStd(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        text += u'.';
    }
    return text;
}

QString SystemDecimalSeparator() {
    return QLocale::system().decimalPoint();
}

TForm1::TForm1(Dialogs& dialogs, const QString& decimalSeparator, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(decimalSeparator.toStdString()) {
    setObjectName("Form1");
    setWindowTitle("XXTEA Workbench");
    setFont(PixelFont("MS Sans Serif", 11));
    setBackgroundRole(QPalette::Window);
    // The client area of a 780 x 537 window with a classic frame and caption.
    move(318, 189);
    setFixedSize(764, 498);

    CreateFilePanel();
    CreateBlockPanel();
    CreateMathPanel();
    SetTabOrder();
    SetAccessibleNames();
    ConnectHandlers();
    RunGuarded(&TForm1::FormCreate);
}

void TForm1::CreateFilePanel() {
    GroupBox2 =
        CreateGroupBox(this, "GroupBox2", {383, 23, 354, 198}, "XXTea Encrypt/Decrypt File");
    QWidget* p = GroupBox2;
    Label14 = CreateLabel(p, "Label14", 16, 18, "Select File to Encrypt/Decrypt:");
    edFilename = CreateEdit(p, "edFilename", {16, 37, 305, 21});
    edSelectFile = CreateButton<QPushButton>(p, "edSelectFile", {216, 64, 112, 25}, "Select File");
    rbEnc = CreateButton<QRadioButton>(p, "rbEnc", {3, 68, 78, 17}, "Encrypt");
    rbEnc->setChecked(true);
    rbDec = CreateButton<QRadioButton>(p, "rbDec", {87, 68, 98, 17}, "Decrypt");
    Label15 = CreateLabel(p, "Label15", 3, 104, "Key1:");
    edKKey1 = CreateEdit(p, "edKKey1", {37, 101, 121, 21}, "7310592");
    Label16 = CreateLabel(p, "Label16", 164, 104, "Key2:");
    edKKey2 = CreateEdit(p, "edKKey2", {196, 101, 121, 21}, "8402916");
    Label17 = CreateLabel(p, "Label17", 3, 128, "Key3:");
    edKKey3 = CreateEdit(p, "edKKey3", {37, 128, 121, 21}, "5190273");
    Label18 = CreateLabel(p, "Label18", 164, 128, "Key4:");
    edKKey4 = CreateEdit(p, "edKKey4", {197, 128, 121, 21}, "6023815");
    btEncDec = CreateButton<QPushButton>(p, "btEncDec", {184, 155, 136, 25}, "Encrypt");
}

void TForm1::CreateBlockPanel() {
    GroupBox3 =
        CreateGroupBox(this, "GroupBox3", {29, 238, 716, 232}, "XXTea Block Enc and Test Vectors");
    QWidget* p = GroupBox3;
    Label7 = CreateLabel(p, "Label7", 19, 26, "XXTEA Test Vectors - Select test:");
    cbVectors = Create<QComboBox>(p, "cbVectors", {19, 45, 321, 21});
    cbVectors->setEditable(false);
    chkVectors = CreateButton<QCheckBox>(p, "chkVectors", {362, 49, 97, 17}, "Vector Test");
    Label8 = CreateLabel(p, "Label8", 483, 26, "Vector Test Result");
    edVectorResult = CreateEdit(p, "edVectorResult", {483, 45, 121, 21});
    Label9 = CreateLabel(p, "Label9", 8, 72, "128-bit Test Vector Key:");
    edKey = CreateEdit(p, "edKey", {131, 72, 294, 21});
    edKey->setReadOnly(true);
    Label2 = CreateLabel(p, "Label2", 16, 96, "Key1");
    Label3 = CreateLabel(p, "Label3", 103, 96, "Key2");
    Label4 = CreateLabel(p, "Label4", 183, 96, "Key3");
    Label5 = CreateLabel(p, "Label5", 263, 96, "Key4");
    // The key of row 2, as eight lowercase digits per word.
    const XxteaKey& key = TestVectors[1].Key;
    const auto word = [&key](size_t i) {
        return QString::number(key[i], 16).rightJustified(8, u'0');
    };
    edKey1 = CreateEdit(p, "edKey1", {16, 112, 66, 21}, word(0));
    edKey2 = CreateEdit(p, "edKey2", {98, 112, 66, 21}, word(1));
    edKey3 = CreateEdit(p, "edKey3", {180, 112, 66, 21}, word(2));
    edKey4 = CreateEdit(p, "edKey4", {263, 112, 66, 21}, word(3));
    Label1 = CreateLabel(p, "Label1", 16, 142, "Plain text:");
    memoPlainText = CreateMemo(p, "memoPlainText", {16, 161, 290, 64}, "0000000000000000");
    btEncBlock =
        CreateButton<QPushButton>(p, "btEncBlock", {312, 160, 105, 25}, "Encrypt Block >>");
    btDecBlock = CreateButton<QPushButton>(p, "btDecBlock", {312, 191, 105, 25}, "<<Decrypt Block");
    Label6 = CreateLabel(p, "Label6", 423, 141, "Ciphertext");
    memoCiphertext = CreateMemo(p, "memoCiphertext", {423, 160, 268, 57});
}

void TForm1::CreateMathPanel() {
    GroupBox1 =
        CreateGroupBox(this, "GroupBox1", {32, 24, 329, 193}, "Math - Calculate sin(x^2 / y)");
    QWidget* p = GroupBox1;
    QFont tahoma = PixelFont("Tahoma", 11);
    Label10 = CreateLabel(p, "Label10", 13, 24, "Assume Radians not Degrees");
    QFont underlined = tahoma;
    underlined.setUnderline(true);
    Label10->setFont(underlined);
    Label10->adjustSize();
    Label11 = CreateLabel(p, "Label11", 13, 45, "Floating Point number (x):");
    edDouble = CreateEdit(p, "edDouble", {13, 64, 121, 21}, "743312921.2573");
    Label12 = CreateLabel(p, "Label12", 179, 45, "64-bit integer (y):");
    ed64bitInt = CreateEdit(p, "ed64bitInt", {175, 64, 146, 21}, "-1344567890123456789");
    Label13 = CreateLabel(p, "Label13", 56, 112, "Result:");
    edResult = CreateEdit(p, "edResult", {104, 112, 203, 21});
    edResult->setFont(tahoma);
    QPalette palette = edResult->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    edResult->setPalette(palette);
    btCalc = CreateButton<QPushButton>(p, "btCalc", {128, 152, 177, 25}, "Calculate sin(x^2 / y)");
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
}

void TForm1::RunGuarded(void (TForm1::*handler)()) {
    // Whatever the handler changed before the error stays as it is.
    try {
        (this->*handler)();
    } catch (const ConversionError& e) {
        dialogs_.Error(this, ErrorBoxText(e.Message()));
    } catch (const ArithmeticError& e) {
        dialogs_.Error(this, ErrorBoxText(e.what()));
    } catch (const std::exception& e) {
        dialogs_.Error(this, ErrorBoxText(e.what()));
    }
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
    const TestVectorStruct& row = TestVectors[static_cast<size_t>(p - 1)];
    const KeyTexts key = FormatKey(row.Key);
    edKey->setText(FromStd(key.Bytes));
    const std::array<QLineEdit*, 4> keyFields{edKey1, edKey2, edKey3, edKey4};
    for (size_t i = 0; i < keyFields.size(); ++i) {
        keyFields[i]->setText(FromStd(key.Words[i]));
    }
    memoPlainText->setPlainText(FromStd(UpperCase(row.PlainText)));
    ExpectedCiphertext = UpperCase(row.CipherText);
    chkVectors->setChecked(true);
}

void TForm1::chkVectorsClick() {
    const bool locked = chkVectors->isChecked();
    for (QLineEdit* field : {edKey1, edKey2, edKey3, edKey4}) {
        field->setReadOnly(locked);
    }
    memoPlainText->setReadOnly(locked);
    memoCiphertext->setReadOnly(locked);
    btDecBlock->setEnabled(!locked);
}

void TForm1::btEncBlockClick() {
    edVectorResult->clear();
    const std::string out = TransformHexBlock(
        memoPlainText->toPlainText().toStdString(),
        KeyFieldTexts({edKey1, edKey2, edKey3, edKey4}).Views(), DirectionEncrypt);
    memoCiphertext->setPlainText(FromStd(out));
    if (chkVectors->isChecked()) {
        edVectorResult->setText(out == ExpectedCiphertext ? "MATCH" : "FAILURE");
    }
}

void TForm1::btDecBlockClick() {
    edVectorResult->clear();
    const std::string out = TransformHexBlock(
        memoCiphertext->toPlainText().toStdString(),
        KeyFieldTexts({edKey1, edKey2, edKey3, edKey4}).Views(), DirectionDecrypt);
    memoPlainText->setPlainText(FromStd(out));
}

// File panel.

void TForm1::rbEncClick() {
    btEncDec->setText("Encrypt");
}

void TForm1::rbDecClick() {
    btEncDec->setText("Decrypt");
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
    // The key stays alive for the whole call: the engine reads it through a reference.
    const XxteaKey key = ParseKeyWords(KeyFieldTexts({edKKey1, edKKey2, edKKey3, edKKey4}).Views());
    const int32_t direction = rbEnc->isChecked() ? DirectionEncrypt : DirectionDecrypt;
    const QByteArray name = QFile::encodeName(edFilename->text());
    int32_t result = FileOpenFailed;
    // A path cannot hold a NUL: cut there it would name another file than the one typed.
    if (!name.contains('\0')) {
        const BusyCursor busy;
        result = XxteaFile(name.constData(), key, direction);
    }
    dialogs_.Information(this, result == FileDone ? "Success!" : "Failure!");
}

// Math panel.

void TForm1::btCalcClick() {
    const double x =
        RoundToDouble(ParseExtended(edDouble->text().toStdString(), decimalSeparator_));
    const int64_t y = ParseInt64(ed64bitInt->text().toStdString());
    const double r = RoundToDouble(SinOfQuotient(x, y));
    edResult->setText(FromStd(FormatGeneral(r, decimalSeparator_)));
}
