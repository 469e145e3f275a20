// Saving a photo: the source proved readable, the pixels encoded as JPEG or TIFF with the
// metadata a copy carries, the file put in place whole or not at all.
#include "imaging/io/ImageIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/jpeg/JpegEncoder.h"
#include "formats/metadata/ExifForNewPixels.h"
#include "formats/metadata/PhotoshopResources.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/tiff/TiffEncoder.h"
#include "formats/tiff/TiffMetadata.h"
#include "formats/tiff/XmpForTiffTags.h"
#include "formats/xmp/XmpFile.h"
#include "formats/xmp/XmpToolkit.h"
#include "imaging/color/ColorModel.h"
#include "imaging/color/ConvertTo8Bit.h"
#include "imaging/io/ImageIOException.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/Image.h"
#include "platform/AtomicFileReplacement.h"
#include "platform/OpenFolder.h"
#include "threads/RowProgress.h"

namespace {

// The render's 16-bit samples (0..32768) in the file's range (0..65535); more than 31
// bits on the way.
inline std::uint16_t ToFileSample(std::uint32_t value)
{
    const std::uint32_t scaled = (value * 65535u + 16384u) / 32768u;
    return static_cast<std::uint16_t>(scaled > 65535u ? 65535u : scaled);
}

// detail holds "%1" where the error code goes.
ImageIOException WriteFailure(const QString& detail, int code)
{
    return ImageIOException::FromTargetWriteError(QString(detail).arg(code), code);
}

// Runs one encoder step; a codec failure becomes the write failure with the step's detail.
void EncoderStep(const QString& detail, const std::function<void()>& step)
{
    try {
        step();
    } catch (const ImageCodecError& error) {
        throw WriteFailure(detail, error.code());
    }
}

void SetEncoderResolution(ImageEncoder& encoder, double x, double y)
{
    try {
        encoder.SetResolution(x, y);
        return;
    } catch (const ImageCodecError&) {
        // Files without a usable resolution (0 dots per inch) get the customary floor.
    }
    try {
        encoder.SetResolution(std::max(x, 72.0), std::max(y, 72.0));
    } catch (const ImageCodecError& error) {
        throw ImageIOException(7, QStringLiteral("Cannot set resolution: %1 x %2. Error code: %3.")
                                      .arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6))
                                      .arg(error.code()));
    }
}

// Repacks row y of image into out: the first three channels of every pixel without filler,
// 16-bit samples rescaled to the file's range.
void PackEncoderRow(const BVImageBuffer& image, int y, unsigned char* out)
{
    const int width = image.bounds.Width();
    const unsigned char* in = image.PixelAddress(image.bounds.left, y);
    for (int x = 0; x < width; ++x, in += image.bytesPerPixel) {
        if (image.bytesPerChannel == 1) {
            std::memcpy(out, in, 3);
            out += 3;
            continue;
        }
        for (int c = 0; c < 3; ++c, out += 2) {
            std::uint16_t value;
            std::memcpy(&value, in + 2 * c, 2);
            value = ToFileSample(value);
            std::memcpy(out, &value, 2);
        }
    }
}

// The rows the encoder takes, one at a time from the top, each once rows (when given)
// tells it is complete: a photo is written while it renders, and never held twice (a
// packed or 8-bit copy of a photo's size) to be written.
class EncoderRowSource
{
public:
    // toEightBit: 16-bit pixels brought down to 8 bits a sample (a JPEG holds no more).
    EncoderRowSource(const BVImageBuffer& image, bool toEightBit, const RowProgress* rows) : image(image), rows(rows)
    {
        if ((image.bytesPerChannel != 1 && image.bytesPerChannel != 2) || image.channels < 3)
            throw ImageIOException(QStringLiteral("Unsupported Bit Depth."));
        if (toEightBit && image.bytesPerChannel == 2)
            eightBitRow = std::make_unique<BVImageBuffer>(image.bounds.left, image.bounds.top, image.bounds.right,
                                                          image.bounds.top + 1, 1, image.channels);
        sampleBytes = eightBitRow ? 1 : image.bytesPerChannel;
        // 8-bit pixels of three samples are what the encoder takes already.
        if (!(sampleBytes == 1 && image.bytesPerPixel == 3))
            packed.resize(static_cast<std::size_t>(image.bounds.Width()) * 3u * static_cast<std::size_t>(sampleBytes));
    }

    // The bytes of one sample in the rows given.
    int SampleBytes() const { return sampleBytes; }

    const unsigned char* Row(int y)
    {
        WaitFor(y + 1);
        const int at = image.bounds.top + y;
        const BVImageBuffer* from = &image;
        if (eightBitRow) {
            eightBitRow->bounds = IntRect(image.bounds.left, at, image.bounds.right, at + 1);
            const PixelLayout layout{RgbModel, 3, image.channels == 4, 1, 1, image.channels};
            Image<unsigned char> target(layout, *eightBitRow);
            ConvertRectTo8Bit(Image<unsigned short>(layout, image), target, eightBitRow->bounds);
            from = eightBitRow.get();
        }
        if (packed.empty())
            return from->PixelAddress(from->bounds.left, at);
        PackEncoderRow(*from, at, packed.data());
        return packed.data();
    }

private:
    void WaitFor(int count)
    {
        if (!rows || count <= ready)
            return;
        switch (rows->WaitFor(count)) {
        case RowProgress::Outcome::Ready:
            ready = rows->CompleteRows();
            return;
        case RowProgress::Outcome::Cancelled:
            throw ImageIOException(QStringLiteral("The photo's rendering was cancelled before it was complete."));
        default:
            throw ImageIOException(QStringLiteral("The photo's rendering failed before it was complete."));
        }
    }

    const BVImageBuffer& image;
    const RowProgress* rows;
    int ready = 0;
    int sampleBytes = 1;
    std::unique_ptr<BVImageBuffer> eightBitRow;
    std::vector<unsigned char> packed;
};

// The source's compression where the encoder has it, else LZW (also for JPEG sources).
TiffEncoder::Compression TiffCompressionFor(int sourceTag)
{
    switch (sourceTag) {
    case 1:
        return TiffEncoder::Compression::None;
    case 8:
        return TiffEncoder::Compression::Deflate;
    default:
        return TiffEncoder::Compression::Lzw;
    }
}

// How the private copies of source photos are named in the temporary folder.
const char* const PrivateCopyPrefix = "brevane_tmp_image_";
// Older than any save takes: such a copy's process is gone.
constexpr time_t StaleCopySeconds = 3600;

// The system's reason for a failure, as a sentence's start.
QString SystemReason(const char* text)
{
    QString reason = QString::fromLocal8Bit(text);
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    return reason;
}

// Copies the size bytes of the file open at from into to, the holes of a sparse file left
// holes: a photo's file of gigabytes of holes, which costs its disk nothing, filled the
// temporary folder with zeros and took seconds a gigabyte. False, with the system's reason
// in writeError or readError, when a write or a read fails.
bool CopyKeepingHoles(int from, qint64 size, QFile& to, int& writeError, int& readError)
{
    std::vector<char> chunk(1 << 20);
    for (qint64 at = 0; at < size;) {
        // The next stretch of data and the hole after it; a file system that cannot tell
        // has no holes.
        qint64 data = ::lseek(from, at, SEEK_DATA);
        if (data < 0)
            data = errno == ENXIO ? size : at;
        qint64 hole = data < size ? ::lseek(from, data, SEEK_HOLE) : size;
        if (hole < 0 || hole > size)
            hole = size;
        for (at = data; at < hole;) {
            const auto wanted = std::size_t(std::min<qint64>(qint64(chunk.size()), hole - at));
            const ssize_t got = ::pread(from, chunk.data(), wanted, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                readError = got < 0 ? errno : EIO;
                return false;
            }
            if (!to.seek(at) || to.write(chunk.data(), got) != got) {
                writeError = errno;
                return false;
            }
            at += got;
        }
        at = std::max(at, hole);
    }
    // The hole the file may end with.
    if (to.size() != size && !to.resize(size)) {
        writeError = errno;
        return false;
    }
    return true;
}

// A private copy of a photo in the temporary folder, under a name of its own from the
// start, removed with this object. Qt's temporary files are made nameless and named only
// through /proc, which a container or a chroot may lack.
class PrivateCopy : public QFile
{
public:
    explicit PrivateCopy(const QString& suffix)
    {
        QByteArray name =
            QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + QLatin1String(PrivateCopyPrefix) + "XXXXXX.")
            + QFile::encodeName(suffix);
        const int descriptor = ::mkostemps(name.data(), int(QFile::encodeName(suffix).size()) + 1, O_CLOEXEC);
        path_ = QFile::decodeName(name);
        made_ = descriptor >= 0;
        error_ = made_ ? 0 : errno;
        if (made_ && !open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
            ::close(descriptor);
    }
    ~PrivateCopy() override
    {
        close();
        if (made_)
            ::unlink(QFile::encodeName(path_).constData());
    }
    const QString& Path() const { return path_; }
    // Why the copy could not be made; 0 when it was.
    int Error() const { return error_; }

private:
    QString path_;
    bool made_ = false;
    int error_ = 0;
};

std::unique_ptr<PrivateCopy> CopyToPrivateTemporary(const QString& sourcePath, const QString& suffix)
{
    auto copy = std::make_unique<PrivateCopy>(suffix);
    const auto failure = [&](const QString& reason) {
        return ImageIOException(7, QStringLiteral("Unable to copy original image %1 to tmp directory: %2. %3.")
                                       .arg(sourcePath, copy->Path(), reason));
    };
    QFile source;
    bool copied = copy->isOpen();
    try {
        // Never a read that waits: the source may have been replaced by a pipe meanwhile.
        copied = copied && source.open(OpenRegularFile(sourcePath), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    } catch (const ImageCodecError& error) {
        // The system's reason alone, as for any other failure to read the source.
        throw failure(SystemReason(error.kind() == ImageCodecError::Kind::CannotOpen ? std::strerror(error.code())
                                                                                     : error.what()));
    }
    // The system's reason for a failed write to the copy (a full temporary folder), and for
    // a failed read of the source.
    int copyError = 0;
    int readError = 0;
    copied = copied && CopyKeepingHoles(source.handle(), source.size(), *copy, copyError, readError);
    if (copied && !copy->flush()) {
        copyError = errno;
        copied = false;
    }
    if (!copied && readError == 0 && copyError != 0) {
        // The file system's doing, not another program's: said as such, with its reason.
        throw ImageIOException::FromWriteError(
            QStringLiteral("Unable to copy original image %1 to tmp directory: %2.").arg(sourcePath, copy->Path()),
            copyError);
    }
    if (!copied) {
        // Whichever side failed says why (the source is gone, the temporary folder is not writable).
        throw failure(readError != 0 ? SystemReason(std::strerror(readError))
                                     : SystemReason(std::strerror(copy->Error() != 0 ? copy->Error() : EIO)));
    }
    copy->close();
    return copy;
}

// Opens the file with the first options, else the second; null when neither works.
std::unique_ptr<XmpFile> OpenXmpFile(const QString& path, unsigned first, unsigned second)
{
    for (const unsigned options : {first, second}) {
        auto file = std::make_unique<XmpFile>();
        if (file->Open(path, options))
            return file;
    }
    return nullptr;
}

// The toolkit's working copy could not be made or read back in the temporary folder.
ImageIOException ScratchFailure(const QString& folder, int error)
{
    return ImageIOException(7, QStringLiteral("The photo's XMP metadata could not be written into the TIFF file: its "
                                              "working copy in the temporary folder %1 failed: %2.")
                                   .arg(folder, SystemReason(std::strerror(error != 0 ? error : EIO))));
}

// Readers take the size and the place of the subject from the XMP as well; the toolkit
// also copies them into a file's own tags where it has none. A thumbnail there shows the
// old pixels.
void DescribePixelsInXmp(XmpPacket& packet, int width, int height, bool pixelsChanged)
{
    const struct
    {
        const char* namespaceUri;
        const char* name;
        int value;
    } sizes[] = {{XmpPacket::ExifNamespace, "PixelXDimension", width},
                 {XmpPacket::ExifNamespace, "PixelYDimension", height},
                 {XmpPacket::TiffNamespace, "ImageWidth", width},
                 {XmpPacket::TiffNamespace, "ImageLength", height}};
    for (const auto& size : sizes)
        if (packet.Has(size.namespaceUri, size.name))
            packet.SetInt(size.namespaceUri, size.name, size.value);
    packet.Remove(XmpPacket::BasicNamespace, "Thumbnails");
    if (!pixelsChanged)
        return;
    for (const char* name : {"SubjectArea", "SubjectLocation", "FocalPlaneXResolution", "FocalPlaneYResolution"})
        packet.Remove(XmpPacket::ExifNamespace, name);
}

} // namespace

bool ImageIO::PixelsChanged(const BVImageBuffer& image) const
{
    return turnedFrom != 1 || image.bounds.Width() != storedWidth || image.bounds.Height() != storedHeight;
}

void ImageIO::RemoveStaleCopies()
{
    const int folder = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const QStringList names =
        QDir(QDir::tempPath()).entryList({QLatin1String(PrivateCopyPrefix) + '*'}, QDir::Files | QDir::Hidden);
    const time_t now = ::time(nullptr);
    for (const QString& name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        struct stat status = {};
        // Judged and removed through the folder's descriptor, never through a link: in a
        // shared temporary folder only the owner may replace a file of the owner's.
        if (::fstatat(folder, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_uid == ::getuid() && now - status.st_mtime > StaleCopySeconds)
            ::unlinkat(folder, encoded.constData(), 0);
    }
    ::close(folder);
}

void ImageIO::Save(const QString& sourcePath, const QString& targetPath, boost::shared_ptr<BVImageBuffer> pixelsToSave,
                   float quality, const RowProgress* rows)
{
    const QFileInfo target(targetPath);
    Save(sourcePath, OpenFolder(target.absolutePath()), target.fileName(), std::move(pixelsToSave), quality, rows);
}

void ImageIO::Save(const QString& sourcePath, const OpenFolder& folder, const QString& leaf,
                   boost::shared_ptr<BVImageBuffer> pixelsToSave, float quality, const RowProgress* rows)
{
    boost::shared_ptr<BVImageBuffer> image = pixelsToSave ? pixelsToSave : outputPixels;
    FormatOf(leaf);
    if (!image)
        throw ImageIOException(2, QString());
    std::unique_ptr<AtomicFileReplacement> output;
    try {
        // A link under the target's name is replaced, as the batch's choice of names takes it
        // to be (EntryIdentity): what it names may be a source photo or a stranger's pick.
        output = std::make_unique<AtomicFileReplacement>(folder, leaf);
    } catch (const std::system_error& error) {
        throw WriteFailure(QStringLiteral("Cannot initialize filestream. Error code: %1."), error.code().value());
    }
    // The photo's own packet stays as it was read: another save may write other pixels.
    XmpPacket packet = metadata;
    DescribePixelsInXmp(packet, image->bounds.Width(), image->bounds.Height(), PixelsChanged(*image));
    // A photo saved without its metadata is not saved: the temporary file goes. A JPEG's
    // is written with its pixels, never by reading the written file back.
    const bool jpeg = FormatOf(leaf) == ImageFileFormatJpeg;
    QList<QByteArray> xmpPayloads;
    if (jpeg) {
        StampForSaving(packet);
        xmpPayloads = PhotoXmp::JpegPayloads(std::move(packet));
        if (xmpPayloads.isEmpty())
            throw WriteFailure(QStringLiteral("Cannot write metadata. Error code: %1."), EINVAL);
    }
    const ExifPixelChange change{storedWidth, storedHeight, turnedFrom, image->bounds.Width(), image->bounds.Height(),
                                 KnownOrientationOrUpright(orientation)};
    const QByteArray exifWritten = ExifForNewPixels(exifBlock, change);
    Encode(image, sourcePath, leaf, output->Descriptor(), quality, exifWritten, xmpPayloads, rows);
    // Encoded, the pixels are of no more use: what is left (the metadata, the flush to disk)
    // needs none, and a batch renders its next photo meanwhile.
    image.reset();
    pixelsToSave.reset();
    // The toolkit turns exif: and tiff: properties into the TIFF's tags and fails the file
    // on some shapes: those are kept in the XMP, never handed to it. It takes the others out
    // of the XMP it writes, dropping those of a shape it has no tag for: they are kept
    // there, as a JPEG copy keeps them. Texts in two languages, one the default, it would
    // make one: they too are kept apart from it.
    XmpPacket kept;
    if (!jpeg) {
        kept = XmpForTiffTags::TakeUntaggable(packet);
        kept.Merge(XmpForTiffTags::KeptBesideTags(packet));
        kept.Merge(XmpForTiffTags::TakeTwoLanguageAlternatives(packet));
    }
    // The file is one just written here: the toolkit, not the disk, refused what it was given.
    if (!jpeg && !WriteMetadata(output->Descriptor(), packet))
        throw ImageIOException(
            QStringLiteral("The photo's XMP metadata could not be written into the TIFF file: the XMP toolkit "
                           "refused it."));
    // After the toolkit's own writing, which takes the file's tags from the packet and drops
    // those the packet lacks.
    if (!jpeg)
        EncoderStep(QStringLiteral("Cannot write metadata. Error code: %1."), [&] {
            TiffMetadata::Write(output->Descriptor(), exifWritten, iptc, photoshopResources, kept);
        });
    try {
        output->Commit();
    } catch (const std::system_error& error) {
        throw WriteFailure(QStringLiteral("Cannot commit encoder. Error code: %1."), error.code().value());
    }
}

void ImageIO::Encode(boost::shared_ptr<BVImageBuffer>& image, const QString& sourcePath, const QString& leaf,
                     int descriptor, float quality, const QByteArray& exifWritten, const QList<QByteArray>& xmpPayloads,
                     const RowProgress* rows)
{
    const ImageFileFormat format = FormatOf(leaf);
    {
        // Proof that the source is still a readable photo before anything is written.
        const std::unique_ptr<PrivateCopy> copy = CopyToPrivateTemporary(sourcePath, QFileInfo(leaf).suffix().toLower());
        OpenDecoder(copy->Path());
    }
    const int width = image->bounds.Width();
    const int height = image->bounds.Height();

    std::unique_ptr<ImageEncoder> encoder;
    if (format == ImageFileFormatJpeg) {
        auto jpeg = std::make_unique<JpegEncoder>();
        EncoderStep(QStringLiteral("Cannot write property bag for JPEG. Error code: %1."), [&] {
            jpeg->SetQuality(quality);
            jpeg->SetExifBlock(exifWritten);
            jpeg->SetXmpPayloads(xmpPayloads);
            jpeg->SetPhotoshopResources(PhotoshopResources::JpegPayloads(photoshopResources, iptc));
            jpeg->SetComments(comments);
        });
        encoder = std::move(jpeg);
    } else {
        auto tiff = std::make_unique<TiffEncoder>();
        tiff->SetCompression(TiffCompressionFor(tiffCompression));
        tiff->SetBigEndian(StartsAsExifBlock(exifWritten.constData(), std::size_t(exifWritten.size()))
                           && exifWritten.size() > int(ExifHeaderLength) && exifWritten[int(ExifHeaderLength)] == 'M');
        encoder = std::move(tiff);
    }
    EncoderStep(QStringLiteral("Cannot initialize filestream. Error code: %1."), [&] { encoder->Open(descriptor); });
    EncoderStep(QStringLiteral("Cannot set size:%1 x %2. Error code: ").arg(width).arg(height) + QLatin1String("%1."),
                [&] { encoder->SetSize(width, height); });
    SetEncoderResolution(*encoder, resolutionX, resolutionY);
    EncoderStep(QStringLiteral("Cannot pixel format. Error code: %1."),
                [&] { pixelFormat = encoder->SetPixelFormat(pixelFormat); });
    encoder->SetColourProfile(profileBytes);

    EncoderRowSource source(*image, pixelFormat.bitsPerSample == 8, rows);
    if (source.SampleBytes() * 8 != pixelFormat.bitsPerSample)
        throw WriteFailure(QStringLiteral("Cannot write pixels. Error code: %1."), EINVAL);
    EncoderStep(QStringLiteral("Cannot write pixels. Error code: %1."),
                [&] { encoder->WriteRows([&source](int y) { return source.Row(y); }); });
    EncoderStep(QStringLiteral("Cannot commit frame. Error code: %1."), [&] { encoder->CommitFrame(); });
    EncoderStep(QStringLiteral("Cannot commit encoder. Error code: %1."), [&] { encoder->Commit(); });
}

bool ImageIO::WriteMetadata(int descriptor, XmpPacket& packet)
{
    StampForSaving(packet);
    // The toolkit reaches files only by name. It is given a copy in a folder of this
    // process's own, which no other user may enter, and the result comes back through the
    // descriptor: in the output's folder a name may by now be another's file.
    const QTemporaryDir scratch(QDir::tempPath() + QLatin1Char('/') + QLatin1String(PrivateCopyPrefix)
                                + QLatin1String("XXXXXX"));
    const QString copyPath = scratch.filePath(QStringLiteral("photo.tif"));
    struct stat written = {};
    QFile copy(copyPath);
    int writeError = 0;
    int readError = 0;
    if (!scratch.isValid() || ::fstat(descriptor, &written) != 0 || !copy.open(QIODevice::ReadWrite | QIODevice::NewOnly)
        || !CopyKeepingHoles(descriptor, written.st_size, copy, writeError, readError) || !copy.flush())
        throw ScratchFailure(scratch.path(), writeError != 0 ? writeError : readError);
    copy.close();
    {
        XmpLock lock(XmpToolkit::Mutex());
        if (!XmpToolkit::Initialize())
            return false;
        const std::unique_ptr<XmpFile> file =
            OpenXmpFile(copyPath, XmpFile::ForUpdate | XmpFile::UseSmartHandler,
                        XmpFile::ForUpdate | XmpFile::UsePacketScanning);
        if (!file)
            return false;
        if (file->CanPutXmp(packet))
            file->PutXmp(packet);
        if (!file->Close())
            return false;
    }
    QFile updated(copyPath);
    QFile output;
    if (!updated.open(QIODevice::ReadOnly)
        || !output.open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        throw ScratchFailure(scratch.path(), errno);
    if (!CopyKeepingHoles(updated.handle(), updated.size(), output, writeError, readError))
        throw readError != 0 ? ScratchFailure(scratch.path(), readError)
                             : WriteFailure(QStringLiteral("Cannot write metadata. Error code: %1."), writeError);
    return true;
}
