#pragma once

#include <QList>
#include <QMap>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <optional>

#include "host/BackgroundPhotoLoad.h"
#include "host/BackgroundSaveWeighing.h"
#include "host/DisplayColorManagement.h"
#include "host/ShownPhotoLoan.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntPoint.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "imaging/model/SingleChannelImage.h"
#include "imaging/resample/ImagePyramid.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"

class ImageIO;

// The stand-alone program's host: it keeps the photos of one run as records (file,
// parameters, seed), holds one decoded photo (the current one) with its preview pyramid,
// lends its pixels to renders and takes their results back, corrects preview pixels for
// the display, and answers the remaining host services with the stand-alone answers.
//
// Everything runs on the GUI thread but the reading of a photo ahead of its becoming current
// (ReadImageAhead), which runs on a thread of the pool. The signals reach their receivers synchronously:
// receivers of FilesAdded may read and write records and make a photo current before
// AddFiles returns. Message boxes go through HostDialogService.
class StandaloneHostAdapter : public QObject, public IHostAdapter
{
    Q_OBJECT
    Q_INTERFACES(IHostAdapter)

public:
    explicit StandaloneHostAdapter(DisplayColorManagement::ProfileSource displayProfile = {});
    ~StandaloneHostAdapter() override;

    // The main window: the parent of filter dialogs, and where progress shows and the
    // cancel request comes from. Neither is owned; set once the window exists.
    void SetMainWindow(QWidget* window, ProgressAbortDelegate* progress);

    // Lines of failed non-interactive loads; the batch empties it when it starts.
    QString errorLog;

    // ProgressAbortDelegate
    bool IsAborted() override;
    void SetProgress(double fraction) override;

    // Folders, geometry and format of the current photo.
    QString GetApplicationFolder() override;
    QString GetHostFolder() override;
    int GetBytesPerChannel() override;
    IntRect GetImageRect() override;
    QString GetCurrentFileName() override;
    // Why some of the current photo's metadata was left out, when it was.
    QString GetCurrentImageNote() override;
    // That the current photo cannot be saved at its own size with its setting under the
    // memory limits as they were when it opened, or when its setting was last weighed
    // again, and why; empty where it can.
    QString GetCurrentImageSaveNote() override { return currentSaveNote; }
    // Weighs the save of the current photo again for the current parameters, on a thread of
    // its own, where they are not those weighed last for it.
    void WeighCurrentImageSave(std::function<void()> noteChanged) override;
    // The longer side the preview renders at most, which the open and that note are weighed
    // for: the screen's, where one tells its size.
    static int PreviewEdge();
    IntRect GetFilterRect() override;
    IntRect GetInputBoundsRect() override;
    PixelLayout GetPixelLayout(boost::shared_ptr<BVImageBuffer> image) override;

    // Selection: none; masks read as wholly selected.
    bool HasSelection() override;
    BVResult GetSelectionMask(const IntRect& area, BVImageBuffer& mask) override;
    BVResult GetSelectionMaskTile(SingleChannelImage<unsigned char>* mask, const IntPoint& size) override;

    // Pixels in and out.
    BVResult ReadSourcePixels(BVImageBuffer& destination) override;
    BVResult GetScaledImage(Image<unsigned char>& destination, const IntPoint& size, int mode) override;
    BVResult ReadScaledPixels(BVImageBuffer& destination, const IntPoint& size, int reserved = 0) override;
    BVResult WriteOutputPixels(const BVImageBuffer& pixels) override;
    void ApplyDisplayColorManagement(Image<unsigned char>& image, unsigned char* argbOut) override;

    // Window and colours.
    WId GetMainWindowId() override;
    QWidget* GetMainWindow() override;
    void ConvertColor(int fromModel, const short* fromValues, int toModel, short* toValues) override;
    BVResult PickColor(int* model, short* values) override;
    void GetForegroundColor(int* model, short* values) override;
    void GetBackgroundColor(int* model, short* values) override;

    // Fixed answers of the stand-alone host.
    bool SupportsNewLayerOutput() override;
    bool IsFlag25(int value) override;
    void Hook26(int value) override;
    bool IsFlag27() override;
    bool IsFlag28() override;
    bool IsFlag30() override;
    bool IsFlag35() override;
    bool IsStandalone() override;
    bool IsFlag41() override;

    // The image list and the current photo.
    bool HasMultipleImages() override;
    int GetImageCount() override;
    int GetCurrentImageIndex() override;
    bool LoadNextImage(bool interactive) override;
    bool SetCurrentImage(int id, bool interactive) override;
    void SetImageParameters(int id, const ParameterMap& parameters) override;
    ParameterMap GetImageParameters(int id) override;
    int GetImageRandomSeed(int id) override;
    void SetImageRecord(int id, const ImageRecord& record) override;
    ImageRecord GetImageRecord(int id) override;
    boost::shared_ptr<BVImageBuffer> LoadFullImage(const QString& path, PixelLayout& layout, int id) override;
    boost::shared_ptr<BVImageBuffer> CurrentPhotoPixels(int id) override;
    void DropUnreadableImage(int id, const QString& path, const QString& text) override;
    void ReadImageAhead(int id, std::function<void()> ready) override;
    // The pictures of the photo shown are lent while a save runs (ShownPhotoLoan), its size
    // and depth still told; the preview answers from the pyramid's reduced levels meanwhile.
    // Those that gave way are read again in the background once the save has ended. A photo
    // read ahead that nobody took goes as the save begins.
    void SaveBegins() override;
    void SaveEnded() override;
    void CancelImageLoad() override;
    // How photos are read ahead (tests: a reader that blocks until released).
    void SetPhotoReader(BackgroundPhotoLoad::Reader reader) { photoLoad.SetReader(std::move(reader)); }
    QList<int> GetImageIds() override;
    void RemoveImages(const QList<int>& ids) override;
    void AddFiles(const QStringList& paths) override;

    // What a search for photos left out (MainWindow), told in the one message of the
    // intake together with the photos of it that then fail to load.
    void TellWithLoadFailures(const QString& searchReport);

    QObject* GetQObject() override;
    QString GetModuleHandle() override;
    bool ConnectPyramidCompleted(QObject* receiver) override;

    // The current photo's file object (its embedded profile, its output buffer), or null.
    boost::shared_ptr<ImageIO> CurrentImageIO() const { return currentImageIO; }
    // The preview pyramid of the current photo.
    ImagePyramid& Pyramid() { return pyramid; }
    // The dialog registered by ConnectPyramidCompleted while it lives, or null: photos are
    // handed over only once a dialog listens for them.
    QObject* PyramidReceiver() const { return pyramidReceiver.data(); }

signals:
    // The photos one AddFiles call added (none when every path was listed already).
    void FilesAdded(QList<int> ids);
    // The photos already listed that an AddFiles call named again, by any path, once each
    // in the order named, when the call added none: they are the ones to show. Emitted
    // after FilesAdded.
    void FilesListedAlready(QList<int> ids);
    void FilesRemoved(QList<int> ids);

public slots:
    void BuildImagePyramid() override;
    void DestroyImagePyramid() override;

private:
    // Tells text, the line about photo id that could not be loaded: in the batch's log, or
    // with the other failures of its intake when interactive.
    void ReportLoadFailure(int id, const QString& text, bool interactive);
    // Starts the wait for more failures of the same intake before the message.
    void ScheduleLoadFailures();
    // One message for the load failures gathered since the last one.
    void ShowLoadFailures();
    // The 8-bit image the pyramid is built from: a view of 8-bit pixels, a copy of 16-bit ones.
    boost::shared_ptr<Image<unsigned char>> MakePyramidSource(const boost::shared_ptr<BVImageBuffer>& pixels);
    // The current photo as an 8-bit image while the pyramid has no levels, or null.
    boost::shared_ptr<Image<unsigned char>> ScaledImageSource() const;
    // The current filter's parameters: the answer for a photo that is not in the list.
    static ParameterMap CurrentParameters();
    // The window's work on photo id with its setting (its own, or the current one where it
    // has none yet): shown in the preview, and saved at its own size. Null needs where no
    // filter runs.
    BackgroundPhotoLoad::Work ShownWork(int id);
    // The window's work on a photo with setting; null needs where no filter runs.
    static BackgroundPhotoLoad::Work WorkWith(const ParameterMap& setting);
    // The note that the photo shown, upright width x height pixels, cannot be saved at its
    // own size as weighed, lent being what the window's pictures of it hold; empty where it
    // can. On any thread.
    static QString SaveNote(const QString& fileName, int width, int height, const BackgroundPhotoLoad::SaveWeight& save,
                            const MemoryNeed& lent);

    ImagePyramid pyramid;
    QWidget* mainWindow = nullptr;
    ProgressAbortDelegate* mainWindowProgress = nullptr;
    boost::shared_ptr<BVImageBuffer> currentImage;
    // The current photo's bounds, depth and channels: told while its pictures are lent.
    IntRect shownBounds;
    int shownBytesPerChannel = 0;
    int shownChannels = 3;
    // The current photo's pictures while a save runs.
    ShownPhotoLoan shownLoan;
    bool shownLent = false;
    boost::shared_ptr<Image<unsigned char>> pyramidSource;
    boost::shared_ptr<ImageIO> currentImageIO;
    // The path the current photo was loaded from; the file object keeps only its name.
    QString currentFilePath;
    // GetCurrentImageSaveNote's, weighed as the photo opened.
    QString currentSaveNote;
    QMap<int, ImageRecord> images;
    int currentImageId = -1;
    int nextImageId = 0;
    // The dialog goes at the end of its run, before the batch and before the program ends,
    // while searches and later starts may still bring photos.
    QPointer<QObject> pyramidReceiver;
    DisplayColorManagement displayColorManagement;
    // Load failures the user is to be told about. Photos of one intake that cannot be read
    // fail moments apart (the one shown, then the strip's pictures): they are told in one
    // message once no other failure followed for a moment, not in one box each. Kept by
    // photo, since the strip's reads end in any order: the message lists them in the order
    // the photos were given (their ids).
    QMap<int, QStringList> loadFailures;
    QString searchReports;
    QTimer loadFailureReport;
    // The photos added that have been neither read nor dropped yet: the message waits for
    // them (up to a limit), so that one intake's failures are told together.
    QSet<int> untriedPhotos;
    QElapsedTimer loadFailuresWaiting;
    bool showingLoadFailures = false;
    // The photo being read ahead of its SetCurrentImage.
    BackgroundPhotoLoad photoLoad;
    // The setting the current photo's save was last asked to be weighed for; nothing until
    // one was since it opened.
    std::optional<ParameterMap> weighedSetting;
    // Weighs the current photo's save again as its setting changes. Last, so that it goes
    // first: the weighing running is waited for before anything it reads goes.
    BackgroundSaveWeighing saveWeighing;
};
