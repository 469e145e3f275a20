#include "host/StandaloneHostAdapter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "bridge/GeneralFilter.h"
#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/intake/UnreadablePhoto.h"
#include "imaging/color/ColorModel.h"
#include "imaging/color/ConvertColorModels.h"
#include "imaging/color/ConvertTo8Bit.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/resample/MakeScaleTileData.h"
#include "imaging/model/RandomNumberGenerator.h"
#include "imaging/resample/ResizeImageParallel.h"
#include "imaging/resample/ResizeMethod.h"
#include "memory/PhotoMemoryBudget.h"
#include "output/render/RenderWorkNeed.h"
#include "platform/FileVersion.h"
#include "platform/SameFile.h"
#include "threads/WorkerPool.h"

namespace {

// What the window's pictures of the photo it shows hold, which it lends while a save runs
// and which give way to it: the photo at its depth, and at 16 bits the 8-bit copy the
// preview is reduced from (at 8 bits that is a view of the photo).
MemoryNeed LentOnASave(const boost::shared_ptr<BVImageBuffer>& photo)
{
    if (!photo)
        return {};
    const std::uint64_t height = static_cast<std::uint64_t>(std::max(photo->bounds.Height(), 0));
    std::uint64_t bytes = static_cast<std::uint64_t>(std::max(photo->rowBytes, 0)) * height;
    if (photo->bytesPerChannel > 1)
        bytes += static_cast<std::uint64_t>(std::max(photo->bounds.Width(), 0)) * height
                 * static_cast<std::uint64_t>(std::max(photo->channels, 0));
    return MemoryNeed{bytes, bytes};
}

// The host's photos are RGB; a fourth channel is alpha after the colour.
PixelLayout RgbLayout(int channels)
{
    const bool alpha = channels == 4;
    return PixelLayout{RgbModel, 3, alpha, 1, 1, alpha ? 4 : 3};
}

// How long after a load failure others are awaited to be told with it.
constexpr int LoadFailureQuietMilliseconds = 300;
// How long a message waits at most for photos of its intake that have not been tried yet:
// long enough for the next photo or two to be read, not for a long list's thumbnails.
constexpr int LoadFailureLongestWaitMilliseconds = 2500;

// The longer side the preview is taken to render where no screen tells its own: a common
// screen's.
constexpr int PreviewEdgeWithoutScreen = 1920;

// An 8-bit view of pixels that holds them for as long as it lives: a preview render may
// still read it after the window has let go of the photo. They go with the view's last
// holder, not with its last observer, which keeps the deleter.
boost::shared_ptr<Image<unsigned char>> HoldingView(const PixelLayout& layout,
                                                   const boost::shared_ptr<BVImageBuffer>& pixels)
{
    return boost::shared_ptr<Image<unsigned char>>(new Image<unsigned char>(layout, *pixels),
                                                   [held = pixels](Image<unsigned char>* view) mutable {
                                                       delete view;
                                                       held.reset();
                                                   });
}

// The program's 16-bit full scale.
constexpr unsigned short FullySelected16 = 32768;

template <typename T>
void FillRows(BVImageBuffer& mask, T value)
{
    const int width = mask.bounds.Width();
    T* first = reinterpret_cast<T*>(mask.data);
    std::fill(first, first + width, value);
    for (int row = 1; row < mask.bounds.Height(); ++row)
        std::memcpy(mask.data + std::ptrdiff_t(row) * mask.rowBytes, first, size_t(width) * sizeof(T));
}

} // namespace

StandaloneHostAdapter::StandaloneHostAdapter(DisplayColorManagement::ProfileSource displayProfile)
    : displayColorManagement(std::move(displayProfile))
{
    // Found by name, for a look at the wait.
    loadFailureReport.setParent(this);
    loadFailureReport.setObjectName(QStringLiteral("loadFailureReport"));
    loadFailureReport.setSingleShot(true);
    loadFailureReport.setInterval(LoadFailureQuietMilliseconds);
    connect(&loadFailureReport, &QTimer::timeout, this, &StandaloneHostAdapter::ShowLoadFailures);
}

StandaloneHostAdapter::~StandaloneHostAdapter()
{
    photoLoad.Cancel();
    saveWeighing.Cancel();
    // The pyramid's level 0 views the current photo's pixels, which go before the pyramid
    // does: no level job may still read them.
    pyramid.Stop();
}

void StandaloneHostAdapter::SetMainWindow(QWidget* window, ProgressAbortDelegate* progress)
{
    mainWindow = window;
    mainWindowProgress = progress;
}

// ---- Progress, folders, window ----

bool StandaloneHostAdapter::IsAborted()
{
    return mainWindowProgress && mainWindowProgress->IsAborted();
}

void StandaloneHostAdapter::SetProgress(double fraction)
{
    if (mainWindowProgress)
        mainWindowProgress->SetProgress(fraction);
}

QString StandaloneHostAdapter::GetApplicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString StandaloneHostAdapter::GetHostFolder()
{
    return QCoreApplication::applicationDirPath();
}

WId StandaloneHostAdapter::GetMainWindowId()
{
    return mainWindow ? mainWindow->winId() : WId(0);
}

QWidget* StandaloneHostAdapter::GetMainWindow()
{
    return mainWindow;
}

QObject* StandaloneHostAdapter::GetQObject()
{
    return this;
}

QString StandaloneHostAdapter::GetModuleHandle()
{
    return QCoreApplication::applicationFilePath();
}

bool StandaloneHostAdapter::ConnectPyramidCompleted(QObject* receiver)
{
    pyramidReceiver = receiver;
    return bool(connect(&pyramid, SIGNAL(PyramidCompleted()), receiver, SLOT(ForceReloadOfImages())));
}

// ---- Colours ----

void StandaloneHostAdapter::ConvertColor(int fromModel, const short* fromValues, int toModel, short* toValues)
{
    ConvertColorModels(fromModel, fromValues, toModel, toValues);
}

BVResult StandaloneHostAdapter::PickColor(int* model, short* values)
{
    const QColor picked =
        HostDialogService::Current().PickColor(QColor(values[0], values[1], values[2], 255), QApplication::activeWindow());
    if (!picked.isValid())
        return BVResult::Aborted;
    *model = RgbModel;
    values[0] = short(picked.red());
    values[1] = short(picked.green());
    values[2] = short(picked.blue());
    return BVResult::Success;
}

void StandaloneHostAdapter::GetForegroundColor(int* model, short* values)
{
    *model = RgbModel;
    std::fill(values, values + 3, short(170));
}

void StandaloneHostAdapter::GetBackgroundColor(int* model, short* values)
{
    *model = RgbModel;
    std::fill(values, values + 3, short(85));
}

// ---- Fixed answers ----

bool StandaloneHostAdapter::SupportsNewLayerOutput() { return false; }
bool StandaloneHostAdapter::IsFlag25(int) { return false; }
void StandaloneHostAdapter::Hook26(int) {}
bool StandaloneHostAdapter::IsFlag27() { return false; }
bool StandaloneHostAdapter::IsFlag28() { return false; }
bool StandaloneHostAdapter::IsFlag30() { return false; }
bool StandaloneHostAdapter::IsFlag35() { return false; }
bool StandaloneHostAdapter::IsStandalone() { return true; }
bool StandaloneHostAdapter::IsFlag41() { return false; }

// ---- The image list ----

void StandaloneHostAdapter::AddFiles(const QStringList& paths)
{
    // A photo listed twice would be saved twice under one name, the second copy over the
    // first with whatever effect each had: a photo already listed, by whatever path, is
    // shown instead of added again. Its file is looked at afresh, as a save may have
    // replaced it since.
    QHash<QString, int> listed;
    for (auto record = images.constBegin(); record != images.constEnd(); ++record)
        listed.insert(FileIdentity(record->fileName), record.key());
    // Seeded from the clock in whole seconds: each call draws its own sequence.
    RandomNumberGenerator random;
    QList<int> added;
    QList<int> again;
    for (const QString& path : paths) {
        const QString identity = FileIdentity(path);
        const auto known = listed.constFind(identity);
        if (known != listed.constEnd()) {
            if (!again.contains(known.value()))
                again.append(known.value());
            continue;
        }
        listed.insert(identity, nextImageId);
        ImageRecord record;
        record.fileName = path;
        record.parameters.clear();
        record.randomSeed = random.NextInt(RandomNumberGenerator::Modulus);
        record.fileVersion = FileVersion::Of(path);
        images.insert(nextImageId, record);
        untriedPhotos.insert(nextImageId);
        added.append(nextImageId++);
    }
    emit FilesAdded(added);
    if (added.isEmpty() && !again.isEmpty())
        emit FilesListedAlready(again);
}

void StandaloneHostAdapter::RemoveImages(const QList<int>& ids)
{
    QList<int> removed;
    for (int id : ids) {
        untriedPhotos.remove(id);
        if (images.remove(id) > 0)
            removed.append(id);
    }
    if (!removed.isEmpty())
        emit FilesRemoved(removed);
}

QList<int> StandaloneHostAdapter::GetImageIds()
{
    return images.keys();
}

void StandaloneHostAdapter::SetImageParameters(int id, const ParameterMap& parameters)
{
    const auto found = images.find(id);
    if (found == images.end())
        return;
    found->parameters = parameters;
}

ParameterMap StandaloneHostAdapter::GetImageParameters(int id)
{
    const auto found = images.constFind(id);
    if (found != images.constEnd())
        return found->parameters;
    return CurrentParameters();
}

ParameterMap StandaloneHostAdapter::CurrentParameters()
{
    // The running filter's current parameters; without one, the map every new setting
    // starts from.
    return CurrentGeneralFilter ? CurrentGeneralFilter->currentParameters : ParameterMap();
}

void StandaloneHostAdapter::SetImageRecord(int id, const ImageRecord& record)
{
    // The strip stores what it read of the photo for its picture: it has been read.
    if (record.scaledImage)
        untriedPhotos.remove(id);
    const auto found = images.find(id);
    if (found != images.end())
        *found = record;
}

ImageRecord StandaloneHostAdapter::GetImageRecord(int id)
{
    return images.value(id, ImageRecord());
}

int StandaloneHostAdapter::GetImageRandomSeed(int id)
{
    const auto found = images.constFind(id);
    return found != images.constEnd() ? found->randomSeed : 0;
}

bool StandaloneHostAdapter::HasMultipleImages()
{
    return images.size() > 1;
}

int StandaloneHostAdapter::GetImageCount()
{
    return images.size();
}

int StandaloneHostAdapter::GetCurrentImageIndex()
{
    return currentImageId;
}

bool StandaloneHostAdapter::LoadNextImage(bool interactive)
{
    ++currentImageId;
    if (currentImageId > GetImageCount()) {
        --currentImageId;
        return false;
    }
    return SetCurrentImage(currentImageId, interactive);
}

// ---- The current photo ----

void StandaloneHostAdapter::ReportLoadFailure(int id, const QString& text, bool interactive)
{
    if (!interactive) {
        errorLog += text + QLatin1Char('\n');
        return;
    }
    loadFailures[id] << text;
    ScheduleLoadFailures();
}

void StandaloneHostAdapter::TellWithLoadFailures(const QString& searchReport)
{
    if (searchReport.isEmpty())
        return;
    searchReports += (searchReports.isEmpty() ? QString() : QStringLiteral("\n\n")) + searchReport;
    ScheduleLoadFailures();
}

void StandaloneHostAdapter::ScheduleLoadFailures()
{
    if (!loadFailureReport.isActive() && !loadFailuresWaiting.isValid())
        loadFailuresWaiting.start();
    // While a message is open, what fails meanwhile waits for the next one.
    if (!showingLoadFailures)
        loadFailureReport.start();
}

void StandaloneHostAdapter::ShowLoadFailures()
{
    if (loadFailures.isEmpty() && searchReports.isEmpty())
        return;
    // Photos of the same intake that have not been tried yet may fail too: they are told
    // in the same message, not in a second one over it.
    if (!untriedPhotos.isEmpty() && loadFailuresWaiting.isValid()
        && loadFailuresWaiting.elapsed() < LoadFailureLongestWaitMilliseconds) {
        loadFailureReport.start();
        return;
    }
    loadFailuresWaiting.invalidate();
    QStringList parts;
    if (!searchReports.isEmpty())
        parts << searchReports;
    if (!loadFailures.isEmpty()) {
        QStringList lines;
        for (const QStringList& photoLines : qAsConst(loadFailures))
            lines += photoLines;
        parts << lines.join(QLatin1Char('\n'));
    }
    // A search's report names the program. Every message about an intake shows over the
    // window the photos went to: centred on the screen, it would seem to come from nowhere.
    const bool searched = !searchReports.isEmpty();
    searchReports.clear();
    loadFailures.clear();
    showingLoadFailures = true;
    HostDialogService::Current().ShowWarning(qobject_cast<QWidget*>(pyramidReceiver.data()),
                                             searched ? BaseGraphicsApplication::ProductName() : QString(),
                                             parts.join(QStringLiteral("\n\n")));
    showingLoadFailures = false;
    if (!loadFailures.isEmpty() || !searchReports.isEmpty())
        ScheduleLoadFailures();
}

bool StandaloneHostAdapter::SetCurrentImage(int id, bool interactive)
{
    const auto found = images.constFind(id);
    if (found == images.constEnd()) {
        photoLoad.Cancel();
        return false;
    }
    const QString fileName = found->fileName;
    boost::shared_ptr<ImageIO> loaded;
    std::optional<BackgroundPhotoLoad::SaveWeight> saveNeed;
    try {
        loaded = photoLoad.Take(id, fileName);
        saveNeed = photoLoad.TakenSaveNeed();
        if (!loaded) {
            const BackgroundPhotoLoad::Work work = ShownWork(id);
            loaded.reset(new ImageIO);
            loaded->SetMemoryHold(PhotoMemoryLedger::Hold::Shown);
            loaded->SetWorkNeed(work.open);
            loaded->Load(fileName);
            saveNeed = BackgroundPhotoLoad::SaveNeedOf(work, loaded);
        }
    } catch (const ImageIOException& e) {
        RemoveImages({id});
        ReportLoadFailure(id, UnreadablePhotoText(fileName, e), interactive);
        return false;
    } catch (const std::bad_alloc&) {
        RemoveImages({id});
        ReportLoadFailure(id, tr("Unable to load '%1': Ran out of memory.").arg(fileName), interactive);
        return false;
    } catch (...) {
        RemoveImages({id});
        ReportLoadFailure(id, tr("Unable to load '%1'. Please verify that it is a valid TIFF image.").arg(fileName),
                          interactive);
        return false;
    }
    // The 8-bit copy of a 16-bit photo is made before anything is replaced, so running
    // out of memory for it leaves the previous photo current (the file itself is fine and
    // stays in the list).
    boost::shared_ptr<Image<unsigned char>> newPyramidSource;
    if (interactive) {
        try {
            newPyramidSource = MakePyramidSource(loaded->pixels);
        } catch (...) {
            ReportLoadFailure(id, tr("Unable to load '%1': Ran out of memory.").arg(fileName), interactive);
            return false;
        }
    }
    untriedPhotos.remove(id);
    currentImageId = id;
    DestroyImagePyramid();
    // Pictures lent of the photo before are no longer wanted back.
    shownLent = false;
    shownLoan.Return();
    currentImageIO = loaded;
    currentFilePath = fileName;
    currentImage = loaded->pixels;
    shownBounds = currentImage->bounds;
    shownBytesPerChannel = currentImage->bytesPerChannel;
    shownChannels = currentImage->channels;
    pyramidSource = newPyramidSource;
    // Weighed once the photo before has gone and what the preview keeps beside the photo
    // for good is made; the pyramid's levels give way to a save, and are not built yet.
    currentSaveNote = interactive && saveNeed
                          ? SaveNote(fileName, loaded->UprightWidth(), loaded->UprightHeight(), *saveNeed,
                                     LentOnASave(currentImage))
                          : QString();
    // A weighing of the photo before tells nothing of this one; this one's setting is
    // weighed again once the window renders it.
    saveWeighing.Cancel();
    weighedSetting.reset();
    if (interactive) {
        BuildImagePyramid();
    }
    return true;
}

BackgroundPhotoLoad::Work StandaloneHostAdapter::ShownWork(int id)
{
    // A photo given no setting of its own yet is shown, and saved, with the current one.
    const ParameterMap stored = GetImageParameters(id);
    return WorkWith(stored.isEmpty() ? CurrentParameters() : stored);
}

BackgroundPhotoLoad::Work StandaloneHostAdapter::WorkWith(const ParameterMap& setting)
{
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->filter)
        return {};
    const int previewEdge = PreviewEdge();
    const boost::shared_ptr<Filter>& filter = CurrentGeneralFilter->filter;
    return {RenderWorkNeed::ForWindow(filter, setting, previewEdge), RenderWorkNeed::ForBatch(filter, setting, 0),
            RenderWorkNeed::BesideWindow(filter, setting, previewEdge)};
}

int StandaloneHostAdapter::PreviewEdge()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize shown = screen ? screen->size() * screen->devicePixelRatio() : QSize();
    return shown.isEmpty() ? PreviewEdgeWithoutScreen : std::max(shown.width(), shown.height());
}

QString StandaloneHostAdapter::SaveNote(const QString& fileName, int width, int height,
                                        const BackgroundPhotoLoad::SaveWeight& save, const MemoryNeed& lent)
{
    // The save reads the photo again while the preview's work holds what it holds: judged
    // as the batch will judge it, against the room left now less that work's, after what is
    // kept for reuse has given way. The window's pictures of the photo give way to the save
    // (lent), so they count as room: counted as taken, a photo whose save then succeeded
    // was told as one that could not be saved.
    const QString refusal =
        PhotoMemoryBudget::Refusal(width, height, save.save, PhotoMemoryBudget::Work::Batch, save.beside, lent);
    if (refusal.isEmpty())
        return QString();
    return tr("'%1' can be viewed, but not saved at its full size here: %2").arg(fileName, refusal);
}

void StandaloneHostAdapter::WeighCurrentImageSave(std::function<void()> noteChanged)
{
    if (!currentImageIO)
        return;
    const ParameterMap setting = CurrentParameters();
    if (weighedSetting && *weighedSetting == setting)
        return;
    const BackgroundPhotoLoad::Work work = WorkWith(setting);
    if (!work.save)
        return;
    weighedSetting = setting;
    // What the thread needs of the photo, never the photo itself: a photo the user has
    // turned away from goes at once, whatever a weighing of it still does.
    const PhotoWorkNeed::Photo photo = currentImageIO->judgedPhoto;
    const int width = currentImageIO->UprightWidth();
    const int height = currentImageIO->UprightHeight();
    const QString fileName = currentFilePath;
    const MemoryNeed lent = LentOnASave(currentImage);
    saveWeighing.Start(
        [work, photo, width, height, fileName, lent]() -> std::optional<QString> {
            const std::optional<BackgroundPhotoLoad::SaveWeight> save = BackgroundPhotoLoad::SaveNeedOf(work, photo);
            if (!save)
                return std::nullopt;
            return SaveNote(fileName, width, height, *save, lent);
        },
        [this, setting, noteChanged = std::move(noteChanged)](const QString& note) {
            // The setting changed again before this weighing ended: the render of the newer
            // one asks for its own.
            if (CurrentParameters() != setting) {
                weighedSetting.reset();
                return;
            }
            if (note == currentSaveNote)
                return;
            currentSaveNote = note;
            if (noteChanged)
                noteChanged();
        });
}

void StandaloneHostAdapter::ReadImageAhead(int id, std::function<void()> ready)
{
    const auto found = images.constFind(id);
    if (found == images.constEnd()) {
        // SetCurrentImage answers at once.
        photoLoad.Cancel();
        ready();
        return;
    }
    photoLoad.Start(id, found->fileName, std::move(ready), ShownWork(id));
}

void StandaloneHostAdapter::SaveBegins()
{
    photoLoad.DropFinished();
    if (shownLent || !currentImage || !currentImageIO)
        return;
    // A pyramid still being built reads the photo: it is built again afterwards.
    if (!pyramid.LendLevelZero())
        DestroyImagePyramid();
    ShownPhotoLoan::Pictures pictures{std::move(currentImage), std::move(pyramidSource)};
    currentImage.reset();
    pyramidSource.reset();
    currentImageIO->pixels.reset();
    shownLoan.Lend(std::move(pictures));
    shownLent = true;
}

void StandaloneHostAdapter::SaveEnded()
{
    if (!shownLent)
        return;
    shownLent = false;
    ShownPhotoLoan::Pictures back = shownLoan.Return();
    if (back.photo) {
        currentImage = back.photo;
        currentImageIO->pixels = back.photo;
        pyramidSource = back.eightBit;
        if (pyramid.levels.empty())
            BuildImagePyramid();
        else
            pyramid.LevelZeroBack(pyramidSource);
        return;
    }
    // Read again off the GUI thread, as any photo shown is; the preview shows what the
    // pyramid kept meanwhile, and is drawn again from the photo once it is back.
    const int id = currentImageId;
    const auto found = images.constFind(id);
    if (found == images.constEnd())
        return;
    photoLoad.Start(
        id, found->fileName,
        [this, id] {
            if (currentImageId == id && !currentImage)
                SetCurrentImage(id, true);
        },
        ShownWork(id));
}

void StandaloneHostAdapter::CancelImageLoad()
{
    photoLoad.Cancel();
}

boost::shared_ptr<Image<unsigned char>>
StandaloneHostAdapter::MakePyramidSource(const boost::shared_ptr<BVImageBuffer>& pixels)
{
    const PixelLayout layout = GetPixelLayout(pixels);
    if (pixels->bytesPerChannel == 1)
        return HoldingView(layout, pixels);
    boost::shared_ptr<Image<unsigned char>> converted(new Image<unsigned char>(layout, pixels->bounds));
    ConvertRectTo8Bit(Image<unsigned short>(layout, *pixels), *converted, pixels->bounds);
    return converted;
}

void StandaloneHostAdapter::BuildImagePyramid()
{
    if (pyramidSource)
        pyramid.Build(pyramidSource, nullptr);
}

void StandaloneHostAdapter::DestroyImagePyramid()
{
    // Wait for the running level's tiles without processing events: an event handled here
    // (a click on another photo) could make that photo current in the middle of this
    // load, which would then give the other photo's id this photo's pixels.
    pyramid.Stop();
    pyramid.Reset();
}

int StandaloneHostAdapter::GetBytesPerChannel()
{
    return shownBytesPerChannel;
}

IntRect StandaloneHostAdapter::GetImageRect()
{
    return shownBounds;
}

IntRect StandaloneHostAdapter::GetFilterRect()
{
    return GetImageRect();
}

IntRect StandaloneHostAdapter::GetInputBoundsRect()
{
    return GetImageRect();
}

QString StandaloneHostAdapter::GetCurrentFileName()
{
    return currentImageIO ? currentFilePath : QString();
}

QString StandaloneHostAdapter::GetCurrentImageNote()
{
    // Told as the photo is browsed, never in a box: a box per photo would stop the user at
    // every step through the strip. The photo opens all the same; a save says it again.
    if (!currentImageIO)
        return QString();
    QStringList notes;
    if (!currentImageIO->pictureNote.isEmpty())
        notes << tr("'%1' %2.").arg(currentFilePath, currentImageIO->pictureNote);
    if (!currentImageIO->metadataRefused.isEmpty())
        notes << tr("Some of the metadata of '%1' was left out: %2.").arg(currentFilePath, currentImageIO->metadataRefused);
    return notes.join(QLatin1Char(' '));
}

PixelLayout StandaloneHostAdapter::GetPixelLayout(boost::shared_ptr<BVImageBuffer> image)
{
    return RgbLayout(image ? image->channels : shownChannels);
}

bool StandaloneHostAdapter::HasSelection()
{
    return false;
}

BVResult StandaloneHostAdapter::GetSelectionMask(const IntRect&, BVImageBuffer& mask)
{
    if (mask.bytesPerChannel != 1 && mask.bytesPerChannel != 2)
        return BVResult::Failed;
    if (mask.bounds.IsEmpty())
        return BVResult::Success;
    if (mask.bytesPerChannel == 1)
        FillRows<unsigned char>(mask, 255);
    else
        FillRows<unsigned short>(mask, FullySelected16);
    return BVResult::Success;
}

BVResult StandaloneHostAdapter::GetSelectionMaskTile(SingleChannelImage<unsigned char>*, const IntPoint&)
{
    return BVResult::Success;
}

BVResult StandaloneHostAdapter::ReadSourcePixels(BVImageBuffer& destination)
{
    if (!currentImage)
        return BVResult::Failed;
    destination.CopyRegion(currentImage->bounds, *currentImage);
    return BVResult::Success;
}

BVResult StandaloneHostAdapter::ReadScaledPixels(BVImageBuffer& destination, const IntPoint& size, int)
{
    const IntRect target(0, 0, size.x, size.y);
    const IntRect source = GetFilterRect();
    if (source.Width() == size.x && source.Height() == size.y)
        return ReadSourcePixels(destination);
    if (!currentImage)
        return BVResult::Failed;
    return ImageResize::ResizeImageParallel(destination, *currentImage, GetBytesPerChannel(), GetPixelLayout(nullptr),
                                            source, target, unsigned(WorkerPool::Shared().Threads()));
}

BVResult StandaloneHostAdapter::WriteOutputPixels(const BVImageBuffer& pixels)
{
    if (!currentImageIO || !currentImageIO->pixels)
        return BVResult::Failed;
    try {
        boost::shared_ptr<BVImageBuffer>& output = currentImageIO->outputPixels;
        if (!output) {
            const BVImageBuffer& loaded = *currentImageIO->pixels;
            output.reset(new BVImageBuffer(loaded.bounds.left, loaded.bounds.top, loaded.bounds.right,
                                           loaded.bounds.bottom, loaded.bytesPerChannel, loaded.channels));
        }
        output->CopyRegion(pixels.bounds, pixels);
        return BVResult::Success;
    } catch (...) {
        return BVResult::OutOfMemory;
    }
}

boost::shared_ptr<Image<unsigned char>> StandaloneHostAdapter::ScaledImageSource() const
{
    if (pyramidSource)
        return pyramidSource;
    if (currentImage && currentImage->bytesPerChannel == 1)
        return HoldingView(RgbLayout(currentImage->channels), currentImage);
    return nullptr;
}

BVResult StandaloneHostAdapter::GetScaledImage(Image<unsigned char>& destination, const IntPoint& size, int mode)
{
    if (destination.Bounds().IsEmpty())
        return BVResult::Success;
    const IntRect destinationRect(0, 0, size.x, size.y);
    // Levels that gave way to other work (a save) are built again in the background, a
    // larger level serving meanwhile.
    if (pyramid.LevelsGivenBack())
        QMetaObject::invokeMethod(
            this, [this] {
                if (pyramid.LevelsGivenBack())
                    BuildImagePyramid();
            },
            Qt::QueuedConnection);
    const boost::shared_ptr<Image<unsigned char>> source =
        pyramid.currentLevel != 0 ? pyramid.GetLevelForRect(destinationRect) : ScaledImageSource();
    if (!source)
        return BVResult::Failed;
    try {
        const boost::shared_ptr<Image<unsigned char>> view(
            new Image<unsigned char>(destination, destination.Bounds()));
        if (mode == 1)
            return ImageResize::ResizeImageParallel<unsigned char>(view, source, source->Bounds(), destinationRect);
        if (mode == 2) {
            const auto jobs = ImageResize::MakeScaleTileData<unsigned char>(
                view, source, source->Bounds(), destinationRect, ResizeMethod::LanczosLobe,
                unsigned(WorkerPool::Shared().Threads()));
            return ImageResize::RunScaleTileJobs(jobs);
        }
        return BVResult::Success;
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
}

void StandaloneHostAdapter::ApplyDisplayColorManagement(Image<unsigned char>& image, unsigned char* argbOut)
{
    const QByteArray embedded = currentImageIO ? currentImageIO->profileBytes : QByteArray();
    const BVImageBuffer& buffer = image.buffer;
    displayColorManagement.Apply(buffer.data, buffer.rowBytes, buffer.bytesPerPixel, image.layout.colourChannels,
                                 buffer.bounds.Width(), buffer.bounds.Height(), embedded, argbOut);
}

boost::shared_ptr<BVImageBuffer> StandaloneHostAdapter::LoadFullImage(const QString& path, PixelLayout& layout, int id)
{
    if (!images.contains(id))
        return nullptr;
    try {
        ImageIO io;
        io.Load(path);
        untriedPhotos.remove(id);
        layout = GetPixelLayout(io.pixels);
        return io.pixels;
    } catch (const ImageIOException& e) {
        DropUnreadableImage(id, path, UnreadablePhotoText(path, e));
    } catch (...) {
        RemoveImages({id});
        ReportLoadFailure(id, tr("Unable to load '%1'").arg(path), true);
    }
    return nullptr;
}

boost::shared_ptr<BVImageBuffer> StandaloneHostAdapter::CurrentPhotoPixels(int id)
{
    return id == currentImageId && currentImageIO ? currentImageIO->pixels : nullptr;
}

void StandaloneHostAdapter::DropUnreadableImage(int id, const QString&, const QString& text)
{
    if (!images.contains(id))
        return;
    RemoveImages({id});
    ReportLoadFailure(id, text, true);
}
