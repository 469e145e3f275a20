// Runs the program's batch path headless, as the save button does: the stand-alone host
// holds the photos, each is loaded, reduced to the chosen size, rendered with the setting
// and saved with its metadata. Prints per photo the time of load, render and save and the
// process's peak memory during that photo, then the wall time, page faults, pixel memory
// mapped afresh (which the kernel had to clear) and peak memory of the whole batch, and the
// longest the GUI thread went without serving its events (a 10 ms timer's longest gap: how
// long the save dialog's window would stand still).
//
//   bench_RenderAndSaveBench [--threads N] [--size Original|Large|Medium|Small|PIXELS] [--data folder]
//                            [--repeat N] [--batch N] [--write-behind on|off]
//                            --setting file.f1s --output folder photo-or-folder...
//
// As the save dialog does, each photo is written on a thread of its own while the next one
// renders (its "save" is then the wait for the photo before it and the start of its own
// write); --write-behind off writes each photo before the next one loads, as the upload
// dialogs do.
//
// --batch N renders the photos N times over in one batch (a batch of N photos from one
// file: the photo and N - 1 copies of it in a temporary folder, as the program takes a file
// once however often it is named); --repeat N runs the whole batch N times. Where vips is installed, each run is
// preceded by `vips copy photo out.jpg[Q=90]` of the same photos, timed, as a yardstick
// measured under the same load: the ratio of the two is printed.
//
// Photos and folders are searched as the program searches them: a folder brings the photos
// the program would take from it, and a path it would not take is named with the reason.
//
// The exit status is 0 when every photo was written, 1 when one was not or a path was left
// out, 2 for a wrong command line. A TERM or INT ends the batch as the save dialog's Cancel
// does (what is being written is finished or removed) and then the bench by that signal, so
// a shell reports 128 + the signal's number and a loop around the bench stops on Ctrl-C.
//
// Preferences come from the program's settings store ($XDG_CONFIG_HOME/Caskel/Ombrel.conf).

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

#include "PhotoCopies.h"
#include "application/BaseGraphicsApplication.h"
#include "application/TerminationSignals.h"
#include "application/intake/FolderWalk.h"
#include "application/intake/PhotoSearchReport.h"
#include "application/intake/SearchForPhotos.h"
#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "host/StandaloneHostAdapter.h"
#include "memory/PixelMemoryPool.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "platform/ByteExactFileNames.h"
#include "memory/ProcessReservations.h"
#include "render/layers/TexturesFolder.h"
#include "threads/WorkerPool.h"

namespace {

QString sharedDataFolder;

QString SharedDataFolder()
{
    return sharedDataFolder;
}

// A "Name:   1234 kB" line of the process's status in MiB; -1 where unknown.
double StatusMiB(const char* name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1.0;
}

// The process's peak resident memory in MiB since the last reset; -1 where unknown.
double PeakMemoryMiB()
{
    return StatusMiB("VmHWM");
}

constexpr double BytesPerMiB = 1024.0 * 1024.0;

// The highest peak before the last reset, so a batch's peak outlives its photos' resets.
double peakBeforeReset = 0.0;

// Starts a new peak: the kernel resets the high-water mark to the current use.
void ResetPeakMemory()
{
    peakBeforeReset = std::max(peakBeforeReset, PeakMemoryMiB());
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Page faults the process has taken so far (minor and major).
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Seconds `vips copy` takes to write every photo as a JPEG of quality 90 into folder, one
// after another; a negative value when vips is missing or fails.
double VipsCopySeconds(const QStringList& photos, const QString& folder)
{
    const QString vips = QStandardPaths::findExecutable("vips");
    if (vips.isEmpty())
        return -1.0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& photo : photos) {
        const QString target = QDir(folder).filePath("vips-copy.jpg[Q=90]");
        if (QProcess::execute(vips, {"copy", photo, target}) != 0)
            return -1.0;
    }
    return timer.elapsed() / 1000.0;
}

// The output's longer side for a --size value: the save dialog's names (its "Original",
// "Large (1600 pixels long)" and so on, by their first word) or a number of pixels; 0 keeps
// the photo's size, -1 refuses the value.
int OutputSizeNamed(const QString& value)
{
    static const struct
    {
        const char* name;
        int size;
    } names[] = {{"original", 0}, {"large", 1600}, {"medium", 640}, {"small", 320}};
    const QString word = value.trimmed().section(' ', 0, 0).toLower();
    for (const auto& name : names)
        if (word == QLatin1String(name.name))
            return name.size;
    bool number = false;
    const int size = value.toInt(&number);
    return number && size >= 1 ? size : -1;
}

// Times each phase of each photo around the base delegate's own work.
class TimingDelegate : public RenderAndSaveToDiskDelegate
{
public:
    TimingDelegate(const QString& folder, int size, bool writeBehind)
        : RenderAndSaveToDiskDelegate(nullptr, folder, "_ombrel"), size(size)
    {
        this->writeBehind = writeBehind;
    }

    void LoadImage(boost::shared_ptr<BVImageBuffer>& pixels, QString& messages, PixelLayout& layout,
                   IntRect& filterRect, IntRect& imageRect, IntRect& inputBoundsRect) override
    {
        ResetPeakMemory();
        // What the work grows from: the judge weighs the need against the room beside these.
        mappedBefore = StatusMiB("VmSize");
        residentBefore = StatusMiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        RenderAndSaveToDiskDelegate::LoadImage(pixels, messages, layout, filterRect, imageRect, inputBoundsRect);
        need = pixels && imageFile ? imageFile->judgedNeed : MemoryNeed();
        loadMs = timer.elapsed();
        loadedSize = pixels ? QString("%1x%2").arg(pixels->bounds.Width()).arg(pixels->bounds.Height()) : "-";
        phase.start();
    }

    int GetOutputSize() override { return size; }

    SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                          QString& messages) override
    {
        const qint64 renderMs = phase.elapsed();
        QElapsedTimer timer;
        timer.start();
        const SaveOutcome written = RenderAndSaveToDiskDelegate::SaveImage(rendered, result, messages);
        const qint64 saveMs = timer.elapsed();
        const QString renderedSize =
            rendered ? QString("%1x%2").arg(rendered->bounds.Width()).arg(rendered->bounds.Height()) : "-";
        std::printf("%-28s %11s -> %-11s load %6lld ms  render %6lld ms  save %6lld ms  peak %7.1f MiB  result %d\n",
                    qPrintable(QFileInfo(currentInputPath).fileName()), qPrintable(loadedSize),
                    qPrintable(renderedSize), static_cast<long long>(loadMs), static_cast<long long>(renderMs),
                    static_cast<long long>(saveMs), PeakMemoryMiB(), result.Code());
        std::fflush(stdout);
        return written;
    }

    void EndRendering(QString& messages) override
    {
        // Every photo is written by now: the peaks are the whole work's. A batch of one
        // photo compares what it was judged to need with what its work took, in the two
        // kinds the limits count (the address space's peak is the process's, never reset).
        if (need.mapped > 0)
            std::printf("need named mapped %.1f MiB resident %.1f MiB; work grew mapped %.1f MiB resident %.1f MiB\n",
                        need.mapped / BytesPerMiB, need.resident / BytesPerMiB, StatusMiB("VmPeak") - mappedBefore,
                        PeakMemoryMiB() - residentBefore);
        if (!messages.isEmpty())
            std::fprintf(stderr, "%s", qPrintable(messages));
    }

private:
    int size;
    qint64 loadMs = 0;
    QString loadedSize;
    QElapsedTimer phase;
    double mappedBefore = 0.0;
    double residentBefore = 0.0;
    MemoryNeed need;
};

// The photos the arguments name, found as the program finds them (SearchForPhotos): the
// same names, folders walked alike, names that are not UTF-8 among them. What the search
// leaves out is printed with its reason, and leftOut says whether there was any.
QStringList CollectPhotos(const QStringList& arguments, bool& leftOut)
{
    FolderWalk walk;
    const PhotoSearchResult found = SearchForPhotos(arguments, walk);
    const QString report = PhotoSearchReport(found);
    if (!report.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(report));
    leftOut = !found.leftOut.isEmpty() || found.stoppedBy != FolderWalk::Stop::None;
    QStringList photos;
    for (const QString& photo : found.photos)
        photos << QFileInfo(photo).absoluteFilePath();
    return photos;
}

// A timer on the GUI thread that should fire every 10 ms while the batch runs: its longest
// gap, with the stretch from its last shot to the batch's end, is the longest stall.
class GuiThreadHeartbeat
{
public:
    GuiThreadHeartbeat()
    {
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [this] { Gap(); });
    }

    void Start()
    {
        longest = 0.0;
        sinceLast.start();
        beat.start(HeartbeatMilliseconds);
    }

    // The longest gap in milliseconds since Start.
    double Stop()
    {
        Gap();
        beat.stop();
        return longest;
    }

private:
    static constexpr int HeartbeatMilliseconds = 10;

    void Gap()
    {
        longest = std::max(longest, sinceLast.nsecsElapsed() / 1e6);
        sinceLast.restart();
    }

    QTimer beat;
    QElapsedTimer sinceLast;
    double longest = 0.0;
};

// The setting's values over the filter's defaults. (The reader's answer also says whether
// the setting has a name, which a benchmark's setting need not have.)
bool ReadSetting(const QString& path, ParameterMap& parameters)
{
    CreateFilter(OmbrelFilterType)->GetDefaultParameters(parameters);
    const ParameterMap defaults = parameters;
    SettingXml::ReadFile(path, parameters);
    return parameters != defaults;
}

// The batches the command line asks for; answers the exit status. Whatever it made is
// gone when it returns.
int RenderAndSaveAsAsked(QApplication& app)
{
    // The program's own settings store, so that its preferences (the "Favor Speed Factor"
    // that sizes the render tiles among them) apply as they would in the program.
    QCoreApplication::setOrganizationName(BaseGraphicsApplication::PublisherName());
    QCoreApplication::setApplicationName(BaseGraphicsApplication::ProductName());
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"threads", "Most pool threads the render may use.", "N"});
    parser.addOption({"size", "Original, Large (1600), Medium (640), Small (320) or the output's longer side in pixels.",
                      "size", "Original"});
    parser.addOption({"setting", "The setting file to render with.", "file"});
    parser.addOption({"output", "The folder that receives the rendered photos.", "folder"});
    parser.addOption({"data", "The shared data folder with the Textures folder.", "folder"});
    parser.addOption({"repeat", "Runs the whole batch this many times.", "N", "1"});
    parser.addOption({"batch", "Renders the photos this many times over in one batch.", "N", "1"});
    parser.addOption({"write-behind", "on: write each photo while the next renders; off: before it loads.",
                      "on|off", "on"});
    parser.addPositionalArgument("photos", "Photo files or folders.");
    parser.process(app);
    if (!parser.isSet("setting") || !parser.isSet("output") || parser.positionalArguments().isEmpty())
        parser.showHelp(2);

    if (parser.isSet("threads"))
        WorkerPool::Shared().SetThreads(std::max(parser.value("threads").toInt(), 1));
    sharedDataFolder = parser.value("data");
    SetSharedDataFolderQuery(SharedDataFolder);
    const int size = OutputSizeNamed(parser.value("size"));
    if (size < 0) {
        std::fprintf(stderr, "--size takes Original, Large, Medium, Small or a number of pixels, not \"%s\"\n",
                     qPrintable(parser.value("size")));
        return 2;
    }
    ParameterMap parameters;
    if (!ReadSetting(parser.value("setting"), parameters)) {
        std::fprintf(stderr, "cannot read the setting %s\n", qPrintable(parser.value("setting")));
        return 1;
    }
    bool leftOut = false;
    const QStringList photos = CollectPhotos(parser.positionalArguments(), leftOut);
    if (photos.isEmpty())
        return 1;
    const PhotoCopies copies(photos, parser.value("batch").toInt());
    if (!copies.Made()) {
        std::fprintf(stderr, "cannot copy the photos for --batch %s\n", qPrintable(parser.value("batch")));
        return 1;
    }
    const QStringList& batch = copies.paths;
    StandaloneHostAdapter host;
    host.AddFiles(batch);
    const QList<int> ids = host.GetImageIds();
    for (int id : ids) {
        ImageRecord record = host.GetImageRecord(id);
        record.parameters = parameters;
        record.randomSeed = 1; // the same grain and dust on every run
        host.SetImageRecord(id, record);
    }
    QDir().mkpath(parser.value("output"));
    TimingDelegate delegate(parser.value("output"), size, parser.value("write-behind") != "off");

    std::printf("%d photos, size %s, %d pool threads and tasks per stage\n", int(ids.size()),
                qPrintable(parser.value("size")), WorkerPool::Shared().Threads());
    BVResult result = BVResult::Success;
    bool everyPhotoWritten = true;
    for (int run = 0; run < std::max(parser.value("repeat").toInt(), 1) && result == BVResult::Success; ++run) {
        const double vips = VipsCopySeconds(batch, parser.value("output"));
        ResetPeakMemory();
        peakBeforeReset = 0.0;
        const long faults = PageFaults();
        GuiThreadHeartbeat heartbeat;
        const std::size_t mapped = PixelMemoryPool::MappedBytes();
        QElapsedTimer wall;
        wall.start();
        heartbeat.Start();
        result = RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType);
        // The batch's last result is the last photo's: a photo that failed before it (or
        // could not be read at all) shows only in the count of files written.
        everyPhotoWritten = everyPhotoWritten && delegate.WrittenCount() == ids.size();
        const double stall = heartbeat.Stop();
        const double seconds = wall.elapsed() / 1000.0;
        const long batchFaults = PageFaults() - faults;
        std::printf("batch %.3f s, %ld page faults (%ld a photo), %.0f MiB of fresh pixel memory, peak %.1f MiB, "
                    "longest GUI-thread stall %.0f ms, result %d",
                    seconds, batchFaults, batchFaults / std::max(1, int(ids.size())),
                    double(PixelMemoryPool::MappedBytes() - mapped) / (1 << 20),
                    std::max(peakBeforeReset, PeakMemoryMiB()), stall, result.Code());
        if (vips > 0.0)
            std::printf("; vips copy %.3f s, ratio %.2f", vips, seconds / vips);
        std::printf("\n");
        std::fflush(stdout);
    }
    return result == BVResult::Success && everyPhotoWritten && !leftOut ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: the batch is measured with the reservations it runs with.
    KeepReservationsSmall();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Before the command line is read: a photo whose name is not UTF-8 is found by its bytes.
    ByteExactFileNames::Install();
    TerminationSignals terminationSignals;
    const int status = RenderAndSaveAsAsked(app);
    // A TERM or INT ended the batch as a Cancel does, and what it was writing is finished or
    // removed: the signal now ends the bench, as a shell expects of a command it ended.
    if (const int signal = terminationSignals.RestoreDefaultActions())
        TerminationSignals::EndProgramBy(signal);
    return status;
}
