#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "product/camera/CameraGeometry.h"
#include "product/camera/CameraLayout.h"
#include "support/QtPrinters.h"

namespace {

// Points of the camera picture the window relies on, and where each window size puts
// them: the strip's and the preview's corners, the carousels' corners, the resize grip,
// a point inside both bands, and the picture's corners.
TEST(CameraLayout, MapsThePicturesPointsIntoWindowsOfEveryProportion)
{
    const std::vector<QPoint> points = {{225, 224},   {782, 384},   {210, 500}, {1275, 1343}, {1505, 487},
                                        {1894, 1368}, {2009, 1364}, {600, 900}, {0, 0},       {2099, 1449}};
    const struct
    {
        const char* name;
        QSize window;
        double scale;
        int extraWidth, extraHeight;
        std::vector<QPoint> mapped;
    } cases[] = {
        {"design size", {2100, 1450}, 1.0, 0, 0, points},
        {"half, same proportion", {1050, 725}, 0.5, 0, 0,
         {{113, 112}, {391, 192}, {105, 250}, {638, 672}, {753, 244}, {947, 684}, {1005, 682}, {300, 450}, {0, 0},
          {1050, 725}}},
        {"the smallest window, a little taller", {800, 630}, 800.0 / 2100, 0, 78,
         {{86, 85}, {298, 146}, {80, 190}, {486, 590}, {573, 186}, {722, 599}, {765, 598}, {229, 372}, {0, 0},
          {800, 630}}},
        {"wide", {1200, 480}, 695.0 / 2100, 505, 0,
         {{74, 74}, {764, 127}, {70, 165}, {927, 444}, {1003, 161}, {1132, 453}, {1170, 451}, {366, 298}, {0, 0},
          {1200, 480}}},
        {"very wide", {2560, 1000}, 1448.0 / 2100, 1112, 0,
         {{155, 154}, {1651, 265}, {145, 345}, {1991, 926}, {2150, 336}, {2418, 943}, {2497, 941}, {772, 621}, {0, 0},
          {2559, 999}}},
        {"tall", {640, 700}, 640.0 / 2100, 0, 259,
         {{69, 68}, {238, 117}, {64, 152}, {389, 668}, {459, 148}, {577, 676}, {612, 675}, {183, 371}, {0, 0},
          {640, 701}}},
        {"very tall", {1000, 1600}, 1000.0 / 2100, 0, 910,
         {{107, 107}, {372, 183}, {100, 238}, {607, 1550}, {717, 232}, {902, 1561}, {957, 1560}, {286, 765}, {0, 0},
          {1000, 1600}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, c.window);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.extraWidth, c.extraWidth);
        EXPECT_EQ(layout.extraHeight, c.extraHeight);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(layout.MapPoint(points[i]), c.mapped[i]) << "point " << i;
    }
}

// Outside the band nothing is distorted: two points on the same side of it keep their
// scaled distance, whatever the proportion. The band alone absorbs the extra.
TEST(CameraLayout, OnlyTheBandStretches)
{
    const QSize windows[] = {{1200, 480}, {2560, 1000}, {640, 700}, {1000, 1600}, {800, 630}};
    for (const QSize& window : windows) {
        SCOPED_TRACE(QString("%1x%2").arg(window.width()).arg(window.height()).toStdString());
        const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, window);
        const double s = layout.scale;
        // Left of and above the band: the scaled place.
        for (const QPoint p : {QPoint(100, 120), QPoint(500, 800)}) {
            if (p.x() * s < layout.cutLeft && p.y() * s < layout.cutTop) {
                EXPECT_NEAR(layout.MapPoint(p).x(), p.x() * s, 0.5);
                EXPECT_NEAR(layout.MapPoint(p).y(), p.y() * s, 0.5);
            }
        }
        // Right of and below the band: two points keep their scaled distance.
        const QPoint a(1600, 1200), b(2050, 1420);
        const QPoint mappedA = layout.MapPoint(a), mappedB = layout.MapPoint(b);
        EXPECT_NEAR(mappedB.x() - mappedA.x(), (b.x() - a.x()) * s, 1.0);
        EXPECT_NEAR(mappedB.y() - mappedA.y(), (b.y() - a.y()) * s, 1.0);
        // The far corner lands in the window's far corner.
        EXPECT_NEAR(layout.MapPoint({2100, 1450}).x(), window.width(), 1.0);
        EXPECT_NEAR(layout.MapPoint({2100, 1450}).y(), window.height(), 1.0);
    }
}

// On the near cut line nothing moves, on the far one the whole extra; between, in
// proportion, so the mapping has no jump.
TEST(CameraLayout, TheMappingIsContinuousAcrossTheBand)
{
    const CameraLayout wide = CameraLayout::Compute(QSize(1000, 100), QSize(1500, 100));
    ASSERT_DOUBLE_EQ(wide.scale, 1.0);
    ASSERT_EQ(wide.extraWidth, 500);
    EXPECT_EQ(wide.cutLeft, 253);
    EXPECT_EQ(wide.cutRight, 355);
    EXPECT_EQ(wide.MapPoint({253, 0}).x(), 253);
    EXPECT_EQ(wide.MapPoint({304, 0}).x(), 304 + 250); // half-way: (304-253)/102 of 500
    EXPECT_EQ(wide.MapPoint({355, 0}).x(), 855);
    EXPECT_EQ(wide.MapPoint({356, 0}).x(), 856);
    int previous = wide.MapPoint({0, 0}).x();
    for (int x = 1; x <= 1000; ++x) {
        const int mapped = wide.MapPoint({x, 0}).x();
        EXPECT_GE(mapped, previous) << x;
        EXPECT_LE(mapped - previous, 6) << x; // 500 extra over 102 band pixels
        previous = mapped;
    }

    const CameraLayout tall = CameraLayout::Compute(QSize(100, 1000), QSize(100, 1400));
    ASSERT_EQ(tall.extraHeight, 400);
    EXPECT_EQ(tall.MapPoint({0, 565}).y(), 565);
    EXPECT_EQ(tall.MapPoint({0, 720}).y(), 1120);
    EXPECT_EQ(tall.MapPoint({0, 900}).y(), 1300);
}

TEST(CameraLayout, RectanglesMapByTheirInclusiveCorners)
{
    const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, QSize(640, 700));
    const QRect preview = layout.MapRect(CameraGeometry::PreviewArea);
    EXPECT_EQ(preview.topLeft(), QPoint(64, 152));
    EXPECT_EQ(preview.bottomRight(), QPoint(389, 668));
    EXPECT_EQ(CameraLayout::Compute(CameraGeometry::DesignSize, QSize(2100, 1450)).MapRect(CameraGeometry::StripArea),
              QRect(225, 224, 558, 161));
}

// The pieces cover every window pixel exactly once, each copy is of equal size and reads
// inside the scaled picture.
TEST(CameraLayout, PiecesCoverTheWindowOnce)
{
    const QSize windows[] = {{2100, 1450}, {1050, 725}, {800, 630}, {1200, 480}, {640, 700}, {3000, 700}, {500, 2000}};
    for (const QSize& window : windows) {
        SCOPED_TRACE(QString("%1x%2").arg(window.width()).arg(window.height()).toStdString());
        const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, window);
        std::vector<int> covered(size_t(window.width()) * window.height(), 0);
        for (const CameraLayout::Piece& piece : layout.Pieces()) {
            EXPECT_EQ(piece.target.size(), piece.source.size());
            EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(layout.scaled)).contains(piece.source));
            const QRect target = piece.target.toRect();
            ASSERT_TRUE(QRect(QPoint(0, 0), window).contains(target));
            for (int y = target.top(); y <= target.bottom(); ++y)
                for (int x = target.left(); x <= target.right(); ++x)
                    ++covered[size_t(y) * window.width() + x];
        }
        const auto wrong = std::count_if(covered.begin(), covered.end(), [](int count) { return count != 1; });
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CameraLayout, NoAreaNoPieces)
{
    EXPECT_TRUE(CameraLayout::Compute(QSize(), QSize(800, 600)).Pieces().empty());
    EXPECT_TRUE(CameraLayout::Compute(CameraGeometry::DesignSize, QSize(0, 600)).Pieces().empty());
    // A window far too small for the band still ends.
    EXPECT_FALSE(CameraLayout::Compute(CameraGeometry::DesignSize, QSize(2, 900)).Pieces().empty());
}

} // namespace
