// Measures the photo strip the way the filter window drives it: photos taken into the
// stand-alone host, their thumbnails rendered one per redraw tick with the product's
// filter and a busy setting.
//
//   bench_StripBench --photo=busy24.jpg [--count=50] [benchmark options]
//
// (bench_MakeBenchInputs --photo busy24.jpg --size 6000x4000 ... writes such a photo.)
//
//   Intake                 count copies of the photo (files of their own, in a temporary
//                          folder) added at once: how long the window
//                          stood still at worst while their thumbnails arrived
//                          (worst_stall_ms, and the 99th percentile), the longest
//                          thumbnail work of one redraw tick (worst_tick_ms), how long
//                          until the last one showed (the iteration time), the intake
//                          itself (the strip items and loading the first photo, intake_ms),
//                          and how many photos arrived in the strip (photos) and how many
//                          were refused (refused), whose words follow the measurement
//   PhotoArrives/1         one copy of the photo added as the window takes it, read in the
//                          background: the worst stall until it is current (or refused,
//                          with the words) and its thumbnail shown (the iteration time: until
//                          then)
//   PhotoArrives/0         the same photo decoded on the GUI thread as it is made current,
//                          as the window did before photos were read in the background
//   IdleBaseline           the same stall probe over 15 s of an idle event loop: what the
//                          machine alone makes a window wait (read Intake against it)
//   ReadAndReduceOnGuiThread  what a cold thumbnail costs the thread that reads the photo
//                          (reduced, as the strip reads it) and reduces it: the GUI
//                          thread, were it done there
//   WarmThumbnail          one tick rendering a photo whose reduced copy its record keeps
//   StripResize/500        a 500-item strip resized, laid out and painted: the first
//                          resize that makes the pictures grow, and one that does not
//
// A measurement the program fails in (a photo it cannot read) ends with the program's
// words as its error, and the run with status 1.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "HeadlessMeasurement.h"
#include "PhotoCopies.h"
#include "application/HostDialogService.h"
#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/core/ThumbnailSource.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/strip/PlaceholderPicture.h"
#include "filters/CreateFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/io/ImageIO.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/host/ImageRecord.h"
#include "support/BusyFilmParameters.h"

namespace {

QString photo;
int photoCount = 50;

// The program's messages answered by the measurement: the warnings, which tell of the
// photos refused or unreadable, kept to be reported with the counts.
class RecordedWarnings : public HostDialogService
{
public:
    void ShowWarning(QWidget*, const QString&, const QString& text) override { texts << text; }

    QStringList texts;
};

RecordedWarnings* warnings = nullptr;

// Reports the photos of a measurement that did not arrive in the strip (counter refused),
// with the words the window told them in: the host tells one intake's failures in one
// message, once all of them have been tried, which the event loop is served until.
void ReportRefusals(benchmark::State& state, const char* measurement, StandaloneHostAdapter& host, int given)
{
    const int refused = given - host.GetImageCount();
    state.counters["refused"] = double(refused);
    if (refused == 0)
        return;
    Pump([&host] { return !warnings->texts.isEmpty() || !host.errorLog.isEmpty(); });
    std::fprintf(stderr, "%s: %d of %d photos arrived in the strip, %d refused:\n%s%s\n", measurement,
                 host.GetImageCount(), given, refused, qUtf8Printable(warnings->texts.join(QStringLiteral("\n"))),
                 qUtf8Printable(host.errorLog));
    warnings->texts.clear();
}

// The filter window with its strip, as the stand-alone window wires it.
class StripWindow : public FilterDialog
{
public:
    explicit StripWindow(StandaloneHostAdapter& host) : FilterDialog(nullptr)
    {
        CreateThumbnailsWidget();
        connect(&host, &StandaloneHostAdapter::FilesAdded, this, &FilterDialog::filesAdded);
        connect(&host, &StandaloneHostAdapter::FilesRemoved, thumbnailStrip, &MultipleThumbnailsWidget::filesRemoved);
        // The window has no preview to finish: the preview of a change (a photo shown after
        // its read in the background among them) counts as done the moment its first step
        // goes out, so the strip's thumbnails are rendered from the next tick on, as they are
        // once a real preview is done.
        connect(this, &FilterDialog::FilterStep1, this, &FilterDialog::PreviewProcessingDone);
        thumbnailStrip->setGeometry(0, 0, 1200, 104);
        resize(1200, 104);
        show();
    }
    MultipleThumbnailsWidget& Strip() { return *thumbnailStrip; }

    // The thumbnail work of one redraw tick, timed.
    void RenderNextThumbnail() override
    {
        QElapsedTimer tick;
        tick.start();
        FilterDialog::RenderNextThumbnail();
        longestTick = std::max(longestTick, tick.nsecsElapsed() / 1e6);
    }

    double longestTick = 0.0;
};

// A fresh host, product filter with the busy setting, and window for each measurement.
struct StripSetup
{
    StandaloneHostAdapter host{[] { return QByteArray(); }};
    std::unique_ptr<GeneralFilter, void (*)(IGeneralFilter*)> bridge{nullptr, &GeneralFilter::DeleteGeneralFilter};
    std::unique_ptr<StripWindow> window;

    StripSetup()
    {
        FilterDialog::firstTimerTick = false;
        bridge.reset(static_cast<GeneralFilter*>(CreateGeneralFilter(&host, OmbrelFilterType)));
        bridge->currentParameters = BusyProductParameters(bridge->currentParameters);
        window = std::make_unique<StripWindow>(host);
    }
    ~StripSetup() { window.reset(); }

    bool AllShown()
    {
        for (int id : host.GetImageIds())
            if (!host.GetImageRecord(id).scaledImage)
                return false;
        return window->Strip().pendingItems.isEmpty();
    }
};

// A timer that should fire every 2 ms while the event loop runs until done: the gaps between
// its shots are how long the window stood still.
void MeasureStalls(benchmark::State& state, const std::function<bool()>& done)
{
    std::vector<double> gaps;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        gaps.push_back(sinceLast.nsecsElapsed() / 1e6);
        sinceLast.restart();
    });
    QElapsedTimer whole;
    whole.start();
    sinceLast.start();
    probe.start(2);
    Pump(done);
    probe.stop();
    state.SetIterationTime(whole.nsecsElapsed() / 1e9);
    std::sort(gaps.begin(), gaps.end());
    state.counters["worst_stall_ms"] = gaps.empty() ? 0.0 : gaps.back();
    state.counters["p99_stall_ms"] = gaps.empty() ? 0.0 : gaps[gaps.size() * 99 / 100];
}

void Intake(benchmark::State& state)
{
    for (auto _ : state) {
        // Made before the measured time, which the stall probe keeps by hand.
        const PhotoCopies copies({photo}, photoCount);
        if (!copies.Made()) {
            state.SkipWithError("cannot copy the photo");
            break;
        }
        StripSetup setup;
        QElapsedTimer intake;
        intake.start();
        setup.host.AddFiles(copies.paths);
        const double intakeMilliseconds = intake.nsecsElapsed() / 1e6;
        // The preview is done: from the next tick on, thumbnails are rendered.
        setup.window->PreviewProcessingDone();
        MeasureStalls(state, [&] { return setup.AllShown(); });
        state.counters["worst_tick_ms"] = setup.window->longestTick;
        state.counters["intake_ms"] = intakeMilliseconds;
        state.counters["photos"] = double(setup.host.GetImageCount());
        ReportRefusals(state, "Intake", setup.host, photoCount);
    }
}

void PhotoArrives(benchmark::State& state)
{
    const bool inBackground = state.range(0) != 0;
    for (auto _ : state) {
        StripSetup setup;
        if (!inBackground)
            QObject::disconnect(&setup.host, &StandaloneHostAdapter::FilesAdded, setup.window.get(),
                                &FilterDialog::filesAdded);
        setup.host.AddFiles({photo});
        const int id = setup.host.GetImageIds().first();
        if (!inBackground)
            QTimer::singleShot(0, [&] { setup.host.SetCurrentImage(id, true); });
        setup.window->PreviewProcessingDone();
        MeasureStalls(state, [&] {
            const bool settled = setup.host.GetCurrentImageIndex() == id || !setup.host.GetImageIds().contains(id);
            return settled && (!inBackground || setup.AllShown());
        });
        ReportRefusals(state, "PhotoArrives", setup.host, 1);
    }
}

// The same probe in an event loop with nothing to do for 15 s: what the machine itself
// makes a window wait (other processes, the scheduler), to read Intake against.
void IdleBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer idle;
        idle.start();
        MeasureStalls(state, [&] { return idle.elapsed() >= 15000; });
    }
}

void ReadAndReduceOnGuiThread(benchmark::State& state)
{
    StripSetup setup;
    const int box = setup.window->Strip().ThumbnailSize();
    for (auto _ : state) {
        // As the strip's loader reads it: reduced to a few times the thumbnail.
        ImageIO read;
        read.LoadReduced(photo, ThumbnailSource::ReadLongerSide(box));
        const ThumbnailSource source =
            ThumbnailSource::Reduce(*read.pixels, DecodedPhotoLayout(*read.pixels),
                                    IntRect(0, 0, read.UprightWidth(), read.UprightHeight()), box);
        benchmark::DoNotOptimize(source.picture->Data());
    }
}

void WarmThumbnail(benchmark::State& state)
{
    StripSetup setup;
    setup.host.AddFiles({photo});
    setup.window->PreviewProcessingDone();
    Pump([&] { return setup.AllShown(); });
    MultipleThumbnailsWidget& strip = setup.window->Strip();
    for (auto _ : state) {
        strip.InvalidateAllThumbnails();
        setup.window->RenderNextThumbnail();
    }
}

void StripResize(benchmark::State& state)
{
    const int items = int(state.range(0));
    const bool grows = state.range(1) != 0;
    QWidget window;
    window.resize(1200, 200);
    window.show();
    const auto placeholder = PlaceholderPicture(QImage(), 100);
    for (auto _ : state) {
        state.PauseTiming();
        auto strip = std::make_unique<MultipleThumbnailsWidget>(&window, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
        for (int id = 0; id < items; ++id)
            strip->AddThumbnail(id, *placeholder, QStringLiteral("photo%1.jpg").arg(id), QString());
        strip->setGeometry(0, 0, 1200, 100);
        strip->show();
        strip->setCurrentRow(items / 2);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // Icons of 120 outgrow the pictures of 100; 90 do not. The items are laid out and
        // painted anew on the next pass of the event loop.
        strip->resize(1200, grows ? 124 : 94);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (grows != (strip->ThumbnailSize() == 144))
            state.SkipWithError("the pictures did not grow as expected");
        strip.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    photo = TakeOption(argc, argv, "--photo=");
    const QString count = TakeOption(argc, argv, "--count=");
    if (!count.isEmpty())
        photoCount = std::max(1, count.toInt());
    const auto app = MakeHeadlessApplication(argc, argv);
    if (photo.isEmpty() || !QFileInfo(photo).isFile()) {
        std::fprintf(stderr, "usage: %s --photo=photo.jpg [--count=50] [benchmark options]\n", argv[0]);
        return 2;
    }
    RecordedWarnings recorded;
    warnings = &recorded;
    HostDialogService::Install(&recorded);
    std::printf("%d copies of %s, %d pool threads\n", photoCount, qPrintable(photo), QThread::idealThreadCount());

    RegisterMeasurement("Intake", Intake)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    RegisterMeasurement("PhotoArrives", PhotoArrives)
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterMeasurement("IdleBaseline", IdleBaseline)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    RegisterMeasurement("ReadAndReduceOnGuiThread", ReadAndReduceOnGuiThread)->Unit(benchmark::kMillisecond);
    RegisterMeasurement("WarmThumbnail", WarmThumbnail)->Unit(benchmark::kMillisecond);
    RegisterMeasurement("StripResize", StripResize)
        ->Args({500, 1})
        ->Args({500, 0})
        ->Unit(benchmark::kMillisecond);
    const int status = RunBenchmarks(argc, argv);
    HostDialogService::Install(nullptr);
    warnings = nullptr;
    return status;
}
