#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>

#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"
#include "memory/PhotoWorkNeed.h"
#include "memory/WorkShare.h"
#include "platform/FileVersion.h"
#include "formats/metadata/IptcIim.h"
#include "formats/codec/PixelFormat.h"
#include "formats/xmp/XmpPacket.h"

class BVImageBuffer;
class ImageDecoder;
class OpenFolder;
class PhotoXmp;
class RowProgress;

// The container of an image file, chosen from its name (PictureFileKind::OfName).
enum ImageFileFormat {
    ImageFileFormatTiff = 1,
    ImageFileFormatJpeg = 2,
};

// One photo file (reading it in ImageIO.cpp, saving in ImageIOSave.cpp, the metadata it
// carries in ImageIOMetadata.cpp): reads a JPEG or TIFF into three 8- or 16-bit channels turned upright,
// and keeps what writing the rendered photo back needs (resolution, pixel format, TIFF
// compression, colour profile, XMP packet and orientation). 16-bit samples are held as
// 0..32768, the range the render works in. One object serves one thread at a time; a
// photo may be read on any thread (the batch reads the next one while the current renders).
class ImageIO
{
public:
    ImageIO();
    ImageIO(const ImageIO&) = delete;
    ImageIO& operator=(const ImageIO&) = delete;

    // Reads the photo, replacing everything a previous photo left. The name must end as a
    // JPEG's or a TIFF's; the contents decide which of the two is read, as the system's
    // decoders do (a TIFF named as a JPEG is read as the TIFF it is). Only regular files
    // are read, never waiting on a pipe or device, and at most ImageDecoder::MostPixels.
    // Throws ImageIOException or std::bad_alloc; after a failure the object's contents are
    // not to be used.
    //
    // The pixels are counted in the program's memory ledger (PhotoMemoryLedger) for as
    // long as they live, as held for SetMemoryHold's term, and asked for before they are
    // decoded: where the ledger has no room for them a read with a cancel flag, off the GUI
    // thread, waits for holders that pass to let go, and any other is refused with the
    // memory budget's sentence.
    void Load(const QString& path);
    // Loads the photo as Load does, but with its picture reduced by the largest of 2, 4
    // and 8 that keeps the longer side at least longerSide pixels, where its format decodes
    // it so (a JPEG), for a picture shown small: a fraction of the work and the memory.
    // reduction tells the factor. Not for saving: the pixels are not the photo's.
    void LoadReduced(const QString& path, int longerSide);
    // A flag another thread sets to stop a Load soon (it then throws); null for none. The
    // flag must outlive the loads.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancelFlag = flag; }
    // How long the pixels of the next Load will be held; Passing unless said.
    void SetMemoryHold(PhotoMemoryLedger::Hold hold) { memoryHold = hold; }
    // Loads the photo at path into an object of its own, its pixels to be held for hold,
    // stopping soon once cancel is set (it then throws ImageIOException). Throws what Load
    // throws.
    static boost::shared_ptr<ImageIO> Read(const QString& path, const std::atomic<bool>& cancel,
                                           PhotoMemoryLedger::Hold hold = PhotoMemoryLedger::Hold::Passing);
    // Told of the photo as soon as it is open and its pixels are being decoded: everything
    // but the pixels is in place and stays as it is, and decodedRows says which rows are.
    using Opened = std::function<void(const boost::shared_ptr<ImageIO>& photo)>;
    // Reads as above, telling opened of the photo before its pixels are decoded, so that
    // its top can be used while the rest decodes. A failure after that ends decodedRows
    // as well, with the reason in the words ImageIOException gives.
    static boost::shared_ptr<ImageIO> Read(const QString& path, const std::atomic<bool>& cancel,
                                           PhotoMemoryLedger::Hold hold, const Opened& opened);
    // Reads as above for the work whose need is told (null: the read's own judgement).
    static boost::shared_ptr<ImageIO> Read(const QString& path, const std::atomic<bool>& cancel,
                                           PhotoMemoryLedger::Hold hold, const Opened& opened,
                                           const PhotoWorkNeed::Of& need);
    // What the work the next whole Load is for takes, told by whoever knows it (a render's
    // steps and output size): the photo is judged by it before its pixels are decoded. Null
    // (the default) judges a photo the window shows for the window's work as this layer
    // knows it, any other for a render and save whose steps nobody told (PhotoWorkNeed).
    void SetWorkNeed(PhotoWorkNeed::Of need) { workNeed = std::move(need); }

    // Writes pixels (or outputPixels when none are given) to targetPath in the container its
    // suffix names, with this photo's resolution, pixel format, compression, colour
    // profile and metadata (a JPEG takes 16-bit pixels brought to 8 bits): the photo's Exif
    // block, with what describes the pixels (sizes, orientation, thumbnail) brought up to
    // date, maker notes and all in a JPEG (a TIFF takes the tags TiffMetadata carries), its
    // IPTC-IIM metadata and a JPEG's comments. The target is replaced only once the new
    // file is complete with its metadata, so a failure leaves an existing target, the source
    // photo among them, as it was, and no partial file. Throws ImageIOException (with the
    // reason, such as a full disk) or std::bad_alloc.
    //
    // With rows, the pixels are written as they are made: each row once rows tells it is
    // complete. A making that fails or is cancelled fails the save (ImageIOException),
    // which then leaves no file, as any failed save.
    void Save(const QString& sourcePath, const QString& targetPath, boost::shared_ptr<BVImageBuffer> pixels,
              float quality, const RowProgress* rows = nullptr);
    // The same into the entry leaf of a folder opened and judged before: the file is made
    // and moved into place through the folder's descriptor, so it lands where the judge
    // looked, whatever its path names by then. A failure the file system causes carries its
    // reason (ImageIOException::TargetFileSystemError).
    void Save(const QString& sourcePath, const OpenFolder& folder, const QString& leaf,
              boost::shared_ptr<BVImageBuffer> pixels, float quality, const RowProgress* rows = nullptr);

    // Reads the file's XMP packet into metadata and its orientation (1 when it has none or
    // one Exif does not know) and stamps the creator tool into the packet. Only a regular
    // file is read, never for writing, and only XMP within XmpBounds is taken. False when
    // the file could not be opened or its orientation is not an integer.
    static bool ReadMetadata(const QString& path, XmpPacket& metadata, int& orientation);
    // What ReadMetadata keeps of what was read of a file's XMP: the packet (when the file
    // holds one; metadata stays as it was otherwise) with the creator tool stamped in, and
    // the orientation, the file's own tag (which every viewer follows) before the packet's.
    // False when the packet's orientation is no integer.
    static bool TakeMetadata(PhotoXmp& read, XmpPacket& metadata, int& orientation);

    // Removes the private copies of photos (see Save) that a process ended outright (a
    // KILL, a crash) left in the temporary folder: the user's own regular files of their
    // name, older than an hour, where a save's copy lives for seconds.
    static void RemoveStaleCopies();

    // Turns a buffer upright for orientation 3, 6 or 8 and sets the orientation to 1; any
    // other orientation leaves both alone.
    static void ApplyOrientation(boost::shared_ptr<BVImageBuffer>& buffer, int& orientation);

    void SetColorProfile(const QByteArray& profile) { profileBytes = profile; }
    int ProfileSize() const { return profileBytes.size(); }

    // The decoded photo: bounds (0, 0, width, height), 3 channels.
    boost::shared_ptr<BVImageBuffer> pixels;
    // Which of the pixels' rows are decoded: all of them once a Load has returned. A photo
    // that is turned upright as it is read has its rows complete only at the end (the top
    // of the turned picture comes from the last rows decoded). Shared with the decoding,
    // which may still be filling it.
    std::shared_ptr<RowProgress> decodedRows;
    // The image Save writes when it is given none.
    boost::shared_ptr<BVImageBuffer> outputPixels;
    // The last loaded file's name, without its folder, and the version of the file its
    // pixels were decoded from.
    QString fileName;
    FileVersion fileVersion;
    // Exif/TIFF orientation code; 1 once the pixels have been turned upright.
    int orientation = 1;
    XmpPacket metadata;
    // Why part or all of the photo's XMP was left out when it was loaded (a phrase such as
    // "its XMP metadata nests more than 128 levels deep"); empty when nothing was.
    QString metadataRefused;
    // What the user should know of the photo's picture, though it opened, as a phrase of
    // which the photo is the subject ("holds only part of its detail: its last scans are
    // missing"); empty when there is nothing to know.
    QString pictureNote;
    // The embedded colour profile, empty when there is none.
    QByteArray profileBytes;
    // TIFF compression tag of the first directory; 0 when the file has none (JPEG).
    int tiffCompression = 1;
    // Dots per inch.
    double resolutionX = 72.0;
    double resolutionY = 72.0;
    PixelFormat pixelFormat = PixelFormat::Rgb8();
    // The photo's Exif block as a JPEG holds it (a TIFF's gathered from its tags), the size of
    // the pixels as stored, and the orientation they were turned upright from (1 when
    // they were not turned): what a saved copy needs to describe its own pixels.
    QByteArray exifBlock;
    // The photo's IPTC-IIM metadata, its other Photoshop resources and a JPEG's comments,
    // carried into a saved copy as they are.
    IptcIim iptc;
    QByteArray photoshopResources;
    QList<QByteArray> comments;
    int storedWidth = 0;
    int storedHeight = 0;
    int turnedFrom = 1;
    // What the work the last load was for was judged to take (its need named), and the
    // photo as its decoder told it for that judgement: what other work on the photo (a
    // save of it) is weighed by.
    MemoryNeed judgedNeed;
    PhotoWorkNeed::Photo judgedPhoto;
    // What that judgement granted for the parts the work reads once it runs (the need's
    // readLater), held from the judgement on: for whoever runs the work to hand down to
    // those reads (WorkShare). Null where it granted nothing of the kind.
    std::shared_ptr<WorkShare> workShare;
    // How many times smaller than the photo's the pixels are on each side (rounded up): 1
    // but after LoadReduced.
    int reduction = 1;
    // The photo's own size turned upright, whatever size its pixels were read at.
    int UprightWidth() const;
    int UprightHeight() const;

private:
    static ImageFileFormat FormatOf(const QString& path);
    // Whether image differs in size or turn from the pixels the photo's file stores.
    bool PixelsChanged(const BVImageBuffer& image) const;
    static std::unique_ptr<ImageDecoder> OpenDecoder(const QString& path, const std::atomic<bool>* cancel = nullptr);
    // The work the photo is read for: a reduced read's (LoadReduced) makes a picture shown
    // small; a whole one's is the window's for the photo it shows, the batch's for any other.
    PhotoMemoryBudget::Work Work(bool reduced) const;
    // What the read delivering width x height takes (PhotoWorkNeed): the work's on the
    // photo for a whole read, as SetWorkNeed told it; for a reduced one, which only a
    // picture shown small is made from, the reduced picture, its 8-bit copy and what the
    // decoder holds besides.
    MemoryNeed Need(const ImageDecoder& decoder, int width, int height, int sampleBytes, bool reduced) const;
    // The ledger's memory for a picture of width x height and what the decoder holds
    // besides, where the machine has room for need, the whole read's work (the ledger
    // judges it), before any of the pixels are asked for; throws the budget's refusal
    // naming need, or the cancellation, where there is none.
    PhotoMemoryLedger::Reservation ReserveMemory(const ImageDecoder& decoder, int width, int height,
                                                 int sampleBytes, const MemoryNeed& need, bool reduced) const;
    // Forgets the previous photo and reads this one, reduced as LoadReduced says when
    // reducedLongerSide is above 0.
    void LoadFile(const QString& path, int reducedLongerSide, const std::function<void()>& opened = {});
    // Reads the file's metadata and its pixels, turned upright where a plain turn does it,
    // from one descriptor; opened, when given, is called once everything but the pixels'
    // samples is in place, and nothing of the object but those samples and decodedRows
    // changes after it.
    void Decode(const QString& path, int reducedLongerSide, const std::function<void()>& opened);
    // Keeps the decoder's colour profile where it is sound, and adds to refused why not, or
    // why a JPEG saved under the photo's name will lack it.
    void TakeColourProfile(const ImageDecoder& decoder, bool savedAsJpeg, QString& refused);
    // Keeps the decoder's Exif block where it is sound, its IPTC-IIM metadata and comments,
    // and adds to refused what of them, and of its other metadata, is left out.
    // xmpSegments: the kinds of JPEG segment the XMP reader leaves behind.
    void TakeOtherMetadata(const ImageDecoder& decoder, const QStringList& xmpSegments, bool savedAsJpeg,
                           QString& refused);
    // A JPEG gets the Exif block made for its pixels, the XMP payloads (PhotoXmp::JpegPayloads),
    // the IPTC-IIM metadata and the comments as it is written; a TIFF gets its metadata after.
    // The file is written through descriptor alone; leaf names its format. rows: as Save's.
    void Encode(boost::shared_ptr<BVImageBuffer>& image, const QString& sourcePath, const QString& leaf, int descriptor,
                float quality, const QByteArray& exifWritten, const QList<QByteArray>& xmpPayloads,
                const RowProgress* rows);
    // The creator tool and this object's orientation (1 for one Exif does not know).
    void StampForSaving(XmpPacket& packet) const;
    // The orientation as a file states it: Exif's 1 to 8, any other code upright (1).
    static int KnownOrientationOrUpright(int orientation);
    // Writes packet, stamped, into the TIFF file just written and open as descriptor,
    // through the toolkit's file handler (Save writes a JPEG's with its pixels). False when
    // the toolkit refused it; throws ImageIOException when its working copy failed.
    bool WriteMetadata(int descriptor, XmpPacket& packet);

    const std::atomic<bool>* cancelFlag = nullptr;
    PhotoMemoryLedger::Hold memoryHold = PhotoMemoryLedger::Hold::Passing;
    PhotoWorkNeed::Of workNeed;
};
