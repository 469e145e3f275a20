#include <QSignalSpy>

#include "dialog/preview/PreviewTestHost.h"
#include "dialog/preview/PreviewTile.h"

namespace {

// A host that asks for the black-and-white film (filter type 0) previews the photo in grey,
// with the steps of the busy setting.
class BlackAndWhitePreviewTest : public PreviewHostTest
{
protected:
    void UseBlackAndWhite(bool inks)
    {
        // The old bridge must be gone first: a new one publishes itself as the current one.
        bridge.reset();
        bridge.reset(static_cast<GeneralFilter*>(CreateGeneralFilter(host, BlackAndWhiteFilterType)),
                     &GeneralFilter::DeleteGeneralFilter);
        ASSERT_TRUE(bridge);
        ParameterMap& parameters = bridge->currentParameters;
        parameters = BusyBlackAndWhiteParameters(parameters);
        if (!inks) {
            parameters.insert(ParameterCodes::Ink1Strength, 0);
            parameters.insert(ParameterCodes::Ink2Strength, 0);
        }
    }

    QImage RenderedPreview()
    {
        PreviewTile tile(1.0);
        QSignalSpy done(&tile, &PreviewTile::processDone);
        tile.SetView(QRectF(0, 0, 4000, 3000), QRectF(0, 0, 978, 735), 978, 735, 0.245);
        tile.GetSourcePixmap();
        if (!tile.Start() || !done.wait(20000) || !tile.GetResultPixmap())
            return QImage();
        return tile.GetResultPixmap()->toImage();
    }
};

// The quadrants of the test photo are red, green, blue and grey.
const QPoint Quadrants[] = {QPoint(244, 183), QPoint(733, 183), QPoint(244, 551), QPoint(733, 551)};

TEST_F(BlackAndWhitePreviewTest, ThePreviewIsGreyAndTheColoursBecomeDifferentGreys)
{
    UseBlackAndWhite(false);
    const QImage picture = RenderedPreview();
    ASSERT_EQ(picture.size(), QSize(978, 735));
    int coloured = 0;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) {
            const QColor colour = picture.pixelColor(x, y);
            coloured += colour.red() != colour.green() || colour.green() != colour.blue();
        }
    EXPECT_EQ(coloured, 0);
    // Colour contrast brightens the green quadrant above the red one.
    EXPECT_GT(qGray(picture.pixel(Quadrants[1])), qGray(picture.pixel(Quadrants[0])) + 20);
}

TEST_F(BlackAndWhitePreviewTest, InksToneThePreview)
{
    UseBlackAndWhite(true);
    const QImage picture = RenderedPreview();
    ASSERT_FALSE(picture.isNull());
    const QColor grey = picture.pixelColor(Quadrants[3]);
    EXPECT_NE(grey.red(), grey.blue());
}

} // namespace
