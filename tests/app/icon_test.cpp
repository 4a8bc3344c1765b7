// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The icon compiled into the program must render through Qt's SVG plugins, which are loaded
// at run time (qt6-svg-plugins, or libqt6svg6 in Debian 12): when they are missing, or the
// drawing uses something Qt's SVG renderer ignores, the window simply shows no icon and
// nothing says why.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "app/workbench_icon.h"

namespace {

TEST(Icon, RendersThroughTheSvgImagePlugin) {
    QImageReader reader(QString::fromLatin1(WorkbenchIconResource));
    ASSERT_TRUE(reader.canRead())
        << reader.errorString().toStdString()
        << " (the SVG image plugin comes with qt6-svg-plugins, or libqt6svg6 in Debian 12)";
    EXPECT_EQ(reader.format(), QByteArray("svg"));

    reader.setScaledSize(QSize(128, 128));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();

    // Points of the 128-unit drawing: outside the tile's rounded corner, the tile between
    // the words and the key, and the key's shaft. A drawing Qt could not parse comes out
    // transparent; one whose shapes it dropped shows only the tile.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(64, 68)), 255);
    const QRgb shaft = image.pixel(70, 88);
    EXPECT_GT(qRed(shaft), 200);
    EXPECT_LT(qBlue(shaft), 120);
}

// Menus ask for small sizes and high-density screens for large ones. Only the SVG icon
// engine scales up: without it a QIcon stops at the drawing's own 128 pixels.
TEST(Icon, ScalesToEverySizeADesktopAsksFor) {
    const QIcon icon = WorkbenchIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        EXPECT_TRUE(pixmap.width() == side && pixmap.height() == side)
            << "asked for " << side << ", got " << pixmap.width() << "x" << pixmap.height();
    }
}

}  // namespace
