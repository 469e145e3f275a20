#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QThread>
#include <boost/shared_ptr.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "dialog/preview/ScriptedFilter.h"
#include "filters/CreateFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/model/Image.h"
#include "parameters/ParameterCodes.h"
#include "support/BusyFilmParameters.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/WorkerPool.h"

// The stand-alone host with a switch that makes its scaled fetches fail, a count of them,
// and a switch that gives its photo an alpha channel (the left half clear), which
// photo files of the stand-alone program never have.
class PreviewTestHost : public StandaloneHostAdapter
{
public:
    // displayProfile: the display's ICC profile, none by default (sRGB).
    explicit PreviewTestHost(QByteArray displayProfile = QByteArray())
        : StandaloneHostAdapter([displayProfile] { return displayProfile; })
    {
    }

    BVResult GetScaledImage(Image<unsigned char>& destination, const IntPoint& size, int mode) override
    {
        ++scaledFetches;
        if (failFetchesWith != BVResult::Success)
            return failFetchesWith;
        if (!clearLeftHalf)
            return StandaloneHostAdapter::GetScaledImage(destination, size, mode);
        Image<unsigned char> rgb(PixelLayout{0, 3, false, 1, 1, 3}, destination.Bounds());
        const BVResult result = StandaloneHostAdapter::GetScaledImage(rgb, size, mode);
        const IntRect bounds = destination.Bounds();
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x) {
                unsigned char* pixel = destination.PixelAddress(x, y);
                std::copy_n(rgb.PixelAddress(x, y), 3, pixel);
                pixel[3] = x < size.x / 2 ? 0 : 255;
            }
        return result;
    }

    PixelLayout GetPixelLayout(boost::shared_ptr<BVImageBuffer> image) override
    {
        if (clearLeftHalf && !image)
            return PixelLayout{0, 3, true, 1, 1, 4};
        return StandaloneHostAdapter::GetPixelLayout(image);
    }

    // The host's own save note unless the test sets one.
    QString GetCurrentImageSaveNote() override
    {
        return saveNote.isEmpty() ? StandaloneHostAdapter::GetCurrentImageSaveNote() : saveNote;
    }

    int scaledFetches = 0;
    BVResult failFetchesWith = BVResult::Success;
    QString saveNote;
    bool clearLeftHalf = false;
};

// Generated once per test program: a 4000 x 3000 JPEG of four coloured quadrants (red,
// green, blue, grey; see TestJpegSample).
inline const QString& LargeTestPhoto()
{
    static TempFolder folder;
    static const QString path = [] {
        TestJpegOptions options;
        options.width = 4000;
        options.height = 3000;
        options.quality = 90;
        const QString file = folder.filePath("large.jpg");
        WriteTestJpeg(file, options);
        return file;
    }();
    return path;
}

// Processes events until done() holds or the time is up; false on time-out.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets every task on the workers end and handles what their ends announced, until nothing
// is left: a render's signal that has not come by then never will. False when the workers
// do not come to rest.
inline bool DrainRenders()
{
    WorkerPool& pool = WorkerPool::Shared();
    for (int round = 0; round < 100; ++round) {
        pool.WaitForIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (pool.Busy() == 0)
            return true;
    }
    return false;
}

// The colour of a pixel of a pixmap or image, as 0xRRGGBB.
inline unsigned RgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffffu;
}

// The samples of two quadrant colours differ by far more than compression moves them.
inline bool Near(unsigned rgb, int red, int green, int blue, int tolerance = 12)
{
    return std::abs(int((rgb >> 16) & 255) - red) <= tolerance && std::abs(int((rgb >> 8) & 255) - green) <= tolerance
           && std::abs(int(rgb & 255) - blue) <= tolerance;
}

// Makes the photo at path current in host and waits for its pyramid.
inline void LoadPhoto(PreviewTestHost& host, const QString& path)
{
    host.AddFiles({path});
    QSignalSpy pyramid(&host.Pyramid(), &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(host.GetImageIds().last(), true));
    ASSERT_TRUE(pyramid.count() > 0 || pyramid.wait(20000));
}

// The product's filter bridge over a host with a current photo: by default the large
// photo, loaded once for the whole suite (decoding it is most of a test's time).
// Parameters start neutral: every effect group off.
class PreviewHostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        largeHost = std::make_unique<PreviewTestHost>();
        LoadPhoto(*largeHost, LargeTestPhoto());
    }
    static void TearDownTestSuite() { largeHost.reset(); }

    void SetUp() override { UseHost(*largeHost); }

    // A host of the test's own with the photo at path current, in place of the large one.
    void UseOwnPhoto(const QString& path, const QByteArray& displayProfile = QByteArray())
    {
        bridge.reset();
        ownHost = std::make_unique<PreviewTestHost>(displayProfile);
        LoadPhoto(*ownHost, path);
        ASSERT_NE(ownHost->GetCurrentImageIndex(), -1) << dialogs.warnings.join(' ').toStdString();
        UseHost(*ownHost);
    }

    void SetNeutral()
    {
        ParameterMap& parameters = bridge->currentParameters;
        for (const int gate : {ParameterCodes::FilmControlEnabled, ParameterCodes::LensControlEnabled,
                               ParameterCodes::FrameControlEnabled})
            parameters.insert(gate, false);
        for (const int layers : {ParameterCodes::TextureAndFrameLayers, ParameterCodes::MultipleExposureLayers,
                                 ParameterCodes::LightLeaksLayers})
            parameters.insert(layers, QStringLiteral("0"));
    }

    // Film and lens on with every step that has a size or a random part.
    void SetBusy()
    {
        SetNeutral();
        ParameterMap& parameters = bridge->currentParameters;
        parameters.insert(ParameterCodes::FilmControlEnabled, true);
        parameters.insert(ParameterCodes::LensControlEnabled, true);
        parameters = BusyFilmParameters(parameters);
    }

    // Puts a scripted filter in the product's place.
    ScriptedFilter& UseScriptedFilter()
    {
        auto filter = boost::make_shared<ScriptedFilter>();
        bridge->filter = filter;
        return *filter;
    }

    SettingsSandbox settings;
    RecordingDialogService dialogs;
    PreviewTestHost* host = nullptr;
    std::unique_ptr<PreviewTestHost> ownHost;
    boost::shared_ptr<GeneralFilter> bridge;

private:
    void UseHost(PreviewTestHost& chosen)
    {
        host = &chosen;
        host->failFetchesWith = BVResult::Success;
        host->scaledFetches = 0;
        host->clearLeftHalf = false;
        bridge.reset(static_cast<GeneralFilter*>(CreateGeneralFilter(host, OmbrelFilterType)),
                     &GeneralFilter::DeleteGeneralFilter);
        ASSERT_TRUE(bridge);
        SetNeutral();
    }

    static inline std::unique_ptr<PreviewTestHost> largeHost;
};
