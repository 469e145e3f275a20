#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>
#include <boost/shared_ptr.hpp>
#include <functional>

#include "output/host/ProgressAbortDelegate.h"

// The engine reaches its host only through this interface; the types below are its own,
// and no widget type is needed to declare it.
class BVImageBuffer;
class BVResult;
class ParameterMap;
class QWidget;
struct ImageRecord;
struct IntPoint;
struct IntRect;
struct PixelLayout;
template <typename T> class Image;
template <typename T> class SingleChannelImage;

// The services a program that hosts a filter offers it: the image list with each photo's
// record, parameters and seed; the current photo's geometry and pixels (whole, resampled,
// and the rendered result going back); display colour management of preview pixels;
// colour conversion and picking; the host's window; progress and cancel.
//
// Colours cross the interface as a colour-model code (0 RGB, 1 HSB, 2 CMYK, 3 Lab,
// 4 Gray) and four signed 16-bit channel values.
//
// Every operation runs on the GUI thread; none throws. Operations that read the current
// photo are asked only while one is current.
class IHostAdapter : public ProgressAbortDelegate
{
public:
    ~IHostAdapter() override = default;

    // Folders: where the program lives, and where its host lives (the same here).
    virtual QString GetApplicationFolder() = 0;
    virtual QString GetHostFolder() = 0;

    // The current photo: sample width (1 or 2 bytes), rectangles, file name.
    virtual int GetBytesPerChannel() = 0;
    virtual IntRect GetImageRect() = 0;
    virtual QString GetCurrentFileName() = 0;
    // What the user should know of the current photo as it is shown (some of its metadata
    // left out, say), in one sentence; empty when nothing. Shown where it takes no focus.
    virtual QString GetCurrentImageNote() { return QString(); }
    // That the current photo can be viewed but not saved at its own size here, for want of
    // memory, in a sentence; empty where it can be saved.
    virtual QString GetCurrentImageSaveNote() { return QString(); }
    // The current photo's setting may have changed since GetCurrentImageSaveNote was
    // weighed: weighs it again for the current parameters without waiting for it, and runs
    // noteChanged once that note says something else. Nothing happens where nothing weighs it.
    virtual void WeighCurrentImageSave(std::function<void()> noteChanged) { (void)noteChanged; }
    virtual IntRect GetFilterRect() = 0;
    virtual IntRect GetInputBoundsRect() = 0;

    // The selection that limits the effect, when the host has one.
    virtual bool HasSelection() = 0;
    virtual BVResult GetSelectionMask(const IntRect& area, BVImageBuffer& mask) = 0;

    // Copies the current photo's pixels where they overlap the destination's bounds.
    virtual BVResult ReadSourcePixels(BVImageBuffer& destination) = 0;

    // Fills destination, a part of a virtual picture of size.x by size.y pixels that shows
    // the whole current photo. Mode 1 serves preview tiles, mode 2 thumbnails.
    virtual BVResult GetScaledImage(Image<unsigned char>& destination, const IntPoint& size, int mode) = 0;

    // The whole photo resampled to size, the part inside destination's bounds. The last
    // argument is reserved and ignored.
    virtual BVResult ReadScaledPixels(BVImageBuffer& destination, const IntPoint& size, int reserved = 0) = 0;

    virtual BVResult GetSelectionMaskTile(SingleChannelImage<unsigned char>* mask, const IntPoint& size) = 0;

    // Receives one finished tile of a full-size render, in the current photo's format.
    virtual BVResult WriteOutputPixels(const BVImageBuffer& pixels) = 0;

    // The layout of the given buffer, or of the current photo when none is given.
    virtual PixelLayout GetPixelLayout(boost::shared_ptr<BVImageBuffer> image) = 0;

    // The host's window: the parent of filter dialogs.
    virtual WId GetMainWindowId() = 0;
    virtual QWidget* GetMainWindow() = 0;

    // Colour models and the host's colours.
    virtual void ConvertColor(int fromModel, const short* fromValues, int toModel, short* toValues) = 0;
    virtual BVResult PickColor(int* model, short* values) = 0;
    virtual void GetForegroundColor(int* model, short* values) = 0;
    virtual void GetBackgroundColor(int* model, short* values) = 0;

    virtual bool SupportsNewLayerOutput() = 0;
    virtual bool IsFlag25(int value) = 0;
    virtual void Hook26(int value) = 0;
    // Copied into every render request; true asks renders to ignore the output intensity.
    virtual bool IsFlag27() = 0;
    virtual bool IsFlag28() = 0;

    // Corrects preview pixels for the display: in place when argbOut is null, else into
    // argbOut as 4 bytes a pixel (255, then the three colour bytes).
    virtual void ApplyDisplayColorManagement(Image<unsigned char>& image, unsigned char* argbOut) = 0;

    // False: dialogs restore their state from the last used setting.
    virtual bool IsFlag30() = 0;

    // The image list.
    virtual bool HasMultipleImages() = 0;
    virtual int GetImageCount() = 0;
    virtual int GetCurrentImageIndex() = 0;
    virtual bool LoadNextImage(bool interactive) = 0;
    virtual bool IsFlag35() = 0;
    virtual bool SetCurrentImage(int id, bool interactive) = 0;
    virtual void SetImageParameters(int id, const ParameterMap& parameters) = 0;
    virtual ParameterMap GetImageParameters(int id) = 0;
    virtual int GetImageRandomSeed(int id) = 0;
    virtual bool IsStandalone() = 0;
    virtual bool IsFlag41() = 0;
    virtual void SetImageRecord(int id, const ImageRecord& record) = 0;
    virtual ImageRecord GetImageRecord(int id) = 0;
    // Reads photo id ahead of an interactive SetCurrentImage, off the GUI thread, then calls
    // ready on the GUI thread, where SetCurrentImage(id, true) makes it current without
    // decoding it again. A later call or CancelImageLoad stops a read still running; its
    // ready never comes. A host that reads nothing ahead calls ready at once.
    virtual void ReadImageAhead(int /*id*/, std::function<void()> ready) { ready(); }
    virtual void CancelImageLoad() {}

    // Drops a listed photo that could not be read, telling the user text: the line that
    // names it and says why.
    virtual void DropUnreadableImage(int id, const QString& path, const QString& text) = 0;

    // Loads a listed photo at full size without making it current; null on failure.
    virtual boost::shared_ptr<BVImageBuffer> LoadFullImage(const QString& path, PixelLayout& layout, int id) = 0;
    // The pixels of photo id as loaded, when it is the current photo: shared, never to be
    // written, so that another picture of the photo is made without decoding it a second
    // time beside them. Null when id is not current or a host keeps no pixels.
    virtual boost::shared_ptr<BVImageBuffer> CurrentPhotoPixels(int /*id*/) { return nullptr; }
    // A save runs from SaveBegins to SaveEnded: meanwhile what the host keeps for the photo
    // it shows may give way where a photo of the save would otherwise not fit beside it, and
    // it comes back once the save has ended.
    virtual void SaveBegins() {}
    virtual void SaveEnded() {}

    virtual QList<int> GetImageIds() = 0;
    virtual void RemoveImages(const QList<int>& ids) = 0;
    virtual void AddFiles(const QStringList& paths) = 0;

    // The host as a Qt object, for its FilesAdded and FilesRemoved signals.
    virtual QObject* GetQObject() = 0;

    // The program's own module: its file's path on this platform.
    virtual QString GetModuleHandle() = 0;

    // The receiver's ForceReloadOfImages() is called whenever the preview pyramid is complete.
    virtual bool ConnectPyramidCompleted(QObject* receiver) = 0;
    virtual void BuildImagePyramid() = 0;
    virtual void DestroyImagePyramid() = 0;
};

// Lets a Qt object that implements the interface answer qobject_cast and qt_metacast for it.
Q_DECLARE_INTERFACE(IHostAdapter, "Ombrel.IHostAdapter")
