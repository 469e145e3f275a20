#include "product/dialog/ProductDialogFixture.h"

#include "product/camera/CameraGeometry.h"

namespace {

// Every key sits at its anchor on the camera, shifted by its offset at the camera's scale,
// and takes its picture's size at that scale; the strip, the preview and the carousels fill
// the camera's windows. At the design size that is the table itself.
TEST_F(ProductDialogTest, KeysAndAreasFollowTheCameraAtEverySize)
{
    Open();
    const QSize sizes[] = {{2100, 1450}, {800, 630}, {1050, 725}, {1600, 700}, {900, 1100}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        dialog->resize(size);
        ASSERT_EQ(dialog->size(), size);
        const CameraLayout layout = CameraLayout::Compute(CameraGeometry::DesignSize, size);
        for (int i = 0; i < CameraButtons::Count; ++i) {
            const CameraButtons::Description& key = CameraButtons::Table()[size_t(i)];
            SCOPED_TRACE(key.name);
            const QPoint at = layout.MapPoint(key.anchor);
            EXPECT_EQ(Button(CameraButtons::Button(i))->pos(),
                      at + QPoint(int(key.offset.x() * layout.scale), int(key.offset.y() * layout.scale)));
            const QImage picture(QStringLiteral(":/buttons/%1.png").arg(key.name));
            EXPECT_EQ(Button(CameraButtons::Button(i))->size(),
                      QSize(int(picture.width() * layout.scale), int(picture.height() * layout.scale)));
            if (size == CameraGeometry::DesignSize) {
                EXPECT_EQ(Button(CameraButtons::Button(i))->pos(), key.anchor + key.offset);
            }
        }
        EXPECT_EQ(Strip().geometry(), layout.MapRect(CameraGeometry::StripArea));
        EXPECT_EQ(dialog->previewView->geometry(), layout.MapRect(CameraGeometry::PreviewArea));
        EXPECT_EQ(dialog->carousels->geometry(), layout.MapRect(CameraGeometry::CarouselArea));
    }
    dialog->resize(CameraGeometry::DesignSize);
    EXPECT_EQ(Strip().geometry(), CameraGeometry::StripArea);
    EXPECT_EQ(dialog->previewView->geometry(), CameraGeometry::PreviewArea);
}

TEST_F(ProductDialogTest, TheAreasSitInTheCameraAsSoonAsItShows)
{
    Open();
    // The first place: 800 x 600 asked, the minimum making it 800 x 630.
    EXPECT_EQ(dialog->size(), QSize(800, 630));
    EXPECT_EQ(dialog->frame->geometry(), dialog->rect());
    EXPECT_EQ(Strip().geometry(), dialog->frame->StripRect());
    EXPECT_EQ(dialog->previewView->geometry(), dialog->frame->PreviewRect());
    EXPECT_EQ(dialog->carousels->geometry(), dialog->frame->CarouselRect());
    EXPECT_FALSE(dialog->frame->PreviewRect().isEmpty());
}

// Painted bottom to top: the preview and the strip, the camera over them, then the keys
// and the carousels.
TEST_F(ProductDialogTest, TheCameraLiesOverThePreviewAndTheStripAndUnderTheKeys)
{
    Open();
    const QObjectList children = dialog->children();
    const auto place = [&children](const QObject* child) { return children.indexOf(const_cast<QObject*>(child)); };
    EXPECT_LT(place(dialog->previewView), place(dialog->frame));
    EXPECT_LT(place(&Strip()), place(dialog->frame));
    EXPECT_GT(place(dialog->carousels), place(dialog->frame));
    for (int i = 0; i < CameraButtons::Count; ++i)
        EXPECT_GT(place(Button(CameraButtons::Button(i))), place(dialog->frame)) << i;
    // Clicks on the camera's windows reach what lies under them.
    EXPECT_EQ(dialog->childAt(dialog->frame->PreviewRect().center()), dialog->previewView->viewport());
    EXPECT_TRUE(dialog->previewView->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(dialog->previewView->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
}

TEST_F(ProductDialogTest, TheCameraNeverGetsSmallerThanItsMinimum)
{
    Open();
    dialog->resize(300, 200);
    EXPECT_EQ(dialog->size(), QSize(800, 630));
    dialog->resize(1200, 500);
    EXPECT_EQ(dialog->size(), QSize(1200, 630));
}

// Where the desktop cannot show through (here: the offscreen platform) the camera stands on
// an opaque background instead of whatever lies in the window's transparent corners.
TEST_F(ProductDialogTest, WithoutCompositingTheCameraStandsOnAnOpaqueBackground)
{
    Open();
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = dialog->grab().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 255);
    EXPECT_EQ(qAlpha(shown.pixel(shown.width() - 3, 2)), 255);
}

} // namespace
