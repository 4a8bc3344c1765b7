// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cipher/xxtea.h"
#include "tests/test_random.h"
#include "ui/file_job_outcome.h"

#include "tests/ui/ui_form_fixture.h"

namespace {

class FilePanelTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        dialogs.documentsFolder = folder.path();
    }

    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Picks `path` in the open dialog, then runs the action button.
    void SelectAndRun(const QString& path) {
        dialogs.openAnswers.push_back(path);
        Click(form->edSelectFile);
        EXPECT_EQ(form->edFilename->text(), path);
        Click(form->btEncDec);
        EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << "busy cursor left on";
    }

    // The outcome box of a job that succeeded.
    void ExpectSuccess() { ExpectBoxes({InformationBox("Success!")}); }

    // The one box the last job showed.
    RecordingDialogs::Box TakeBox() {
        const std::vector<RecordingDialogs::Box> boxes = dialogs.TakeBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        return boxes.empty() ? RecordingDialogs::Box{} : boxes[0];
    }

    // Drags `data` onto `target` and drops it there, as a drag ends: the drop reaches the
    // widget that accepted the drag's entry. Whether it was taken as a copy.
    static bool Drop(QWidget* target, QMimeData* data) {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(5, 5), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent event(QPointF(5, 5), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }

    // The names in the folder, sorted.
    QStringList Names() const { return QDir(folder.path()).entryList(QDir::Files | QDir::System); }

    QString PathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir folder;
};

TEST_F(FilePanelTest, TheDirectionChoosesCaptionAndFilter) {
    dialogs.openAnswers = {std::nullopt, std::nullopt, std::nullopt};
    form->edFilename->setText("kept");
    Click(form->rbDec);
    EXPECT_EQ(form->btEncDec->text(), "Dec&rypt");
    Click(form->edSelectFile);
    Click(form->rbEnc);
    EXPECT_EQ(form->btEncDec->text(), "Enc&rypt");
    Click(form->edSelectFile);
    // The direction is read from the radio button, not from the caption.
    form->rbDec->setChecked(true);
    Click(form->edSelectFile);

    ASSERT_EQ(dialogs.openRequests.size(), 3u);
    const QString filters[] = {"Encoded files|*.enc",
                               "Text Files|*.txt|Office Documents|*.doc|All Files|*.*",
                               "Encoded files|*.enc"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OpenDialogSettings& shown = dialogs.openRequests[i];
        EXPECT_EQ(shown.Filter, filters[i]);
        EXPECT_EQ(shown.Title, "Select File");
        EXPECT_EQ(shown.InitialDir, folder.path());
        EXPECT_EQ(shown.FileName, "");
    }
    // Cancelling changes nothing.
    EXPECT_EQ(form->edFilename->text(), "kept");
    EXPECT_EQ(form->btEncDec->text(), "Enc&rypt");
}

TEST_F(FilePanelTest, EncryptThenDecryptWithTheDefaultKeyGivesTheFileBack) {
    // Two full chunks and a short one of 10 bytes, so the output grows by 2.
    QByteArray original;
    for (int i = 0; i < 2 * 16384 + 10; ++i) {
        original.append(static_cast<char>(i * 7 % 251));
    }
    const QString path = QDir(folder.path()).filePath("a é.txt");
    Write(path, original);

    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "this test runs in a process of its own";
    SelectAndRun(path);
    ExpectBoxes({InformationBox("Success!")});
    // Holding a key, the window let no core handler or other process read its memory.
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    const QByteArray encrypted = Contents(path + ".enc");
    ASSERT_EQ(encrypted.size(), original.size() + 2);
    EXPECT_NE(encrypted.left(16384), original.left(16384));

    Click(form->rbDec);
    SelectAndRun(path + ".enc");
    ExpectBoxes({InformationBox("Success!")});
    const QByteArray decrypted = Contents(path + ".enc.dec");
    ASSERT_EQ(decrypted.size(), encrypted.size());
    EXPECT_EQ(decrypted.left(original.size()), original);
}

TEST_F(FilePanelTest, FailuresOfTheTransformSayFailure) {
    form->edFilename->setText("");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Failure!")});
    // The name is used as typed: a trailing blank names another file.
    const QString path = QDir(folder.path()).filePath("b.txt");
    Write(path, "abc");
    form->edFilename->setText(path + " ");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Failure!")});
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

// Success names the output and its size, and says plainly when a last piece of 1 to 4 bytes
// stayed as it was (a block of one word is not transformed).
TEST_F(FilePanelTest, SuccessSaysWhereWhatSizeAndWhatStayedUnencrypted) {
    struct Case {
        qsizetype size;
        bool encrypting;
        QString untransformed;  // the second line, if any
    };
    const Case cases[] = {
        {10, true, ""},
        {3, true, "\nThe file is not encrypted: a file of 1 to 4 bytes is written as it is."},
        {16384 + 1, true,
         "\nThe last byte is not encrypted: a last piece of 1 to 4 bytes is written as it is."},
        {2 * 16384 + 4, true,
         "\nThe last 4 bytes are not encrypted: a last piece of 1 to 4 bytes is written as it "
         "is."},
        {16384 + 5, true, ""},
        {4, false, "\nThe file is copied as it is: a file of 1 to 4 bytes is never encrypted."},
        {16384 + 2, false,
         "\nThe last 2 bytes are copied as they are: a last piece of 1 to 4 bytes is never "
         "encrypted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1 bytes, encrypting %2").arg(c.size).arg(c.encrypting).toStdString());
        const QString input = PathOf(QString("in%1").arg(c.size));
        Write(input, QByteArray(c.size, 'x'));
        Click(c.encrypting ? form->rbEnc : form->rbDec);
        form->edFilename->setText(input);
        Click(form->btEncDec);
        const QString output = input + (c.encrypting ? ".enc" : ".dec");
        const qsizetype written = (c.size + 3) / 4 * 4;
        EXPECT_EQ(TakeBox(), (RecordingDialogs::Box{
                                 RecordingDialogs::BoxKind::Information, "Success!",
                                 QString("Written to '%1', %2 bytes.").arg(output).arg(written) +
                                     c.untransformed}));
        EXPECT_EQ(QFile(output).size(), written);
    }
}

// The failure box gives the step that failed and the system's reason, also for a write that
// fails part-way (result 0), not only for a file that cannot be opened.
TEST_F(FilePanelTest, FailuresSayWhichStepFailedAndWhy) {
    form->edFilename->setText("");
    Click(form->btEncDec);
    EXPECT_EQ(TakeBox(), (RecordingDialogs::Box{RecordingDialogs::BoxKind::Information, "Failure!",
                                                "No file named."}));

    const QString missing = PathOf("missing.txt");
    form->edFilename->setText(missing);
    Click(form->btEncDec);
    EXPECT_EQ(TakeBox().Note, "Cannot open '" + missing + "': No such file or directory.");

    // Files may grow to 64 KiB only, so writing the output of 1 MiB fails part-way; the
    // signal that would end the process for it is ignored.
    const QString input = PathOf("big");
    Write(input, QByteArray(1 << 20, 'x'));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    form->edFilename->setText(input);
    Click(form->btEncDec);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(TakeBox(),
              (RecordingDialogs::Box{RecordingDialogs::BoxKind::Information, "Failure!",
                                     "Cannot write '" + input + ".enc': File too large."}));
}

TEST_F(FilePanelTest, ABadKeyWordStopsBeforeAnyFileIsTouched) {
    const QString path = QDir(folder.path()).filePath("c.txt");
    Write(path, "some text");
    form->edFilename->setText(path);
    form->edKKey1->setText("7310592 ");
    form->edKKey2->setText("not hex");
    Click(form->btEncDec);
    ExpectBoxes({ErrorBox("'$7310592 ' is not a valid integer value.")});
    EXPECT_FALSE(QFile::exists(path + ".enc"));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    // The other words are read in order, and the window goes on working.
    form->edKKey1->setText("7310592");
    Click(form->btEncDec);
    ExpectBoxes({ErrorBox("'$not hex' is not a valid integer value.")});
    form->edKKey2->setText("8402916");
    Click(form->btEncDec);
    ExpectBoxes({InformationBox("Success!")});
    EXPECT_TRUE(QFile::exists(path + ".enc"));
}

// Each key field gives its own word, k[0] from Key1 on: the window's output is the core's
// output under the fields' key, for four distinct random words and random bytes.
TEST_F(FilePanelTest, TheKeyFieldsGiveTheKeyWordsInOrder) {
    TestRandom random;
    XxteaKey key;
    do {
        for (uint32_t& word : key) {
            word = random.rng();
        }
    } while (std::set<uint32_t>(key.begin(), key.end()).size() < key.size());
    const std::array<QLineEdit*, 4> fields{form->edKKey1, form->edKKey2, form->edKKey3,
                                           form->edKKey4};
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(QString::number(key[i], 16));
    }
    QByteArray bytes(3 * 16384 + 7, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random.rng());
    }
    const QString input = QDir(folder.path()).filePath("in");
    const QString copy = QDir(folder.path()).filePath("copy");
    Write(input, bytes);
    Write(copy, bytes);

    for (QRadioButton* choice : {form->rbEnc, form->rbDec}) {
        SCOPED_TRACE(choice->text().toStdString());
        Click(choice);
        const int32_t direction = choice == form->rbEnc ? DirectionEncrypt : DirectionDecrypt;
        const QString suffix = choice == form->rbEnc ? ".enc" : ".dec";
        form->edFilename->setText(input);
        Click(form->btEncDec);
        ExpectSuccess();
        ASSERT_EQ(XxteaFile(QFile::encodeName(copy).constData(), key, direction), FileDone);
        EXPECT_EQ(Contents(input + suffix), Contents(copy + suffix));
    }
}

#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps frames on a stack of its own

// Whether any of the texts, each given with its bytes inverted so that the search itself
// leaves no copy, is in the calling thread's stack from the caller's frame up: the frames of
// the handler that is still running among them.
[[gnu::noinline]] bool InStackAbove(const std::vector<std::string>& inverted) {
    pthread_attr_t attributes;
    void* bottom = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        ADD_FAILURE() << "the stack's bounds are unknown";
        return false;
    }
    pthread_attr_getstack(&attributes, &bottom, &size);
    pthread_attr_destroy(&attributes);
    volatile unsigned char here = 0;
    const auto* from = const_cast<const unsigned char*>(&here);
    const auto* top = static_cast<const unsigned char*>(bottom) + size;
    for (const std::string& text : inverted) {
        for (const volatile unsigned char* at = from; at + text.size() <= top; ++at) {
            size_t same = 0;
            while (same < text.size() && static_cast<unsigned char>(~at[same]) ==
                                             static_cast<unsigned char>(text[same])) {
                ++same;
            }
            if (same == text.size()) {
                return true;
            }
        }
    }
    return false;
}

#endif

// Once the job is done with the key, before the box waits for the user, the key is wiped: its
// words where the job read them, and its texts from the stack of the window's thread.
TEST_F(FilePanelTest, TheKeyIsWipedOnceTheJobIsDone) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps frames on a stack of its own";
#else
    const char* const words[] = {"9E3779B9", "7F4A7C15", "F39CC060", "5CEDC834"};
    const std::array<QLineEdit*, 4> fields{form->edKKey1, form->edKKey2, form->edKKey3,
                                           form->edKKey4};
    std::vector<std::string> inverted;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(QString::fromLatin1(words[i]));
        std::string text(words[i]);
        for (char& c : text) {
            c = static_cast<char>(~c);
        }
        inverted.push_back(text);
    }
    const XxteaKey* jobKey = nullptr;
    XxteaKey keyInJob{};
    form->FileJobs->Job = [&](std::string_view, const XxteaKey& key, int32_t, const FileProgress&,
                              const FileJobOptions&, FileJobReport& report) {
        jobKey = &key;
        keyInJob = key;
        report.Result = FileDone;
        return FileDone;
    };
    XxteaKey keyAtBox{1, 1, 1, 1};
    bool textsAtBox = true;
    dialogs.onBox = [&] {
        ASSERT_NE(jobKey, nullptr);
        keyAtBox = *jobKey;
        textsAtBox = InStackAbove(inverted);
    };
    form->edFilename->setText(PathOf("a.txt"));
    Click(form->btEncDec);
    dialogs.onBox = nullptr;
    ExpectSuccess();
    EXPECT_EQ(keyInJob, (XxteaKey{0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834}));
    EXPECT_EQ(keyAtBox, XxteaKey{}) << "the key's words are left";
    EXPECT_FALSE(textsAtBox) << "a key word's text is left in the stack";
#endif
}

// An existing output is replaced only once the user says so: No leaves it as it was and shows
// nothing more, Yes replaces it. The window's job never replaces on its own, so an output that
// appears while it runs is asked about too.
TEST_F(FilePanelTest, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo) {
    const QString input = PathOf("p.txt");
    const QString output = input + ".enc";
    Write(input, "forty bytes of plain text for the file.\n");
    Write(output, "an earlier output");
    form->edFilename->setText(input);
    dialogs.questionAnswers = {false};
    Click(form->btEncDec);
    ExpectBoxes({ReplaceQuestionBox(output)});
    EXPECT_EQ(Contents(output), "an earlier output");

    dialogs.questionAnswers = {true};
    Click(form->btEncDec);
    ExpectBoxes({ReplaceQuestionBox(output), InformationBox("Success!")});
    EXPECT_EQ(QFile(output).size(), 40);

    QFile::remove(output);
    std::vector<bool> replacing;
    form->FileJobs->Job = [&](std::string_view name, const XxteaKey& key, int32_t direction,
                              const FileProgress& progress, const FileJobOptions& options,
                              FileJobReport& report) {
        replacing.push_back(options.Replace);
        if (!options.Replace) {
            Write(output, "appeared meanwhile");
        }
        return CoreFileJob(name, key, direction, progress, options, report);
    };
    dialogs.questionAnswers = {true};
    Click(form->btEncDec);
    ExpectBoxes({ReplaceQuestionBox(output), InformationBox("Success!")});
    EXPECT_EQ(replacing, (std::vector<bool>{false, true}));
    EXPECT_EQ(QFile(output).size(), 40);
}

// Yes replaces only the file the question was about: another file in its place, before the job
// looks at the name or while it runs, is asked about again, and No to that keeps it.
TEST_F(FilePanelTest, YesReplacesOnlyTheFileItWasAbout) {
    const QString input = PathOf("p.txt");
    const QString output = input + ".enc";
    Write(input, "forty bytes of plain text for the file.\n");
    const struct {
        const char* what;
        bool whileRunning;  // swapped from the job's first progress report
        bool secondYes;
    } rows[] = {{"before the job, No to the other file", false, false},
                {"before the job, Yes again", false, true},
                {"while the job runs, No to the other file", true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Write(output, "an earlier output");
        int jobs = 0;
        const auto swap = [&] {
            QFile::remove(output);
            Write(output, "swapped in");
        };
        form->FileJobs->Job = [&](std::string_view name, const XxteaKey& key, int32_t direction,
                                  const FileProgress& progress, const FileJobOptions& options,
                                  FileJobReport& report) {
            const bool swapping = ++jobs == 2;  // after the first Yes
            if (swapping && !row.whileRunning) {
                swap();
            }
            bool swapped = false;
            const FileProgress observer = [&](uint64_t done, uint64_t total) {
                if (swapping && row.whileRunning && !std::exchange(swapped, true)) {
                    swap();
                }
                return !progress || progress(done, total);
            };
            return CoreFileJob(name, key, direction, observer, options, report);
        };
        form->edFilename->setText(input);
        dialogs.questionAnswers = {true, row.secondYes};
        Click(form->btEncDec);
        if (row.secondYes) {
            ExpectBoxes({ReplaceQuestionBox(output), ReplaceQuestionBox(output),
                         InformationBox("Success!")});
            EXPECT_EQ(QFile(output).size(), 40);
        } else {
            ExpectBoxes({ReplaceQuestionBox(output), ReplaceQuestionBox(output)});
            EXPECT_EQ(Contents(output), "swapped in");
        }
        EXPECT_EQ(jobs, row.secondYes ? 3 : 2);
    }
}

// A job slowed down to about 100 ms a progress report, and what the window shows of it.
class SlowJobTest : public FilePanelTest {
  protected:
    static constexpr int InputMiB = 8;

    void SetUp() override {
        FilePanelTest::SetUp();
        input = PathOf("big.txt");
        Write(input, QByteArray(InputMiB << 20, 'p'));
        Write(input + ".enc", "an earlier output");
        dialogs.questionAnswers = {true};  // replace it
        form->edFilename->setText(input);
        form->FileJobs->Job = [this](std::string_view name, const XxteaKey& key, int32_t direction,
                                     const FileProgress& progress, const FileJobOptions& options,
                                     FileJobReport& report) {
            const auto slowed = [this, &progress](uint64_t done, uint64_t total) {
                ++reports;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // A test that must act before the job ends holds it (10 s at most).
                for (int i = 0; held && i < 1000; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return progress(done, total);
            };
            return CoreFileJob(name, key, direction, slowed, options, report);
        };
    }

    // Runs the job; `act` is called once on the window's thread with the progress dialog as
    // soon as the dialog shows.
    void RunWhileShown(const std::function<void(QProgressDialog&)>& act) {
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = form->findChild<QProgressDialog*>();
            if (!acted && progress != nullptr && progress->isVisible()) {
                acted = true;
                act(*progress);
            }
        });
        poll.start(10);
        Click(form->btEncDec);
        EXPECT_TRUE(acted) << "no progress dialog";
        EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr) << "progress dialog left";
        EXPECT_TRUE(form->GroupBox2->isEnabled());
        EXPECT_TRUE(form->GroupBox3->isEnabled());
    }

    // Cancel is pressed; returns the reports made until then.
    int PressCancel(QProgressDialog& progress) {
        auto* cancel = progress.findChild<QPushButton*>();
        EXPECT_NE(cancel, nullptr);
        if (cancel != nullptr) {
            Click(cancel);
        }
        return reports;
    }

    QString input;
    std::atomic<int> reports{0};
    std::atomic<bool> held{false};
};

TEST_F(SlowJobTest, ProgressShowsNamesAndMiBAndCancelLeavesNothingBehind) {
    // An armed vector locks "<<Decrypt Block"; the panels given back after the job keep it.
    form->chkVectors->setChecked(true);
    int reportsAtCancel = 0;
    RunWhileShown([&](QProgressDialog& progress) {
        EXPECT_EQ(progress.windowModality(), Qt::WindowModal);
        EXPECT_EQ(progress.parentWidget(), form.get());
        EXPECT_FALSE(form->btEncDec->isEnabled()) << "a second job could start";
        EXPECT_FALSE(form->btEncBlock->isEnabled()) << "the engine is the job's";
        const QString text = progress.labelText();
        EXPECT_TRUE(text.startsWith("Encrypting 'big.txt' into 'big.txt.enc'\n"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString(" of %1.0 MiB").arg(InputMiB))) << text.toStdString();
        auto* bar = progress.findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_LT(bar->value(), 100);
        reportsAtCancel = PressCancel(progress);
    });
    ExpectBoxes({ReplaceQuestionBox(input + ".enc"), InformationBox("Cancelled.")});
    // Cancel took effect at the next report, and the folder is as it was.
    EXPECT_LE(reports, reportsAtCancel + 1);
    EXPECT_EQ(Names(), (QStringList{"big.txt", "big.txt.enc"}));
    EXPECT_EQ(Contents(input + ".enc"), "an earlier output");
    EXPECT_FALSE(form->btDecBlock->isEnabled());
    EXPECT_TRUE(form->btEncBlock->isEnabled());

    // The window goes on working, and a job too short for the dialog shows none.
    form->FileJobs->Job = CoreFileJob;
    Write(input, "short");
    dialogs.questionAnswers = {true};
    Click(form->btEncDec);
    ExpectBoxes({ReplaceQuestionBox(input + ".enc"), InformationBox("Success!")});
    EXPECT_EQ(QFile(input + ".enc").size(), 8);
}

// Closing the window mid-job cancels the job; the window closes once the box was shown.
TEST_F(SlowJobTest, ClosingTheWindowCancelsTheJob) {
    int reportsAtClose = 0;
    RunWhileShown([&](QProgressDialog&) {
        EXPECT_FALSE(form->close());
        reportsAtClose = reports;
    });
    ExpectBoxes({ReplaceQuestionBox(input + ".enc"), InformationBox("Cancelled.")});
    EXPECT_FALSE(form->isVisible());
    EXPECT_LE(reports, reportsAtClose + 1) << "the job ran on";
    EXPECT_EQ(Contents(input + ".enc"), "an earlier output");
}

// Ctrl+Q closes the window as its close button does: at once when idle, and during a job (its
// progress dialog has the keyboard then) once the job was cancelled and said so.
TEST_F(SlowJobTest, CtrlQClosesAsTheCloseButtonDoes) {
    // Held until the key is pressed: on a loaded machine the dialog may take longer to become
    // the active window, which the key needs, than the job takes.
    held = true;
    RunWhileShown([&](QProgressDialog& progress) {
        // Offscreen, a window is not always made active at once, nor kept so.
        for (int tries = 0; QApplication::activeWindow() != &progress && tries < 100; ++tries) {
            progress.activateWindow();
            QTest::qWait(20);
        }
        const bool active = QApplication::activeWindow() == &progress;
        QTest::keyClick(&progress, Qt::Key_Q, Qt::ControlModifier);
        held = false;
        ASSERT_TRUE(active);
        EXPECT_TRUE(form->isVisible()) << "closed before the job ended";
    });
    ExpectBoxes({ReplaceQuestionBox(input + ".enc"), InformationBox("Cancelled.")});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Contents(input + ".enc"), "an earlier output");

    MakeForm(".");
    QTest::keyClick(form->edDouble, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
}

// The name of a running job is not changed under it: a file dropped meanwhile is refused.
TEST_F(SlowJobTest, ADropDuringAJobIsRefused) {
    const QString other = PathOf("other.txt");
    Write(other, "x");
    RunWhileShown([&](QProgressDialog& progress) {
        for (QWidget* target :
             {static_cast<QWidget*>(form->edFilename), static_cast<QWidget*>(form.get())}) {
            SCOPED_TRACE(target->objectName().toStdString());
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(other)});
            EXPECT_FALSE(Drop(target, &data));
            EXPECT_EQ(form->edFilename->text(), input);
        }
        PressCancel(progress);
    });
    ExpectBoxes({ReplaceQuestionBox(input + ".enc"), InformationBox("Cancelled.")});
    // Once the job has ended, the same drop is taken.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    EXPECT_TRUE(Drop(form->edFilename, &data));
    EXPECT_EQ(form->edFilename->text(), other);
}

// A local file dropped onto the name field or anywhere on the window names the file; other
// drops change nothing.
TEST_F(FilePanelTest, ADroppedFileFillsTheNameField) {
    const QString file = PathOf("dropped.txt");
    Write(file, "x");
    struct Case {
        const char* label;
        std::function<void(QMimeData&)> fill;
        bool taken;
    };
    const Case cases[] = {
        {"a local file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(file)}); }, true},
        {"plain text", [&](QMimeData& d) { d.setText(file); }, false},
        {"a remote file", [](QMimeData& d) { d.setUrls({QUrl("https://example.org/a.txt")}); },
         false},
        {"two files",
         [&](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)});
         },
         false},
        {"a folder", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(folder.path())}); }, false},
    };
    for (QWidget* target :
         {static_cast<QWidget*>(form->edFilename), static_cast<QWidget*>(form.get())}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(target->objectName().toStdString() + ": " + c.label);
            form->edFilename->setText("typed");
            QMimeData data;
            c.fill(data);
            EXPECT_EQ(Drop(target, &data), c.taken);
            EXPECT_EQ(form->edFilename->text(), c.taken ? file : "typed");
        }
    }
}

}  // namespace
