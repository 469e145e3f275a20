#include <gtest/gtest.h>

#include <QImage>

#include "product/camera/CameraButtons.h"
#include "product/camera/CameraGeometry.h"
#include "product/camera/CameraLayout.h"
#include "productart/ProductGeometry.h"
#include "support/QtPrinters.h"

namespace {

// The camera picture is drawn by a program of its own from its own table; the window's
// areas, bands and buttons must be where that program put them.
TEST(CameraArt, TheWindowAndThePictureAgreeOnEveryPlace)
{
    EXPECT_EQ(CameraGeometry::DesignSize, ProductGeometry::CameraSize);
    EXPECT_EQ(CameraGeometry::StripArea, ProductGeometry::StripWindow);
    EXPECT_EQ(CameraGeometry::PreviewArea, ProductGeometry::PreviewWindow);
    EXPECT_EQ(CameraGeometry::CarouselArea, ProductGeometry::CarouselArea);
    EXPECT_EQ(CameraLayout::StretchLeft, ProductGeometry::StretchLeft);
    EXPECT_EQ(CameraLayout::StretchRight, ProductGeometry::StretchRight);
    EXPECT_EQ(CameraLayout::StretchTop, ProductGeometry::StretchTop);
    EXPECT_EQ(CameraLayout::StretchBottom, ProductGeometry::StretchBottom);

    for (const CameraButtons::Description& button : CameraButtons::Table()) {
        SCOPED_TRACE(button.name);
        const auto drawn = std::find_if(ProductGeometry::Buttons().begin(), ProductGeometry::Buttons().end(),
                                        [&](const ProductGeometry::Button& art) {
                                            return !art.onPanel && art.name == QLatin1String(button.name);
                                        });
        ASSERT_NE(drawn, ProductGeometry::Buttons().end());
        EXPECT_EQ(button.anchor, drawn->anchor);
        EXPECT_EQ(button.offset, drawn->offset);
        EXPECT_EQ(button.checkable, drawn->checkable);
        // The compiled-in pictures are there, in the size the art gives.
        EXPECT_EQ(QImage(QStringLiteral(":/buttons/%1.png").arg(button.name)).size(), drawn->size);
    }
    EXPECT_EQ(QImage(CameraGeometry::FramePicture).size(), CameraGeometry::DesignSize);
}

} // namespace
