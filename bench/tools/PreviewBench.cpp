// Measures how fast the preview answers, the way the filter window drives it: a large
// photo in the stand-alone host, the product's filter with a busy setting, the preview
// scene in a 1920 x 1080 view zoomed to fit.
//
//   bench_PreviewBench --photo=busy24.jpg [--double-exposure=other.jpg] [--count=16 --save=640]
//                      [benchmark options]
//
// --double-exposure lays another photo over it, as the double-exposure button does: the
// render's setup then reads that photo as a layer texture.
// It prints what the window tells as the photo opens (that it cannot be saved at its full
// size here, where so).
// --save saves, once the photo is shown and its preview drawn, the photo and count - 1
// copies of it (the copies with the busy setting alone) as the save dialog does, at a
// longer side of that many pixels or at Original size; it prints how many were written and
// the save's lines, and ends with 1 unless every photo was written.
//
// (bench_MakeBenchInputs --photo busy24.jpg --size 6000x4000 ... writes such a photo.)
// Times are from the redraw step a parameter change leads to (FilterStep1), not from the
// change itself: the dialog waits 10 ms for the user to pause before it sends that step.
//
//   ToFirstQuickPicture  step -> the quick (third-resolution) picture is ready
//   ToFullPicture        step -> the full-resolution picture is ready
//   CancelLatency        a change while the full picture renders -> both tiles idle
//   AssemblePixmap/W/H   one finished W x H render turned into the screen's pixmap

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <QThread>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "HeadlessMeasurement.h"
#include "PhotoCopies.h"
#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewTile.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/preview/TileRenderer.h"
#include "filters/CreateFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/model/Image.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterCodes.h"
#include "product/effects/DoubleExposureLayers.h"
#include "support/BusyFilmParameters.h"
#include "threads/WorkerPool.h"

namespace {

// Everything one measurement needs, made once.
struct PreviewSetup
{
    StandaloneHostAdapter host{[] { return QByteArray(); }};
    std::unique_ptr<GeneralFilter, void (*)(IGeneralFilter*)> bridge{nullptr, &GeneralFilter::DeleteGeneralFilter};
    std::unique_ptr<Preview> preview;
    std::unique_ptr<PreviewView> view;
    int change = 0;

    bool Load(const QStringList& photos, const QString& doubleExposure)
    {
        host.AddFiles(photos);
        // As the window opens a photo: with the filter and its setting in place, by which the
        // open is judged.
        bridge.reset(static_cast<GeneralFilter*>(CreateGeneralFilter(&host, OmbrelFilterType)));
        bridge->currentParameters = BusyProductParameters(bridge->currentParameters);
        for (const int id : host.GetImageIds()) {
            ImageRecord record = host.GetImageRecord(id);
            record.parameters = bridge->currentParameters;
            host.SetImageRecord(id, record);
        }
        bool pyramidDone = false;
        QObject::connect(&host.Pyramid(), &ImagePyramid::PyramidCompleted, [&] { pyramidDone = true; });
        if (!host.SetCurrentImage(host.GetImageIds().first(), true))
            return false;
        Pump([&] { return pyramidDone; });
        if (!doubleExposure.isEmpty())
            bridge->currentParameters.insert(ParameterCodes::MultipleExposureLayers,
                                             DoubleExposureLayers({QFileInfo(doubleExposure).absoluteFilePath()}));

        preview = std::make_unique<Preview>(nullptr, &host);
        view = std::make_unique<PreviewView>(&host, preview.get());
        // As the filter window does: a change of the view (a late layout of the scroll
        // bars, the window system's resize) cancels the render under way at the next
        // paint, and a tile that finds its view changed asks for a rerun; each is answered
        // with a new step, or the picture a measurement waits for would never come.
        QObject::connect(view.get(), &PreviewView::geometryChanged, preview.get(), [this] { preview->RunFilterStep1(); },
                         Qt::QueuedConnection);
        QObject::connect(preview.get(), &Preview::forcePipelineRerun, preview.get(), &Preview::RunFilterStep1,
                         Qt::QueuedConnection);
        view->resize(1920, 1080);
        view->show();
        Pump([&] { return preview->Zoom() > 0.0; });
        // The first paint lays the photo out for the renderer.
        view->viewport()->repaint();
        const int shown = host.GetCurrentImageIndex();
        ImageRecord record = host.GetImageRecord(shown);
        record.parameters = bridge->currentParameters;
        host.SetImageRecord(shown, record);
        return true;
    }

    // A new value, as a slider would send.
    void ChangeParameter()
    {
        bridge->currentParameters.insert(ParameterCodes::GrainStrength, 60.0 + (++change % 20));
    }

    // For states no event announces (a render's progress): looks every millisecond.
    static void Poll(const std::function<bool()>& done)
    {
        while (!done()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }

    void WaitUntilIdle()
    {
        Pump([&] { return !preview->Renderer().IsBusy(); });
        QCoreApplication::processEvents();
    }
};

PreviewSetup* setup = nullptr;

// The save dialog's save at one output size, into a folder of its own.
class SavingDelegate : public RenderAndSaveToDiskDelegate
{
public:
    SavingDelegate(const QString& folder, int size) : RenderAndSaveToDiskDelegate(nullptr, folder, "_ombrel"), size(size)
    {
    }
    int GetOutputSize() override { return size; }
    void EndRendering(QString& messages) override
    {
        RenderAndSaveToDiskDelegate::EndRendering(messages);
        lines = messages;
    }

    QString lines;

private:
    int size;
};

// Saves every photo of the window as its save dialog does, once the preview is drawn; 0
// when every one was written.
int SaveEveryPhoto(PreviewSetup& window, const QString& sizeText)
{
    const bool original = sizeText.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
    const int size = original ? 0 : sizeText.toInt();
    if (!original && size < 1) {
        std::fprintf(stderr, "--save takes Original or a number of pixels, not \"%s\"\n", qPrintable(sizeText));
        return 2;
    }
    // The preview's whole picture drawn, as the user sees the photo before choosing Save.
    window.WaitUntilIdle();
    bool drawn = false;
    const QMetaObject::Connection connection =
        QObject::connect(&window.preview->Renderer(), &TileRenderer::FullResCompleted, [&] { drawn = true; });
    window.preview->RunFilterStep1();
    Pump([&] { return drawn; });
    QObject::disconnect(connection);
    window.WaitUntilIdle();
    QTemporaryDir folder;
    SavingDelegate delegate(folder.path(), size);
    const QList<int> ids = window.host.GetImageIds();
    RenderAndSaveToDisk(&window.host, &delegate, ids, OmbrelFilterType);
    std::printf("saved %d of %d at %s\n", delegate.WrittenCount(), int(ids.size()), qPrintable(sizeText));
    if (!delegate.lines.isEmpty())
        std::printf("%s\n", qPrintable(delegate.lines.trimmed()));
    std::fflush(stdout);
    return delegate.WrittenCount() == ids.size() ? 0 : 1;
}

// From the redraw step to the first signal of `signal`'s kind.
template <typename Signal, typename Sender>
void TimeStepUntil(benchmark::State& state, Sender* sender, Signal signal)
{
    for (auto _ : state) {
        setup->WaitUntilIdle();
        setup->ChangeParameter();
        bool arrived = false;
        const QMetaObject::Connection connection = QObject::connect(sender, signal, [&] { arrived = true; });
        QElapsedTimer timer;
        timer.start();
        setup->preview->RunFilterStep1();
        Pump([&] { return arrived; });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        QObject::disconnect(connection);
    }
    setup->WaitUntilIdle();
}

void ToFirstQuickPicture(benchmark::State& state)
{
    TimeStepUntil(state, &setup->preview->Renderer().LowResTile(), &PreviewTile::processDone);
}

void ToFullPicture(benchmark::State& state)
{
    TimeStepUntil(state, &setup->preview->Renderer(), &TileRenderer::FullResCompleted);
}

void CancelLatency(benchmark::State& state)
{
    TileRenderer& renderer = setup->preview->Renderer();
    for (auto _ : state) {
        setup->WaitUntilIdle();
        setup->ChangeParameter();
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(&renderer, &TileRenderer::FullResCompleted, [&] { finished = true; });
        setup->preview->RunFilterStep1();
        // Into the full render's film stage; a small photo's render may be done before
        // it is seen there, and then there is nothing left to cancel.
        PreviewSetup::Poll([&] {
            return finished || (renderer.FullResTile().IsBusy() && renderer.FullResTile().Progress() > 0.0);
        });
        QObject::disconnect(connection);
        if (finished) {
            state.SkipWithError("the full picture was done before it could be cancelled: take a larger photo");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        // What the next change's steps do first: stop what is being computed.
        setup->preview->abortRendering();
        Pump([&] { return !renderer.IsBusy(); });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

void AssemblePixmap(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    PreviewTile tile(1.0);
    tile.SetView(QRectF(0, 0, 6000, 4000), QRectF(0, 0, width, height), width, height, 0.5);
    auto image = boost::make_shared<Image<unsigned char>>(PixelLayout{0, 3, false, 1, 1, 3}, IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
        std::memset(image->PixelAddress(0, y), y & 255, std::size_t(width) * 3);
    QPixmap pixmap;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        tile.AssemblePixmap(image, pixmap, QRectF(0, 0, width, height));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

} // namespace

int main(int argc, char** argv)
{
    const QString photo = TakeOption(argc, argv, "--photo=");
    const QString doubleExposure = TakeOption(argc, argv, "--double-exposure=");
    const QString count = TakeOption(argc, argv, "--count=");
    const QString save = TakeOption(argc, argv, "--save=");
    const auto app = MakeHeadlessApplication(argc, argv);
    if (photo.isEmpty() || !QFileInfo(photo).isFile()) {
        std::fprintf(stderr,
                     "usage: %s --photo=photo.jpg [--double-exposure=other.jpg] [--count=16 --save=640] "
                     "[benchmark options]\n",
                     argv[0]);
        return 2;
    }
    const PhotoCopies photos({QFileInfo(photo).absoluteFilePath()}, std::max(count.toInt(), 1));
    if (!photos.Made()) {
        std::fprintf(stderr, "cannot copy the photo for --count=%s\n", qPrintable(count));
        return 1;
    }
    PreviewSetup preview;
    if (!preview.Load(photos.paths, doubleExposure)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(photo));
        return 1;
    }
    setup = &preview;
    const IntRect photoRect = preview.host.GetFilterRect();
    std::printf("%dx%d photo, view %dx%d, zoom %.4f, %d pool threads\n", photoRect.Width(), photoRect.Height(),
                preview.view->width(), preview.view->height(), preview.preview->Zoom(), WorkerPool::Shared().Threads());
    // What the window tells as the photo opens: that it cannot be saved here, where so.
    const QString saveNote = preview.host.GetCurrentImageSaveNote();
    std::printf("opened %s\n", saveNote.isEmpty() ? "with no note" : qPrintable(saveNote));
    if (!save.isEmpty())
        return SaveEveryPhoto(preview, save);

    RegisterMeasurement("ToFirstQuickPicture", ToFirstQuickPicture)->UseManualTime()->Unit(benchmark::kMillisecond);
    RegisterMeasurement("ToFullPicture", ToFullPicture)->UseManualTime()->Unit(benchmark::kMillisecond);
    RegisterMeasurement("CancelLatency", CancelLatency)->UseManualTime()->Unit(benchmark::kMillisecond);
    RegisterMeasurement("AssemblePixmap", AssemblePixmap)
        ->Args({1920, 1080})
        ->Args({3840, 2160})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv);
    setup = nullptr;
    return result;
}
