#include "platform/TiffMetadata.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/ImageCodecError.h"
#include "platform/JpegMarkerCodes.h"
#include "platform/TiffBlock.h"
#include "platform/TiffDirectoryWriter.h"

namespace {

enum Tag : std::uint16_t {
    ImageDescription = 0x010E,
    Make = 0x010F,
    Model = 0x0110,
    DateTime = 0x0132,
    Artist = 0x013B,
    Copyright = 0x8298,
    IptcTag = 0x83BB,
    // Photoshop's resources; an XMP toolkit writes into them the digest of the IPTC-IIM
    // metadata it wrote itself.
    PhotoshopTag = 0x8649,
};

// The tags of the first directory that describe the photo rather than lay out its picture.
bool DescribesThePhoto(std::uint16_t tag)
{
    return tag == ImageDescription || tag == Make || tag == Model || tag == DateTime || tag == Artist
           || tag == Copyright;
}

QString MakerNotesLeftOut()
{
    return QStringLiteral(
        "its maker notes, which point at places in their own file that a copy laid out anew cannot keep");
}

// The directories a copy carries, each field's values whole.
struct Carried
{
    std::vector<TiffField> first;
    std::vector<TiffField> exif;
    std::vector<TiffField> interoperability;
    std::vector<TiffField> gps;
    bool makerNotes = false;

    bool IsEmpty() const { return first.empty() && exif.empty() && interoperability.empty() && gps.empty(); }
};

// Gathers what a copy carries from the first directory's entries of a source: a structure
// in a file or an Exif block, read through Source's Tag, Take (a field's values whole,
// false when broken) and Directory (the entries of the directory an entry leads to).
template <typename Source>
Carried Gather(Source& source, const std::vector<typename Source::Entry>& first)
{
    Carried carried;
    bool exifRead = false;
    bool gpsRead = false;
    for (const typename Source::Entry& entry : first) {
        const std::uint16_t tag = source.Tag(entry);
        if (DescribesThePhoto(tag)) {
            source.Take(entry, carried.first);
        } else if (tag == TiffBlock::ExifDirectory && !exifRead) {
            exifRead = true;
            bool interoperabilityRead = false;
            for (const typename Source::Entry& field : source.Directory(entry)) {
                const std::uint16_t fieldTag = source.Tag(field);
                if (fieldTag == TiffBlock::MakerNoteTag) {
                    carried.makerNotes = true;
                } else if (fieldTag == TiffBlock::InteroperabilityDirectory && !interoperabilityRead) {
                    interoperabilityRead = true;
                    for (const typename Source::Entry& inner : source.Directory(field))
                        source.Take(inner, carried.interoperability);
                } else if (fieldTag != TiffBlock::InteroperabilityDirectory) {
                    source.Take(field, carried.exif);
                }
            }
        } else if (tag == TiffBlock::GpsDirectory && !gpsRead) {
            gpsRead = true;
            for (const typename Source::Entry& field : source.Directory(entry))
                source.Take(field, carried.gps);
        }
    }
    return carried;
}

// Lays out the Exif, interoperability and GPS directories that hold fields; answers the
// fields of the first directory with the places of theirs.
std::vector<TiffField> LayOut(const Carried& carried, TiffDirectoryWriter& writer)
{
    std::vector<TiffField> exif = carried.exif;
    if (!carried.interoperability.empty())
        exif.push_back(TiffField::Long(TiffBlock::InteroperabilityDirectory, writer.Add(carried.interoperability)));
    std::vector<TiffField> first = carried.first;
    if (!exif.empty())
        first.push_back(TiffField::Long(TiffBlock::ExifDirectory, writer.Add(exif)));
    if (!carried.gps.empty())
        first.push_back(TiffField::Long(TiffBlock::GpsDirectory, writer.Add(carried.gps)));
    return first;
}

// The directories of a TIFF file, read with pread: every value whole, up to what an Exif
// block holds in all.
class FileSource
{
public:
    using Entry = TiffDirectoryScan::Entry;

    FileSource(int descriptor, const TiffDirectoryScan::Layout& layout) : descriptor_(descriptor), layout_(layout) {}

    std::uint16_t Tag(const Entry& entry) const { return entry.tag; }

    bool Take(const Entry& entry, std::vector<TiffField>& fields)
    {
        // Types of BigTIFF's own have no place in an Exif block.
        const bool fits = TiffBlock::TypeBytes(entry.type) != 0 && entry.count <= 0xFFFFFFFFu
                          && entry.valueBytes == entry.count * TiffBlock::TypeBytes(entry.type);
        if (!fits) {
            ++broken;
            return false;
        }
        if (entry.valueBytes > budget_) {
            tooLarge = true;
            return false;
        }
        const std::vector<unsigned char> read =
            TiffDirectoryScan::ReadBytes(descriptor_, entry.valuesAt, std::size_t(entry.valueBytes));
        if (read.size() != entry.valueBytes) {
            ++broken;
            return false;
        }
        budget_ -= entry.valueBytes;
        const QByteArray values(reinterpret_cast<const char*>(read.data()), int(read.size()));
        fields.push_back({entry.tag, entry.type, std::uint32_t(entry.count),
                          TiffField::FromOrder(values, entry.type, layout_.bigEndian)});
        return true;
    }

    std::vector<Entry> Directory(const Entry& pointer)
    {
        std::uint64_t offset = 0;
        std::uint64_t next = 0;
        std::vector<Entry> entries;
        if (pointer.count == 1 && TiffDirectoryScan::UnsignedValue(descriptor_, layout_, pointer, offset))
            entries = TiffDirectoryScan::ReadDirectory(descriptor_, layout_, offset, next);
        if (entries.empty())
            ++broken;
        return entries;
    }

    // The raw bytes of the entry's values, at most most of them.
    QByteArray Bytes(const Entry& entry, std::uint64_t most) const
    {
        const std::vector<unsigned char> read = TiffDirectoryScan::ReadBytes(
            descriptor_, entry.valuesAt, std::size_t(std::min(entry.valueBytes, most)));
        return QByteArray(reinterpret_cast<const char*>(read.data()), int(read.size()));
    }

    int broken = 0;
    bool tooLarge = false;

private:
    int descriptor_;
    TiffDirectoryScan::Layout layout_;
    // Values all together take no more than an Exif block holds.
    std::uint64_t budget_ = JpegMarkerCodes::LargestPayload;
};

// The directories of an Exif block read as sound (SoundExif).
class BlockSource
{
public:
    using Entry = std::size_t;

    explicit BlockSource(TiffBlock& tiff) : tiff_(tiff) {}

    std::uint16_t Tag(Entry entry) const { return tiff_.Tag(entry); }

    bool Take(Entry entry, std::vector<TiffField>& fields) const
    {
        const std::size_t at = tiff_.ValueOffset(entry);
        if (at == tiff_.Length())
            return false;
        const QByteArray values(reinterpret_cast<const char*>(tiff_.Data()) + at, int(tiff_.ValueSize(entry)));
        fields.push_back({tiff_.Tag(entry), tiff_.EntryType(entry), tiff_.Count(entry),
                          TiffField::FromOrder(values, tiff_.EntryType(entry), tiff_.BigEndian())});
        return true;
    }

    std::vector<Entry> Directory(Entry pointer) const
    {
        std::uint32_t offset = 0;
        return tiff_.Count(pointer) == 1 && tiff_.UnsignedValue(pointer, offset) ? tiff_.Entries(offset)
                                                                                   : std::vector<Entry>();
    }

private:
    TiffBlock& tiff_;
};

QString TooLargeForAnExifBlock()
{
    return QStringLiteral("its Exif metadata, larger than the %1 KB an Exif block holds")
        .arg(JpegMarkerCodes::LargestPayload / 1024);
}

// The first directory of an Exif block, through which Gather reads it; false for a block
// that is none.
bool OpenBlock(QByteArray& block, TiffBlock& tiff, std::vector<std::size_t>& first)
{
    if (!StartsAsExifBlock(block.constData(), std::size_t(block.size())))
        return false;
    tiff = TiffBlock(reinterpret_cast<unsigned char*>(block.data()) + ExifHeaderLength,
                     std::size_t(block.size()) - ExifHeaderLength);
    if (!tiff.ReadByteOrder())
        return false;
    first = tiff.Entries(tiff.Long(4));
    return true;
}

[[noreturn]] void ThrowWriteFailure(int code)
{
    throw ImageCodecError(ImageCodecError::Kind::Failed, code != 0 ? code : EIO,
                          "cannot add the photo's metadata to the TIFF file");
}

void WriteAt(int descriptor, const QByteArray& bytes, off_t offset)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t written = ::pwrite(descriptor, bytes.constData() + done, std::size_t(bytes.size() - done),
                                         offset + off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ThrowWriteFailure(errno);
        done += written;
    }
}

// The first directory's entries as the file holds them, 12 bytes each, and the place of
// the directory after it.
std::vector<QByteArray> RawEntries(int descriptor, const TiffDirectoryScan& scan, std::uint64_t& next)
{
    const std::vector<unsigned char> header = TiffDirectoryScan::ReadBytes(descriptor, 4, 4);
    if (header.size() != 4)
        ThrowWriteFailure(EIO);
    const auto word = [&scan](const unsigned char* bytes, int length) {
        std::uint32_t value = 0;
        for (int i = 0; i < length; ++i)
            value = value << 8 | bytes[scan.layout.bigEndian ? i : length - 1 - i];
        return value;
    };
    const std::uint32_t first = word(header.data(), 4);
    const std::size_t count = scan.firstDirectory.size();
    const std::size_t entryBytes = TiffBlock::EntryLength;
    const std::vector<unsigned char> read = TiffDirectoryScan::ReadBytes(descriptor, first, 2 + count * entryBytes + 4);
    if (read.size() != 2 + count * entryBytes + 4 || word(read.data(), 2) != count)
        ThrowWriteFailure(EIO);
    std::vector<QByteArray> entries;
    for (std::size_t e = 0; e < count; ++e)
        entries.emplace_back(reinterpret_cast<const char*>(read.data()) + 2 + e * entryBytes, int(entryBytes));
    next = word(read.data() + 2 + count * entryBytes, 4);
    return entries;
}

// The datasets as the value of a LONG, the type writers give the IPTC tag: they are bytes,
// which a file of either byte order holds as they are, so they are given to the writer
// turned as it will turn them back.
TiffField IptcField(const QByteArray& datasets, bool bigEndian)
{
    QByteArray values = datasets;
    values.append((4 - values.size() % 4) % 4, '\0');
    return {IptcTag, TiffBlock::LongType, std::uint32_t(values.size() / 4),
            TiffField::FromOrder(values, TiffBlock::LongType, bigEndian)};
}

} // namespace

TiffMetadata TiffMetadata::Read(int descriptor, const TiffDirectoryScan& scan)
{
    TiffMetadata metadata;
    FileSource file(descriptor, scan.layout);
    const Carried carried = Gather(file, scan.firstDirectory);
    for (const TiffDirectoryScan::Entry& entry : scan.firstDirectory) {
        if (entry.tag == IptcTag && metadata.iptc.datasets.isEmpty() && metadata.iptc.leftOut.isEmpty())
            metadata.iptc = IptcIim::FromDatasets(file.Bytes(entry, IptcIim::MostBytes + 1));
    }
    if (carried.makerNotes)
        metadata.leftOut.append(MakerNotesLeftOut());
    if (file.broken > 0)
        metadata.leftOut.append(QStringLiteral("some of its Exif entries are broken"));
    if (!metadata.iptc.leftOut.isEmpty())
        metadata.leftOut.append(metadata.iptc.leftOut);
    if (carried.IsEmpty())
        return metadata;
    TiffDirectoryWriter writer(scan.layout.bigEndian, 0, true);
    const std::vector<TiffField> first = LayOut(carried, writer);
    writer.SetHeader(writer.Add(first));
    if (file.tooLarge || ExifHeaderLength + writer.Bytes().size() > std::size_t(JpegMarkerCodes::LargestPayload)) {
        metadata.leftOut.append(TooLargeForAnExifBlock());
        return metadata;
    }
    metadata.exifBlock = QByteArray("Exif\0\0", int(ExifHeaderLength)) + writer.Bytes();
    return metadata;
}

QString TiffMetadata::LeftOutOfTiff(const QByteArray& exifBlock)
{
    QByteArray block = exifBlock;
    TiffBlock tiff(nullptr, 0);
    std::vector<std::size_t> first;
    if (!OpenBlock(block, tiff, first))
        return QString();
    BlockSource source(tiff);
    return Gather(source, first).makerNotes ? MakerNotesLeftOut() : QString();
}

void TiffMetadata::Write(const QString& path, const QByteArray& exifBlock, const IptcIim& iptc)
{
    QByteArray block = exifBlock;
    TiffBlock tiff(nullptr, 0);
    std::vector<std::size_t> firstInBlock;
    Carried carried;
    if (OpenBlock(block, tiff, firstInBlock)) {
        BlockSource source(tiff);
        carried = Gather(source, firstInBlock);
    }
    if (carried.IsEmpty() && iptc.datasets.isEmpty())
        return;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        ThrowWriteFailure(errno);
    struct Closer
    {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    const TiffDirectoryScan scan = TiffDirectoryScan::Read(descriptor, nullptr);
    struct stat status;
    if (scan.directories == 0 || scan.layout.bigTiff || ::fstat(descriptor, &status) != 0)
        ThrowWriteFailure(EIO);
    std::uint64_t next = 0;
    const std::vector<QByteArray> fileEntries = RawEntries(descriptor, scan, next);

    // The new directory and what it points at go after the file's last byte, at an even place.
    const auto end = std::uint64_t(status.st_size);
    const std::uint64_t base = end + end % 2;
    TiffDirectoryWriter writer(scan.layout.bigEndian, std::uint32_t(std::min<std::uint64_t>(base, 0xFFFFFFFFu)), false);
    std::vector<TiffField> fields = LayOut(carried, writer);
    QSet<std::uint16_t> replaced;
    if (!iptc.datasets.isEmpty()) {
        fields.push_back(IptcField(iptc.datasets, scan.layout.bigEndian));
        // The digest of the toolkit's own IPTC-IIM would no longer match.
        replaced.insert(PhotoshopTag);
    }
    for (const TiffField& field : fields)
        replaced.insert(field.tag);
    std::vector<QByteArray> kept;
    for (std::size_t e = 0; e < fileEntries.size(); ++e)
        if (!replaced.contains(scan.firstDirectory[e].tag))
            kept.push_back(fileEntries[e]);
    const std::uint32_t first = writer.Add(fields, kept, std::uint32_t(next));
    if (base + std::uint64_t(writer.Bytes().size()) > std::numeric_limits<std::uint32_t>::max())
        ThrowWriteFailure(EFBIG);
    WriteAt(descriptor, QByteArray(int(base - end), '\0') + writer.Bytes(), off_t(end));
    WriteAt(descriptor, TiffDirectoryWriter::Number(first, 4, scan.layout.bigEndian), 4);
}
