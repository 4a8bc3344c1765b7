// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The real window on a real X screen (run_under_xvfb.sh gives each run a screen of its own size,
// QT_SCALE_FACTOR its scale): its frame fits the screen's free area; where that holds the whole
// layout the window is exactly the layout's size, elsewhere the layout scrolls and Tab reaches
// every control, each scrolled into view. With XXTEA_SCREENSHOTS naming a folder, the run leaves
// a picture of the screen there, and one of the window's client area.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/ui/recording_dialogs.h"
#include "ui/main_form.h"

namespace {

std::string Text(const QRect& rect) {
    return QStringLiteral("%1 x %2 at %3, %4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y())
        .toStdString();
}

// Whether `widget` shows whole inside the scroll area's viewport.
bool InView(const QScrollArea& area, const QWidget* widget) {
    const QRect shown(widget->mapTo(area.viewport(), QPoint(0, 0)), widget->size());
    return area.viewport()->rect().contains(shown);
}

// Shows the window and waits until the window manager has mapped and activated it.
void ShowActive(QWidget& form) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

TEST(ScreenTest, TheWindowFitsTheScreenAndEveryControlIsInReach) {
    RecordingDialogs dialogs;
    TForm1 form(dialogs);
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    QTest::qWait(100);
    // As it opens.
    const QString folder = qEnvironmentVariable("XXTEA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        const QString name = QStringLiteral("%1x%2-scale%3")
                                 .arg(form.screen()->geometry().width() * form.devicePixelRatio())
                                 .arg(form.screen()->geometry().height() * form.devicePixelRatio())
                                 .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"));
        EXPECT_TRUE(form.screen()->grabWindow(0).save(QDir(folder).filePath(name + ".png")));
        EXPECT_TRUE(form.grab()
                        .toImage()
                        .convertToFormat(QImage::Format_Grayscale8)
                        .save(QDir(folder).filePath(name + "-window.png")));
    }

    const QRect available = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    std::printf("screen %s, scale %s: frame %s, client %d x %d\n", Text(available).c_str(),
                qgetenv("QT_SCALE_FACTOR").constData(), Text(frame).c_str(), form.width(),
                form.height());
    EXPECT_TRUE(available.contains(frame)) << Text(frame) << " on " << Text(available);
    // Resizable between the size it opened at and the layout's, never past that.
    EXPECT_EQ(form.minimumSize(), form.size());
    EXPECT_EQ(form.maximumSize(), QSize(764, 498));

    auto* area = form.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    const bool holdsAll = available.width() >= 780 && available.height() >= 537;
    if (holdsAll) {
        // As it always was: 764 x 498 at its place, and nothing scrolls.
        EXPECT_EQ(form.size(), QSize(764, 498));
        EXPECT_EQ(form.geometry().topLeft(), QPoint(318, 189));
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    } else {
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible() ||
                    area->verticalScrollBar()->isVisible());
    }

    // It opens at the layout's top left, though the first control has the focus.
    EXPECT_EQ(QApplication::focusWidget(), form.edFilename);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);

    // Tab goes round the controls (an unchecked radio button is reached by the arrow keys), and
    // each one that gets the focus shows whole, the first one too when Tab comes back to it.
    std::vector<std::string> reached;
    std::vector<std::string> out;
    do {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        reached.push_back(focused->objectName().toStdString());
        if (!InView(*area, focused)) {
            out.push_back(reached.back());
        }
    } while (QApplication::focusWidget() != form.edFilename && reached.size() < 30);
    EXPECT_EQ(reached.size(), 24u);
    EXPECT_EQ(out, std::vector<std::string>{}) << "controls out of view";
}

// With XXTEA_TOP_LEFT naming a file: the 300 x 150 pixels at the top left of the window's
// client area, taken from the screen as the window opens, are saved there, or, where the file
// is already there, must equal it. ui_top_left.sh runs this on a large screen, then on a small
// one where the window scrolls.
TEST(ScreenTest, TheWindowOpensAtItsLayoutsTopLeft) {
    const QString file = qEnvironmentVariable("XXTEA_TOP_LEFT");
    if (file.isEmpty()) {
        GTEST_SKIP() << "XXTEA_TOP_LEFT names no file (ui_top_left.sh sets it)";
    }
    RecordingDialogs dialogs;
    TForm1 form(dialogs);
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    // Nothing hovers: the pointer goes to the screen's far corner.
    const QRect screen = form.screen()->geometry();
    QCursor::setPos(form.screen(), screen.bottomRight());
    QTest::qWait(300);
    ASSERT_EQ(QApplication::focusWidget(), form.edFilename);
    const QPoint client = form.mapToGlobal(QPoint(0, 0));
    std::printf("screen %s: client area at %d, %d\n", Text(screen).c_str(), client.x(), client.y());
    const QImage shown = form.screen()
                             ->grabWindow(0, client.x(), client.y(), 300, 150)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(300, 150));
    if (!QFileInfo::exists(file)) {
        ASSERT_TRUE(shown.save(file, "PNG"));
        return;
    }
    const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == expected) << "the top left differs from " << file.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" ||
        qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("skipped: needs an X screen of its own; run it through run_under_xvfb.sh");
        return 77;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName("XXTEA Workbench");
    return RUN_ALL_TESTS();
}
