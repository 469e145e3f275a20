/*
 * Checks the navigator's small picture of the photo on two levels: the geometry functions on plain
 * numbers, then ThumbnailWidget against a test host. The geometry tests need no widget and pin
 * down the fitting, marking and click-to-fraction arithmetic. The widget tests get a picture made
 * through NewImage or a paint forced by grab(), then compare pixels, rectangles, emitted signals
 * and the host's count of scaled fetches. Picture coordinates start inside the one-pixel frame, so
 * the same spot is one higher on both axes in widget coordinates.
 */
#include "dialog/navigator/NavigatorGeometry.h"
#include "dialog/navigator/ThumbnailWidget.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "dialog/preview/PreviewTestHost.h"
#include "dialog/preview/RenderSectionDepth.h"

namespace {

constexpr QSize Box(98, 98); // inside the one-pixel frame

TEST(NavigatorGeometry, ReducedPhotoIsFittedAndCentredInTheBox)
{
    // IntRect holds left, top, right and bottom. 4000 x 3000 scales by 98/4000 to 98 x 73.5, cut
    // to 73; the 25 spare rows halve to 12, so the photo spans rows 12 to 85.
    const struct
    {
        QSize photo;
        IntRect expected;
    } cases[] = {
        {{4000, 3000}, {0, 12, 98, 85}}, // 98 x 73, 12 down
        {{50, 40}, {24, 29, 74, 69}},    // small photos keep their size
        {{1, 1000}, {48, 0, 50, 98}},    // never thinner than 2
        {{98, 98}, {0, 0, 98, 98}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigatorGeometry::ReducedPhotoRect(Box, c.photo), c.expected)
            << c.photo.width() << "x" << c.photo.height();
}

TEST(NavigatorGeometry, MarkedRectangleAndRecentringFractions)
{
    const IntRect onScreen(1, 13, 99, 86); // the 4000 x 3000 photo inside the frame
    EXPECT_EQ(NavigatorGeometry::MarkedRectangle(QRectF(0, 0, 4000, 3000), QSize(4000, 3000), onScreen),
              QRectF(1, 13, 98, 73));
    // x is 1 + 2000/4000 * 98 = 50 and the width 1000/4000 * 98 = 24.5; y and the height scale by
    // 73/3000 in the same way.
    EXPECT_EQ(NavigatorGeometry::MarkedRectangle(QRectF(2000, 1000, 1000, 1000), QSize(4000, 3000), onScreen),
              QRectF(50, 13 + 73 / 3.0, 24.5, 73 / 3.0));
    // An empty view still has a place and is marked as a point: 13 + 1500/3000 * 73 = 49.5.
    EXPECT_EQ(NavigatorGeometry::MarkedRectangle(QRectF(2000, 1500, 0, 0), QSize(4000, 3000), onScreen),
              QRectF(50, 49.5, 0, 0));

    // Points outside the photo are held to its edge: x 0 lies left of 1 and gives 0, y 100 lies
    // below 86 and gives 1. Inside, x 74.5 gives (74.5 - 1) / 98 = 0.75.
    const struct
    {
        QPointF point;
        QPointF expected;
    } cases[] = {{{50, 49}, {0.5, 0.5}}, {{0, 49}, {0.0, 0.5}}, {{99, 100}, {1.0, 1.0}}, {{74.5, 49}, {0.75, 0.5}}};
    for (const auto& c : cases)
        EXPECT_EQ(NavigatorGeometry::Fractions(c.point, onScreen), c.expected) << c.point.x() << "," << c.point.y();
}

class NavigatorTest : public PreviewHostTest
{
};

TEST_F(NavigatorTest, PictureShowsTheReducedPhotoOnGrey)
{
    ThumbnailWidget navigator(host);
    EXPECT_EQ(navigator.size(), QSize(100, 100));
    navigator.NewImage();
    ASSERT_TRUE(navigator.HasPicture());
    const QImage& picture = *navigator.Picture();
    ASSERT_EQ(picture.size(), Box);
    EXPECT_EQ(navigator.DisplayRect(), IntRect(0, 12, 98, 85));
    // Rows 5 and 90 lie in the bands above 12 and below 85, which the photo leaves uncovered.
    EXPECT_EQ(RgbAt(picture, 49, 5), 0xc0c0c0u);
    EXPECT_EQ(RgbAt(picture, 49, 90), 0xc0c0c0u);
    EXPECT_TRUE(Near(RgbAt(picture, 24, 30), 220, 40, 30));
    EXPECT_TRUE(Near(RgbAt(picture, 73, 70), 128, 128, 128));
    // Until the preview reports its view the whole photo is marked.
    EXPECT_EQ(navigator.CurrentRectangle(), QRectF(1, 13, 98, 73));

    // Half the photo each way, so the box shrinks from 98 x 73 to 49 x 36.5.
    navigator.setCurrentRectangle(QRectF(0, 0, 2000, 1500));
    EXPECT_EQ(navigator.CurrentRectangle(), QRectF(1, 13, 49, 36.5));
    const QImage painted = navigator.grab().toImage();
    EXPECT_EQ(QColor(painted.pixel(25, 13)), QColor(255, 74, 74)) << "the red box's top edge";
}

TEST_F(NavigatorTest, TransparentPhotoIsShownOverWhite)
{
    host->clearLeftHalf = true;
    ThumbnailWidget navigator(host);
    navigator.NewImage();
    ASSERT_TRUE(navigator.HasPicture());
    EXPECT_EQ(RgbAt(*navigator.Picture(), 20, 30), 0xffffffu);
    EXPECT_TRUE(Near(RgbAt(*navigator.Picture(), 73, 30), 30, 200, 60));
}

TEST_F(NavigatorTest, LeftPressesAndDragsAskToRecentre)
{
    ThumbnailWidget navigator(host);
    navigator.NewImage();
    QSignalSpy recentred(&navigator, &ThumbnailWidget::viewRecentered);
    QTest::mousePress(&navigator, Qt::LeftButton, Qt::NoModifier, QPoint(50, 49));
    // Built by hand so that the move reports the left button as held, which makes it a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(0, 49), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&navigator, &drag);
    QTest::mouseRelease(&navigator, Qt::LeftButton, Qt::NoModifier, QPoint(0, 49));
    QTest::mousePress(&navigator, Qt::RightButton, Qt::NoModifier, QPoint(50, 49));
    QTest::mouseRelease(&navigator, Qt::RightButton, Qt::NoModifier, QPoint(50, 49));
    // One signal for the left press and one for the drag; the releases and the right button add
    // none.
    ASSERT_EQ(recentred.count(), 2);
    EXPECT_EQ(recentred.at(0), (QList<QVariant>{0.5, 0.5}));
    EXPECT_EQ(recentred.at(1).at(0).toDouble(), 0.0);
}

TEST_F(NavigatorTest, PaintMakesThePictureOnlyOutsideOtherRenderSections)
{
    ThumbnailWidget navigator(host);
    {
        // Needs a name: an unnamed temporary would end at once, and the paint below would no
        // longer fall inside another render section.
        const RenderSectionDepth tileFetch;
        navigator.grab();
        EXPECT_FALSE(navigator.HasPicture());
        EXPECT_EQ(host->scaledFetches, 0);
    }
    navigator.grab();
    EXPECT_TRUE(navigator.HasPicture());
    EXPECT_EQ(host->scaledFetches, 1);

    // With no photos there is only the frame, and the host is never asked for pixels.
    PreviewTestHost empty;
    ThumbnailWidget nothing(&empty);
    const QImage frameOnly = nothing.grab().toImage();
    EXPECT_FALSE(nothing.HasPicture());
    EXPECT_EQ(empty.scaledFetches, 0);
    // Column 0 belongs to the frame, which is drawn in the palette's text colour.
    EXPECT_EQ(QColor(frameOnly.pixel(0, 50)), nothing.palette().color(QPalette::WindowText));
}

// Out of memory while painting: one box, after the paint; painting does not retry, the
// dialog's next NewImage does.
TEST_F(NavigatorTest, OutOfMemoryIsShownOnceAfterThePaint)
{
    host->failFetchesWith = BVResult::OutOfMemory;
    ThumbnailWidget navigator(host);
    navigator.grab();
    EXPECT_TRUE(dialogs.criticals.isEmpty());
    // The box waits for the event loop, which is why the list was still empty straight after the
    // paint.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.criticals,
              QStringList{"The filter ran out of available memory while rendering the preview image."});
    EXPECT_EQ(navigator.Picture(), nullptr);

    navigator.grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(host->scaledFetches, 1);
    EXPECT_EQ(dialogs.criticals.size(), 1);

    host->failFetchesWith = BVResult::Success;
    navigator.NewImage();
    EXPECT_NE(navigator.Picture(), nullptr);
}

} // namespace
