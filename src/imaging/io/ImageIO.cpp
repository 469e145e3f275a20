// Reading a photo: its decoder chosen, its memory asked for, its pixels decoded and turned
// upright. Saving it is in ImageIOSave.cpp, the metadata it carries in ImageIOMetadata.cpp.
#include "imaging/io/ImageIO.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/photo/OpenImageDecoder.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/photo/PictureFileKind.h"
#include "imaging/io/ImageIOException.h"
#include "memory/PhotoMemoryBudget.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/resample/TurnUpright.h"
#include "threads/RowProgress.h"

namespace {

// Another process may hold the file for a moment (a copy or a sync still writing it).
constexpr qint64 OpenRetryMilliseconds = 2000;
constexpr unsigned long OpenRetryPauseMilliseconds = 50;

// The render keeps 16-bit samples in 0..32768; files hold 0..65535. Both conversions need
// more than 31 bits on the way (65535 × 32768 is 2^31 − 32768).
inline std::uint16_t FromFileSample(std::uint32_t value)
{
    return static_cast<std::uint16_t>((value * 32768u + 32768u) / 65535u);
}

// Copies decoded rows into an RGB buffer: 8-bit rows as they are, 16-bit rows rescaled.
void StoreRow(BVImageBuffer& target, int y, const unsigned char* row)
{
    const int width = target.bounds.Width();
    if (target.bytesPerChannel == 1) {
        std::memcpy(target.PixelAddress(0, y), row, static_cast<size_t>(width) * 3);
        return;
    }
    auto* out = reinterpret_cast<std::uint16_t*>(target.PixelAddress(0, y));
    for (int i = 0; i < width * 3; ++i) {
        std::uint16_t value;
        std::memcpy(&value, row + 2 * i, 2);
        out[i] = FromFileSample(value);
    }
}

// Decoded rows are turned this many at a time: a few megabytes however large the photo.
constexpr int TurnedStripRows = 64;

bool TurnsWhileRead(int orientation)
{
    return orientation == 3 || orientation == 6 || orientation == 8;
}

// The decoder's picture into target, turned upright for orientation 3, 6 or 8 strip by
// strip as its rows arrive: a large photo is never held both as stored and turned. Any
// other orientation keeps the rows as stored, and they are told complete to rows as they
// arrive; a turned picture's are complete only at its end.
void ReadUpright(ImageDecoder& decoder, int width, int height, int orientation, BVImageBuffer& target,
                 RowProgress& rows)
{
    if (!TurnsWhileRead(orientation)) {
        decoder.SetRowProgress(&rows);
        decoder.ReadRows([&target](int y, const unsigned char* row) { StoreRow(target, y, row); });
        decoder.SetRowProgress(nullptr);
        return;
    }
    BVImageBuffer strip(0, 0, width, std::min(TurnedStripRows, height), target.bytesPerChannel, 3);
    int stripTop = 0;
    decoder.ReadRows([&](int y, const unsigned char* row) {
        StoreRow(strip, y - stripTop, row);
        const int filled = y + 1 - stripTop;
        if (filled == strip.bounds.Height() || y + 1 == height) {
            TurnRowsUpright(strip, filled, stripTop, height, orientation, target);
            stripTop = y + 1;
        }
    });
}

// Ends rows with the decoding's failure, said as a failed read says it, and throws that
// failure on; called while the failure is being handled.
[[noreturn]] void EndRowsAndRethrow(RowProgress& rows)
{
    try {
        throw;
    } catch (const ImageCodecError& error) {
        const ImageIOException failure = ImageIOException::FromReadError(error);
        if (error.kind() == ImageCodecError::Kind::Cancelled)
            rows.Cancel();
        else
            rows.Fail(failure.Message());
        throw failure;
    } catch (const std::bad_alloc&) {
        rows.Fail(QStringLiteral("Ran out of memory."));
        throw;
    } catch (...) {
        rows.Fail(QStringLiteral("The photo could not be decoded."));
        throw;
    }
}

// Decoded pixels with the ledger's reservation for them, which shrinks to the picture's
// own bytes once the decoder (and what it held besides) is gone.
struct HeldPixels
{
    boost::shared_ptr<BVImageBuffer> picture;
    PhotoMemoryLedger::Reservation reservation;
};

// The largest factor among 8, 4 and 2 that keeps the longer side (rounded up, as decoders
// round it) at least longerSide; 1 for none (or when longerSide is 0: the whole picture).
int ReductionFor(int width, int height, int longerSide)
{
    if (longerSide <= 0)
        return 1;
    for (const int factor : {8, 4, 2})
        if ((std::max(width, height) + factor - 1) / factor >= longerSide)
            return factor;
    return 1;
}

} // namespace

ImageIO::ImageIO() = default;

ImageFileFormat ImageIO::FormatOf(const QString& path)
{
    switch (PictureFileKind::OfName(path)) {
    case PictureFileKind::Kind::Jpeg:
        return ImageFileFormatJpeg;
    case PictureFileKind::Kind::Tiff:
        return ImageFileFormatTiff;
    case PictureFileKind::Kind::Png:
    case PictureFileKind::Kind::Unknown:
        break;
    }
    throw ImageIOException(QStringLiteral("Unsupported image format."));
}

void ImageIO::Load(const QString& path)
{
    LoadFile(path, 0);
}

void ImageIO::LoadReduced(const QString& path, int longerSide)
{
    LoadFile(path, std::max(longerSide, 1));
}

void ImageIO::LoadFile(const QString& path, int reducedLongerSide, const std::function<void()>& opened)
{
    FormatOf(path);
    fileName = QFileInfo(path).fileName();
    metadata = XmpPacket();
    metadataRefused.clear();
    pictureNote.clear();
    profileBytes.clear();
    exifBlock.clear();
    iptc = IptcIim();
    photoshopResources.clear();
    comments.clear();
    // The pixels of the photo before go first: they no longer count against this one.
    pixels.reset();
    decodedRows.reset();
    workShare.reset();
    Decode(path, reducedLongerSide, opened);
}

int ImageIO::UprightWidth() const
{
    return turnedFrom == 6 || turnedFrom == 8 ? storedHeight : storedWidth;
}

int ImageIO::UprightHeight() const
{
    return turnedFrom == 6 || turnedFrom == 8 ? storedWidth : storedHeight;
}

boost::shared_ptr<ImageIO> ImageIO::Read(const QString& path, const std::atomic<bool>& cancel,
                                         PhotoMemoryLedger::Hold hold)
{
    return Read(path, cancel, hold, {});
}

boost::shared_ptr<ImageIO> ImageIO::Read(const QString& path, const std::atomic<bool>& cancel,
                                         PhotoMemoryLedger::Hold hold, const Opened& opened)
{
    return Read(path, cancel, hold, opened, {});
}

boost::shared_ptr<ImageIO> ImageIO::Read(const QString& path, const std::atomic<bool>& cancel,
                                         PhotoMemoryLedger::Hold hold, const Opened& opened,
                                         const PhotoWorkNeed::Of& need)
{
    auto photo = boost::make_shared<ImageIO>();
    photo->SetCancelFlag(&cancel);
    photo->SetMemoryHold(hold);
    photo->SetWorkNeed(need);
    std::function<void()> tell;
    if (opened)
        tell = [&photo, &opened] { opened(photo); };
    photo->LoadFile(path, 0, tell);
    photo->SetCancelFlag(nullptr);
    return photo;
}

std::unique_ptr<ImageDecoder> ImageIO::OpenDecoder(const QString& path, const std::atomic<bool>* cancel)
{
    QElapsedTimer sinceFirstFailure;
    for (;;) {
        try {
            std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(path, cancel);
            if (decoder->FrameCount() <= 0)
                throw ImageIOException(3, QStringLiteral("The file holds no image."));
            return decoder;
        } catch (const ImageCodecError& error) {
            if (!error.IsTransient())
                throw ImageIOException::FromReadError(error);
            if (!sinceFirstFailure.isValid())
                sinceFirstFailure.start();
            if (sinceFirstFailure.elapsed() >= OpenRetryMilliseconds)
                throw ImageIOException::FromReadError(error);
            QThread::msleep(OpenRetryPauseMilliseconds);
        }
    }
}

PhotoMemoryBudget::Work ImageIO::Work(bool reduced) const
{
    // A reduced read makes a picture shown small; the photo the window shows is opened and
    // previewed there; any other is read to be rendered and saved.
    if (reduced)
        return PhotoMemoryBudget::Work::Thumbnail;
    return memoryHold == PhotoMemoryLedger::Hold::Shown ? PhotoMemoryBudget::Work::Window
                                                        : PhotoMemoryBudget::Work::Batch;
}

MemoryNeed ImageIO::Need(const ImageDecoder& decoder, int width, int height, int sampleBytes, bool reduced) const
{
    // A reduced read's work is on the picture it delivers, any other's on the photo's own.
    if (reduced)
        return PhotoWorkNeed::Thumbnail({width, height, sampleBytes, decoder.WholePictureBytes()});
    const PhotoWorkNeed::Photo photo{decoder.Width(), decoder.Height(), sampleBytes, decoder.WholePictureBytes()};
    // The work told is judged, the window's as the batch's; a read whose work nobody told
    // by the work its hold suggests.
    if (workNeed)
        return workNeed(photo);
    return Work(false) == PhotoMemoryBudget::Work::Window ? PhotoWorkNeed::Window(photo)
                                                          : PhotoWorkNeed::UntoldWork(photo);
}

PhotoMemoryLedger::Reservation ImageIO::ReserveMemory(const ImageDecoder& decoder, int width, int height,
                                                      int sampleBytes, const MemoryNeed& need, bool reduced) const
{
    // What the work reads once it runs is granted with the rest, in the one judgement.
    PhotoMemoryLedger::Answer answer = PhotoMemoryLedger::Process().Reserve(
        PhotoWorkNeed::PictureBytes(width, height, sampleBytes) + decoder.WholePictureBytes() + need.readLater, need,
        memoryHold, cancelFlag);
    switch (answer.outcome) {
    case PhotoMemoryLedger::Answer::Outcome::Granted:
        return std::move(answer.reservation);
    case PhotoMemoryLedger::Answer::Outcome::Cancelled:
        throw ImageIOException::FromReadError(
            ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled"));
    case PhotoMemoryLedger::Answer::Outcome::Refused:
        break;
    }
    throw ImageIOException::MemoryRefusal(PhotoMemoryBudget::RefusalSentence(
        decoder.Width(), decoder.Height(), PhotoMemoryBudget::NeedAgainst(need, answer.limit), answer.spare,
        answer.limit, Work(reduced)));
}

void ImageIO::Decode(const QString& path, int reducedLongerSide, const std::function<void()>& opened)
{
    std::unique_ptr<ImageDecoder> decoder = OpenDecoder(path, cancelFlag);
    fileVersion = FileVersion::OfDescriptor(decoder->Descriptor());
    PhotoXmp read = PhotoXmp::Of(*decoder);
    if (read.nativeOrientation == 0)
        read.nativeOrientation = decoder->OrientationTag();
    resolutionX = decoder->ResolutionX();
    resolutionY = decoder->ResolutionY();
    pixelFormat = decoder->Format();
    if (pixelFormat.channelCount != 3 || pixelFormat.model != PixelFormat::Model::Rgb)
        throw ImageIOException(4, QString());
    if (pixelFormat.bitsPerSample != 8 && pixelFormat.bitsPerSample != 16)
        throw ImageIOException(5, QString());
    const int sampleBytes = pixelFormat.bitsPerSample / 8;
    tiffCompression = decoder->CompressionTag();
    // A copy is saved in the container the photo's name names, whatever its bytes hold.
    const bool savedAsJpeg = FormatOf(path) == ImageFileFormatJpeg;
    TakeColourProfile(*decoder, savedAsJpeg, read.refused);
    TakeOtherMetadata(*decoder, read.segmentsNotCarried, savedAsJpeg, read.refused);
    storedWidth = decoder->Width();
    storedHeight = decoder->Height();
    TakeMetadata(read, metadata, orientation);
    metadataRefused = read.refused;
    pictureNote = decoder->PictureNotes().join(QStringLiteral("; "));

    if (storedWidth > (INT_MAX - 3) / (3 * sampleBytes))
        throw std::bad_alloc();
    const int wanted = ReductionFor(storedWidth, storedHeight, reducedLongerSide);
    const QSize delivered = wanted > 1 ? decoder->ReduceToEighths(8 / wanted) : QSize(storedWidth, storedHeight);
    const int width = delivered.width();
    const int height = delivered.height();
    reduction = width == storedWidth && height == storedHeight ? 1 : wanted;
    // Judged by what this read takes: a thumbnail's read in the strip by its reduced
    // picture, and the photo's open, preview and render only when it is opened.
    const bool reduced = reducedLongerSide > 0;
    const MemoryNeed need = Need(*decoder, width, height, sampleBytes, reduced);
    judgedNeed = need;
    judgedPhoto = {decoder->Width(), decoder->Height(), sampleBytes, decoder->WholePictureBytes()};
    PhotoMemoryLedger::Reservation memory = ReserveMemory(*decoder, width, height, sampleBytes, need, reduced);
    workShare = need.readLater > 0
                    ? std::make_shared<WorkShare>(memory.Split(need.readLater, memoryHold))
                    : nullptr;
    const int stored = orientation;
    const bool turns = TurnsWhileRead(stored);
    const int uprightWidth = turns && stored != 3 ? height : width;
    const int uprightHeight = turns && stored != 3 ? width : height;
    const auto held = boost::make_shared<HeldPixels>(HeldPixels{
        boost::make_shared<BVImageBuffer>(0, 0, uprightWidth, uprightHeight, sampleBytes, 3), std::move(memory)});
    // Settled before the pixels are decoded: a photo told of early is read while they are.
    turnedFrom = turns ? stored : 1;
    orientation = turns ? 1 : stored;
    pixels = boost::shared_ptr<BVImageBuffer>(held, held->picture.get());
    const auto rows = std::make_shared<RowProgress>(uprightHeight);
    decodedRows = rows;
    if (opened)
        opened();
    // From here on the decoding keeps its own handles: the object's may be let go of by
    // whoever took the photo early.
    try {
        ReadUpright(*decoder, width, height, stored, *held->picture, *rows);
    } catch (...) {
        // A photo no one was told of lets go of its memory at once, as a failed read did
        // before it held any.
        if (!opened)
            pixels.reset();
        EndRowsAndRethrow(*rows);
    }
    rows->CompleteAll();
    // What the decoder held besides the picture goes with it.
    decoder.reset();
    held->reservation.ShrinkTo(PhotoWorkNeed::PictureBytes(width, height, sampleBytes));
}

void ImageIO::ApplyOrientation(boost::shared_ptr<BVImageBuffer>& buffer, int& orientation)
{
    if (!buffer)
        return;
    boost::shared_ptr<BVImageBuffer> turned = TurnUpright(*buffer, orientation);
    if (!turned)
        return;
    buffer = turned;
    orientation = 1;
}
