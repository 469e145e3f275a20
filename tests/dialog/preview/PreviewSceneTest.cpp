#include "dialog/preview/Preview.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsSceneHelpEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QSignalSpy>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dialog/preview/PreviewTestHost.h"
#include "memory/PhotoWorkNeed.h"
#include "output/render/RenderWorkNeed.h"
#include "support/ManualClock.h"
#include "support/RoomForTest.h"
#include "support/TempFolder.h"
#include "support/TestForeignPictures.h"
#include "support/TestImageFiles.h"
#include "support/TestPngFiles.h"
#include "support/TestXmpFiles.h"

namespace {

// A PNG texture whose XMP packet is too large to read: the picture is read without it.
QString LargeXmpPng(const QString& path)
{
    TestPngOptions options;
    options.xmp = TestXmpPacket("<tiff:Orientation>6</tiff:Orientation>") + QByteArray(1100 * 1000, ' ');
    WriteTestPng(path, options);
    return path;
}

const QColor Magenta(255, 0, 255);

// The picture a view of viewport's size shows of the scene at zoom, centred on the photo.
QImage RenderScene(Preview& preview, const QSize& viewport, double zoom)
{
    const QSizeF shown(viewport.width() / zoom, viewport.height() / zoom);
    const QRectF source(preview.sceneRect().center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    QImage image(viewport, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    preview.render(&painter, QRectF(QPointF(0, 0), viewport), source, Qt::IgnoreAspectRatio);
    return image;
}

bool IsGrey(unsigned rgb, int level)
{
    return rgb == (unsigned(level) << 16 | unsigned(level) << 8 | unsigned(level));
}

class PreviewSceneTest : public PreviewHostTest
{
protected:
    // Paints once (the renderer learns the view), runs the first redraw step and waits
    // until the full picture is done.
    void RenderUntilDone(Preview& preview, const QSize& viewport, double zoom)
    {
        preview.SetZoom(zoom);
        RenderScene(preview, viewport, zoom);
        QSignalSpy done(&preview, &Preview::PreviewProcessingDone);
        preview.RunFilterStep1();
        ASSERT_TRUE(WaitUntil([&] { return done.count() > 0 && !preview.Renderer().IsBusy(); }));
    }

    // The width of the caption as shown at 100 % in a view of 600 x 300, and the tool tip a
    // pointer resting on it shows.
    static std::pair<int, QString> CaptionWidthAndTip(Preview& preview)
    {
        preview.SetZoom(1.0);
        RenderScene(preview, QSize(600, 300), 1.0);
        const QRect caption = preview.CaptionRect();
        QWidget view;
        view.resize(600, 300);
        QGraphicsSceneHelpEvent resting(QEvent::GraphicsSceneHelp);
        resting.setWidget(&view);
        resting.setScreenPos(view.mapToGlobal(caption.center()));
        QApplication::sendEvent(&preview, &resting);
        return {caption.width(), QToolTip::text()};
    }

    TempFolder folder;
};

TEST_F(PreviewSceneTest, ZoomIsClampedSoThePhotoStaysVisible)
{
    Preview large(nullptr, host);
    QSignalSpy announced(&large, &Preview::CurrentZoomChanged);
    const struct
    {
        double asked;
        double expected;
    } largeCases[] = {{100, 32}, {0.001, 0.01}, {0.245, 0.245}};
    for (const auto& c : largeCases) {
        large.SetZoom(c.asked);
        EXPECT_DOUBLE_EQ(large.Zoom(), c.expected) << c.asked;
        EXPECT_DOUBLE_EQ(announced.takeLast().at(0).toDouble(), c.expected);
    }

    TestJpegOptions small;
    small.width = 100;
    small.height = 50;
    WriteTestJpeg(folder.filePath("small.jpg"), small);
    UseOwnPhoto(folder.filePath("small.jpg"));
    Preview preview(nullptr, host);
    preview.SetZoom(0.01);
    EXPECT_DOUBLE_EQ(preview.Zoom(), 0.06); // 3 pixels high: 3 / 50

    // Before any photo the scene is empty: the zoom stays finite and within its limits.
    PreviewTestHost empty;
    Preview nothing(nullptr, &empty);
    for (const double asked : {0.5, 0.0, 1e9}) {
        nothing.SetZoom(asked);
        EXPECT_TRUE(std::isfinite(nothing.Zoom()));
        EXPECT_GE(nothing.Zoom(), Preview::MinimumZoom);
        EXPECT_LE(nothing.Zoom(), Preview::MaximumZoom);
    }
    EXPECT_TRUE(IsGrey(RenderScene(nothing, QSize(50, 40), 0.5).pixel(10, 10) & 0xffffff, 255));
}

// Without a photo the preview is white; given a hint (how to add photos), it says it in
// its middle instead of leaving a blank picture.
TEST_F(PreviewSceneTest, TheEmptyPreviewShowsItsHint)
{
    PreviewTestHost empty;
    for (const bool hinted : {false, true}) {
        SCOPED_TRACE(hinted ? "hinted" : "no hint");
        Preview nothing(nullptr, &empty);
        nothing.SetZoom(1.0);
        if (hinted)
            nothing.SetEmptyHint("No photos yet. Drag some here.");
        const QImage frame = RenderScene(nothing, QSize(400, 200), 1.0);
        int ink = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                ink += qGray(frame.pixel(x, y)) < 160 ? 1 : 0;
        EXPECT_EQ(ink > 0, hinted) << ink;
        EXPECT_TRUE(IsGrey(frame.pixel(5, 5) & 0xffffff, 255));
    }
}

TEST_F(PreviewSceneTest, PaintsSurroundPhotoShadowAndCaption)
{
    Preview preview(nullptr, host);
    QSignalSpy visible(&preview, &Preview::CurrentRectangleChanged);
    RenderUntilDone(preview, QSize(1000, 800), 0.245);
    const QImage frame = RenderScene(preview, QSize(1000, 800), 0.245);

    // The 978 x 735 photo lies at (11, 32), its quadrants in place.
    EXPECT_TRUE(IsGrey(RgbAt(frame, 5, 5), 191));
    EXPECT_TRUE(Near(RgbAt(frame, 11 + 244, 32 + 183), 220, 40, 30));
    EXPECT_TRUE(Near(RgbAt(frame, 11 + 733, 32 + 551), 128, 128, 128));
    // The shadow fades from 144 next to the photo into the surround.
    const int middle = 11 + 489;
    EXPECT_TRUE(IsGrey(RgbAt(frame, middle, 31), 144));
    EXPECT_TRUE(IsGrey(RgbAt(frame, middle, 32 - 14), 190));
    EXPECT_TRUE(IsGrey(RgbAt(frame, middle, 32 - 15), 191));
    EXPECT_TRUE(IsGrey(RgbAt(frame, 11 + 978, 400), 144));
    // The corner: next to the photo's corner, outside it, a shadow; the photo itself untouched.
    EXPECT_LT(qRed(frame.pixel(11 + 978, 32 + 735)), 191);
    EXPECT_TRUE(Near(RgbAt(frame, 11 + 977, 32 + 734), 128, 128, 128));

    // The caption (the photo's file name) sits in the strip under the photo.
    ASSERT_GT(preview.CaptionSize().height(), 0);
    bool captionInk = false;
    for (int y = 800 - preview.CaptionSize().height(); y < 800; ++y)
        for (int x = 0; x < 1000; ++x)
            captionInk = captionInk || qGray(frame.pixel(x, y)) < 60;
    EXPECT_TRUE(captionInk);

    ASSERT_GE(visible.count(), 1);
    EXPECT_EQ(visible.first().at(0).toRectF(), QRectF(0, 0, 4000, 3000));
}

TEST_F(PreviewSceneTest, CaptionGivesWayToAPhotoThatReachesTheBottom)
{
    Preview preview(nullptr, host);
    RenderUntilDone(preview, QSize(400, 300), 1.0);
    const QImage frame = RenderScene(preview, QSize(400, 300), 1.0);
    // The view shows the photo's middle: its quadrants' corners meet there, and no text.
    EXPECT_TRUE(Near(RgbAt(frame, 100, 75), 220, 40, 30));
    EXPECT_TRUE(Near(RgbAt(frame, 300, 225), 128, 128, 128));
    bool captionInk = false;
    for (int y = 280; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            captionInk = captionInk || qGray(frame.pixel(x, y)) < 30;
    EXPECT_FALSE(captionInk);
}

// The caption names the photo's file, elided in its middle when the view is too narrow
// for it; the whole path is the caption's tool tip.
TEST_F(PreviewSceneTest, TheCaptionNamesTheFileAndItsToolTipThePath)
{
    const QString deep = folder.filePath(QString(120, 'f') + "/another level of folders");
    QDir().mkpath(deep);
    const struct
    {
        const char* name;
        QString file;
        int viewWidth;
        bool elided;
    } cases[] = {
        {"a short name in a wide view", "holiday.jpg", 400, false},
        {"a long name in a narrow view", QString("the lake at dawn with all of our friends and the dog ") +
                                             QString(40, 'x') + ".jpg",
         300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = deep + '/' + c.file;
        WriteTestJpeg(path, TestJpegOptions{});
        UseOwnPhoto(path);
        Preview preview(nullptr, host);
        preview.SetZoom(1.0);
        RenderScene(preview, QSize(c.viewWidth, 300), 1.0);
        const QFontMetrics metrics(QFont(preview.font().family(), 10));
        const QRect caption = preview.CaptionRect();
        ASSERT_FALSE(caption.isEmpty());
        if (c.elided) {
            EXPECT_LE(caption.width(), c.viewWidth - 8);
            EXPECT_GT(caption.width(), c.viewWidth / 2);
        } else {
            EXPECT_EQ(caption.width(), metrics.horizontalAdvance(c.file));
        }
        EXPECT_NEAR(caption.center().x(), c.viewWidth / 2, 1);

        QWidget view;
        view.resize(c.viewWidth, 300);
        for (const bool onCaption : {false, true}) {
            QGraphicsSceneHelpEvent help(QEvent::GraphicsSceneHelp);
            help.setWidget(&view);
            help.setScreenPos(view.mapToGlobal(onCaption ? caption.center() : QPoint(5, 5)));
            QApplication::sendEvent(&preview, &help);
            EXPECT_EQ(help.isAccepted(), onCaption);
            if (onCaption) {
                EXPECT_EQ(QToolTip::text(), path);
            }
        }
    }
}

// A photo whose metadata was partly left out says so on the caption's line, where it takes
// no focus, and the tool tip holds the whole sentence under the path.
TEST_F(PreviewSceneTest, TheCaptionTellsOfMetadataLeftOut)
{
    const QString plain = folder.filePath("plain.jpg");
    WriteTestJpeg(plain, TestJpegOptions{});
    const QString deep = folder.filePath("deep.jpg");
    folder.writeFile("deep.jpg", WithTestXmp(ReadFileBytes(plain), QByteArray(), NestedTestXmpBody(50000)));
    UseOwnPhoto(deep);
    const QString note = CurrentGeneralFilter->host->GetCurrentImageNote();
    ASSERT_TRUE(note.startsWith("Some of the metadata of '" + deep + "' was left out: ")) << note.toStdString();
    Preview preview(nullptr, host);
    const auto [width, tip] = CaptionWidthAndTip(preview);
    ASSERT_GT(width, 0);
    EXPECT_EQ(width, QFontMetrics(QFont(preview.font().family(), 10))
                         .horizontalAdvance("deep.jpg (some metadata left out)"));
    EXPECT_EQ(tip, deep + '\n' + note);
}

// A photo the window can show but not save at its full size here says so on the caption's
// line as it is shown, and the tool tip holds the sentence under the path.
TEST_F(PreviewSceneTest, TheCaptionTellsOfAPhotoThatCannotBeSavedAtItsFullSizeHere)
{
    const QString plain = folder.filePath("plain.jpg");
    WriteTestJpeg(plain, TestJpegOptions{});
    UseOwnPhoto(plain);
    const QString note = "'" + plain + "' can be viewed, but not saved at its full size here: it would need 801 MB.";
    ownHost->saveNote = note;
    Preview preview(nullptr, host);
    const auto [width, tip] = CaptionWidthAndTip(preview);
    ASSERT_GT(width, 0);
    EXPECT_EQ(width, QFontMetrics(QFont(preview.font().family(), 10))
                         .horizontalAdvance("plain.jpg (too large to save at full size here)"));
    EXPECT_EQ(tip.toStdString(), (plain + '\n' + note).toStdString());
}

// The word that the photo cannot be saved at its full size here follows its setting: a
// double exposure of a large layer added after the photo opened brings it once the preview
// of that setting is rendered, and taking the layer away takes it back. It was weighed only
// as the photo opened.
TEST_F(PreviewSceneTest, TheWordThatAPhotoCannotBeSavedHereFollowsItsSetting)
{
    TestJpegOptions photo;
    // Small enough to leave the caption its line in the view.
    photo.width = 320;
    photo.height = 160;
    photo.quality = 75;
    const QString plain = folder.filePath("plain.jpg");
    WriteTestJpeg(plain, photo);
    TestJpegOptions large = photo;
    large.width = 3000;
    large.height = 2000;
    const QString layer = folder.filePath("layer.jpg");
    WriteTestJpeg(layer, large);
    UseOwnPhoto(plain);
    const QString doubleExposure = QStringLiteral("1*^*0*^*0*^*%1*^*0*^*1*^*0.25*^*1*^*0*^*0").arg(layer);

    // Room for the save and the preview's work beside it without the layer, not with it.
    const PhotoWorkNeed::Photo shape{photo.width, photo.height, 1, 0};
    const ParameterMap withoutLayer = bridge->currentParameters;
    ParameterMap withLayer = withoutLayer;
    withLayer.insert(ParameterCodes::MultipleExposureLayers, doubleExposure);
    const MemoryNeed beside =
        RenderWorkNeed::BesideWindow(bridge->filter, withLayer, StandaloneHostAdapter::PreviewEdge())(shape);
    const MemoryNeed lighter = RenderWorkNeed::ForBatch(bridge->filter, withoutLayer, 0)(shape);
    const MemoryNeed heavier = RenderWorkNeed::ForBatch(bridge->filter, withLayer, 0)(shape);
    ASSERT_GE(heavier.mapped, lighter.mapped + (std::uint64_t(16) << 20)) << "the layer weighs too little to tell";
    const RoomForTest room(beside.mapped + (lighter.mapped + heavier.mapped) / 2);

    Preview preview(nullptr, host);
    const QFont captionFont(preview.font().family(), 10);
    const auto shows = [&](const QString& caption) {
        return preview.CaptionSize() == QFontMetrics(captionFont).size(Qt::TextSingleLine, caption);
    };
    const QString told = "plain.jpg (too large to save at full size here)";
    const QString sentence = "'" + plain + "' can be viewed, but not saved at its full size here: ";
    const struct
    {
        const char* name;
        QString layers;
        QString caption;
    } steps[] = {
        {"the photo as it opened", QStringLiteral("0"), "plain.jpg"},
        {"a double exposure of a large layer added", doubleExposure, told},
        {"the double exposure taken away", QStringLiteral("0"), "plain.jpg"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        bridge->currentParameters.insert(ParameterCodes::MultipleExposureLayers, step.layers);
        RenderUntilDone(preview, QSize(600, 300), 1.0);
        // Weighed in the background once the render is done: waited for, never for a set time.
        ASSERT_TRUE(WaitUntil([&] { return shows(step.caption); }, 60000))
            << "the caption never came to read \"" << step.caption.toStdString() << "\"; the save note is \""
            << host->GetCurrentImageSaveNote().toStdString() << '"';
        const auto [width, tip] = CaptionWidthAndTip(preview);
        EXPECT_EQ(width, QFontMetrics(captionFont).horizontalAdvance(step.caption));
        if (step.caption == told)
            EXPECT_TRUE(tip.startsWith(plain + '\n' + sentence)) << tip.toStdString();
        else
            EXPECT_EQ(tip, plain);
    }
}

// A layer its setting asks for that cannot be read is told on the caption's line once the
// picture is rendered, with the file and why in the tool tip under the path; one read
// without something of its file is in the picture, and told as read in part, never as
// left out. Once the setting asks for it no more, the caption is the photo's name again.
TEST_F(PreviewSceneTest, TheCaptionTellsOfALayerLeftOutOrReadInPart)
{
    const struct
    {
        const char* name;
        QString layerFile;
        const char* caption;
        const char* tip;
    } cases[] = {
        {"a GIF is left out", folder.writeFile("screen.gif", ScreenGif(16000, 16000)),
         "plain.jpg (a layer left out)",
         "Layers of the setting were left out of the preview: the texture 'screen.gif' cannot be read: it is a GIF "
         "picture, and textures are read from PNG and JPEG files."},
        {"a PNG's XMP too large to read", LargeXmpPng(folder.filePath("large-xmp.png")),
         "plain.jpg (a layer read in part)",
         "Layers of the setting are shown, but their files were not read whole: the texture 'large-xmp.png' was "
         "read without its XMP metadata (its orientation among it), a chunk of 1100475 bytes, more than one may hold."},
    };
    const QString plain = folder.filePath("plain.jpg");
    WriteTestJpeg(plain, TestJpegOptions{});
    UseOwnPhoto(plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->currentParameters.insert(ParameterCodes::MultipleExposureLayers,
                                         QStringLiteral("1*^*0*^*0*^*%1*^*0*^*1*^*0.25*^*1*^*0*^*0").arg(c.layerFile));
        Preview preview(nullptr, host);
        const QFontMetrics metrics(QFont(preview.font().family(), 10));
        QWidget view;
        view.resize(600, 300);
        const auto tip = [&](const QRect& caption) {
            QGraphicsSceneHelpEvent help(QEvent::GraphicsSceneHelp);
            help.setWidget(&view);
            help.setScreenPos(view.mapToGlobal(caption.center()));
            QApplication::sendEvent(&preview, &help);
            return QToolTip::text();
        };

        RenderUntilDone(preview, QSize(600, 300), 1.0);
        RenderScene(preview, QSize(600, 300), 1.0);
        QRect caption = preview.CaptionRect();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_EQ(caption.width(), metrics.horizontalAdvance(c.caption)) << c.caption;
        EXPECT_EQ(tip(caption).toStdString(), (plain + '\n' + c.tip).toStdString());

        bridge->currentParameters.insert(ParameterCodes::MultipleExposureLayers, QStringLiteral("0"));
        RenderUntilDone(preview, QSize(600, 300), 1.0);
        RenderScene(preview, QSize(600, 300), 1.0);
        caption = preview.CaptionRect();
        EXPECT_EQ(caption.width(), metrics.horizontalAdvance("plain.jpg"));
        EXPECT_EQ(tip(caption), plain);
    }
}

// 140 x 140 photo at 2.15: 301 x 301 pixels at (49, 49) in a 400 x 400 view; the filter
// paints everything magenta, so the unfiltered part is what is not magenta.
TEST_F(PreviewSceneTest, SplitViewShowsTheUnfilteredHalf)
{
    TestJpegOptions options;
    options.width = options.height = 140;
    WriteTestJpeg(folder.filePath("split.jpg"), options);
    UseOwnPhoto(folder.filePath("split.jpg"));
    UseScriptedFilter();
    Preview preview(nullptr, host);
    RenderUntilDone(preview, QSize(400, 400), 2.15);

    const struct
    {
        SPLITMODE mode;
        bool horizontal; // the split runs across the rows
        bool originalFirst;
    } cases[] = {{SplitOriginalTop, true, true},
                 {SplitOriginalLeft, false, true},
                 {SplitOriginalBottom, true, false},
                 {SplitOriginalRight, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        preview.setSplitMode(c.mode);
        const QImage frame = RenderScene(preview, QSize(400, 400), 2.15);
        int unfiltered = 0, lines = 0, filtered = 0;
        for (int i = 49; i < 49 + 301; ++i) {
            const QRgb pixel = c.horizontal ? frame.pixel(120, i) : frame.pixel(i, 120);
            if (QColor(pixel) == Magenta)
                ++filtered;
            else if (QColor(pixel) == QColor(Qt::gray))
                ++lines;
            else
                ++unfiltered;
        }
        EXPECT_EQ(unfiltered, 150);
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(filtered, 150);
        const QRgb first = c.horizontal ? frame.pixel(120, 50) : frame.pixel(50, 120);
        EXPECT_EQ(QColor(first) != Magenta, c.originalFirst);
    }
    preview.setSplitMode(SplitNone);
    EXPECT_EQ(QColor(RenderScene(preview, QSize(400, 400), 2.15).pixel(60, 60)), Magenta);
    preview.setShowOriginal(true);
    EXPECT_TRUE(Near(RgbAt(RenderScene(preview, QSize(400, 400), 2.15), 60, 60), 220, 40, 30));
}

// A transparent photo (its left half clear) over each matte: the filter paints magenta and
// keeps the photo's alpha.
TEST_F(PreviewSceneTest, MatteShowsBehindTransparentPixels)
{
    host->clearLeftHalf = true;
    UseScriptedFilter();
    const struct
    {
        const char* name;
        int matte;
        QColor expected;
    } cases[] = {{"black", 1, Qt::black},
                 {"grey", 2, Qt::gray},
                 {"white", 3, Qt::white},
                 {"custom", 4, QColor(0, 255, 255)},
                 {"unknown", 7, QColor(191, 191, 191)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue(QStringLiteral("FilterDialog/Preview Matte"), c.matte);
        Preview preview(nullptr, host);
        RenderUntilDone(preview, QSize(1000, 800), 0.245);
        const QImage frame = RenderScene(preview, QSize(1000, 800), 0.245);
        EXPECT_EQ(QColor(frame.pixel(11 + 244, 32 + 367)), c.expected);
        EXPECT_EQ(QColor(frame.pixel(11 + 733, 32 + 367)), Magenta);
    }

    // The checkerboard's squares are 8 screen pixels whatever the zoom.
    QSettings().setValue(QStringLiteral("FilterDialog/Preview Matte"), 0);
    for (const double zoom : {0.245, 0.1}) {
        SCOPED_TRACE(zoom);
        Preview preview(nullptr, host);
        RenderUntilDone(preview, QSize(1000, 800), zoom);
        const QImage frame = RenderScene(preview, QSize(1000, 800), zoom);
        const QSize shown = TileRenderer::ScaledImageSize(zoom, 3.0);
        const int left = (1000 - shown.width()) / 2, top = (800 - shown.height()) / 2;
        std::vector<int> greys;
        for (int x = left; x < left + 40; ++x)
            greys.push_back(qGray(frame.pixel(x, top + 20)));
        std::vector<int> runs{1};
        for (size_t i = 1; i < greys.size(); ++i) {
            if (greys[i] == greys[i - 1])
                ++runs.back();
            else
                runs.push_back(1);
        }
        ASSERT_GE(runs.size(), 3u);
        // The first and last runs are cut by the photo's edges and the sample's end.
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i], 8);
        EXPECT_TRUE(greys[0] == 204 || greys[0] == 255);
    }
}

// One failed render, one box, shown after the event that failed rather than inside it.
TEST_F(PreviewSceneTest, RenderFailureShowsOneBoxAfterTheEvent)
{
    ScriptedFilter& filter = UseScriptedFilter();
    filter.script.setup = ScriptedFilter::Setup::RunOutOfMemory;
    Preview preview(nullptr, host);
    preview.SetZoom(0.245);
    RenderScene(preview, QSize(1000, 800), 0.245);
    preview.RunFilterStep1();
    ASSERT_TRUE(WaitUntil([&] { return !preview.Renderer().IsBusy(); }));
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.criticals.isEmpty(); }));
    ASSERT_TRUE(DrainRenders());
    EXPECT_EQ(dialogs.criticals,
              QStringList{"The filter ran out of available memory while rendering the preview image."});
    EXPECT_EQ(dialogs.titles, QStringList{"Ombrel"});

    // While a box waits to be shown, further failures add none.
    dialogs.criticals.clear();
    preview.showError(PreviewErrorException(BVResult::Failed));
    preview.showError(PreviewErrorException(BVResult::OutOfMemory));
    EXPECT_TRUE(dialogs.criticals.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.criticals.size(), 1);
}

// The window that owns a preview is already half gone when the preview goes: stopping a
// render then must run nothing else of the program (a timer of the window's fired inside
// the wait and used what was already destroyed).
TEST_F(PreviewSceneTest, GoingAwayMidRenderRunsNoOtherEvent)
{
    ScriptedFilter& filter = UseScriptedFilter();
    filter.script.setup = ScriptedFilter::Setup::WaitForAbort;
    auto preview = std::make_unique<Preview>(nullptr, host);
    preview->SetZoom(0.245);
    RenderScene(*preview, QSize(1000, 800), 0.245);
    preview->RunFilterStep1();
    ASSERT_TRUE(WaitUntil([&] { return preview->Renderer().LowResTile().IsBusy(); }));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });

    preview.reset();

    EXPECT_FALSE(timerRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
}

TEST_F(PreviewSceneTest, FailedFrameIsPaintedAgainOnlyForNewParametersOrView)
{
    Preview preview(nullptr, host);
    preview.SetZoom(0.245);
    host->failFetchesWith = BVResult::OutOfMemory;
    RenderScene(preview, QSize(1000, 800), 0.245);
    EXPECT_TRUE(dialogs.criticals.isEmpty()) << "no box inside a paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.criticals.size(), 1);

    const int fetches = host->scaledFetches;
    RenderScene(preview, QSize(1000, 800), 0.245);
    EXPECT_EQ(host->scaledFetches, fetches) << "the same frame is not tried again";

    bridge->currentParameters.insert(ParameterCodes::GrainStrength, 12.0);
    RenderScene(preview, QSize(1000, 800), 0.245);
    EXPECT_GT(host->scaledFetches, fetches);

    host->failFetchesWith = BVResult::Success;
    preview.GeometryHasChanged();
    const QImage frame = RenderScene(preview, QSize(1000, 800), 0.245);
    EXPECT_TRUE(Near(RgbAt(frame, 11 + 244, 32 + 183), 220, 40, 30));
}

// Before the renderer knows the view, a redraw step waits for the next paint instead of
// asking again every millisecond (a minimised window never paints).
TEST_F(PreviewSceneTest, EarlyRedrawStepWaitsForThePaint)
{
    Preview preview(nullptr, host);
    preview.SetZoom(0.245);
    QSignalSpy repaints(&preview, &QGraphicsScene::changed);
    QSignalSpy done(&preview, &Preview::PreviewProcessingDone);
    preview.RunFilterStep1();
    WaitUntil([] { return false; }, 100);
    EXPECT_LE(repaints.count(), 2);
    EXPECT_FALSE(preview.Renderer().IsBusy());
    EXPECT_EQ(done.count(), 0);

    RenderScene(preview, QSize(1000, 800), 0.245);
    ASSERT_TRUE(WaitUntil([&] { return done.count() > 0 && !preview.Renderer().IsBusy(); }));

    // The same after a zoom: the step renders the view the next paint lays out.
    preview.SetZoom(0.1);
    preview.RunFilterStep1();
    WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(preview.Renderer().IsBusy());
    EXPECT_EQ(done.count(), 1);
    RenderScene(preview, QSize(1000, 800), 0.1);
    ASSERT_TRUE(WaitUntil([&] { return done.count() > 1; }));
    EXPECT_EQ(preview.Renderer().GetCurrentPixmap()->size(), QSize(399, 300));
}

// The finished picture, which a picture of the screen waits for, is the full render painted
// without the progress bar, with nothing left to render.
TEST_F(PreviewSceneTest, FinishedPictureIsTheFullRenderPaintedWithoutTheBar)
{
    ManualClock clock;
    const QSize viewport(400, 300);
    constexpr double Zoom = 0.1;
    // Longer than the progress bar stays after a render.
    constexpr qint64 PastTheBar = 600;
    Preview preview(nullptr, host);
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderUntilDone(preview, viewport, Zoom);
    // Rendered, but not painted since.
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderScene(preview, viewport, Zoom);
    // Painted, with the bar that stays a moment after the render.
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    clock.Advance(PastTheBar);
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderScene(preview, viewport, Zoom);
    EXPECT_TRUE(preview.ShowsFinishedPicture());

    // The final redraw step shows the bar once more.
    preview.RunFilterStep2();
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderScene(preview, viewport, Zoom);
    clock.Advance(PastTheBar);
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderScene(preview, viewport, Zoom);
    EXPECT_TRUE(preview.ShowsFinishedPicture());

    // Another view is rendered anew.
    preview.SetZoom(2 * Zoom);
    EXPECT_FALSE(preview.ShowsFinishedPicture());
    RenderUntilDone(preview, viewport, 2 * Zoom);
    clock.Advance(PastTheBar);
    RenderScene(preview, viewport, 2 * Zoom);
    EXPECT_TRUE(preview.ShowsFinishedPicture());
}

} // namespace
