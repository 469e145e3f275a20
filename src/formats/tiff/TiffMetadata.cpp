#include "formats/tiff/TiffMetadata.h"

#include <QSet>
#include <algorithm>
#include <bitset>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/DirectoryRole.h"
#include "formats/metadata/PhotoshopResources.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/metadata/TiffTag.h"
#include "formats/tiff/TiffDirectoryWriter.h"

namespace {

// The tags of the first directory that describe the photo rather than lay out its picture.
// The program that made or last edited the photo is among them: the copy's encoder names
// none of its own, and a JPEG copy keeps it with the rest of the first directory.
bool DescribesThePhoto(std::uint16_t tag)
{
    return tag == TiffTag::ImageDescription || tag == TiffTag::Make || tag == TiffTag::Model
           || tag == TiffTag::Software || tag == TiffTag::DateTime || tag == TiffTag::Artist
           || tag == TiffTag::Copyright;
}

// The tags of the first directory that lay out its picture or say how its samples are to be
// read (the copy's encoder writes its own), and those of metadata carried otherwise (XMP,
// the ICC profile, IPTC-IIM and the Photoshop resources that hold its digest, the Exif and
// GPS directories): a copy leaves none of them out.
bool AboutThePicture(std::uint16_t tag)
{
    static const std::uint16_t tags[] = {
        254,    255,    256,    257,    258,    259,    262,    263,    264,    265,    266,    273,
        274,    277,    278,    279,    280,    281,    282,    283,    284,    286,    287,    288,
        289,    290,    291,    292,    293,    296,    297,    301,    317,    318,    319,
        320,    321,    322,    323,    324,    325,    330,    332,    333,    334,    336,    337,
        338,    339,    340,    341,    342,    343,    347,    512,    513,    514,    515,    517,
        518,    519,    520,    521,    529,    530,    531,    532,
        TiffTag::Xmp, TiffTag::Iptc, TiffTag::Photoshop, TiffTag::ExifDirectory, TiffTag::IccProfile,
        TiffTag::GpsDirectory, TiffTag::ImageSourceData,
    };
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// A tag of the first directory as a user may know it, by the name the programs that write
// it show; its number for others.
QString FirstDirectoryTagName(std::uint16_t tag)
{
    switch (tag) {
    case 0x010D: return QStringLiteral("DocumentName");
    case 0x011D: return QStringLiteral("PageName");
    case 0x013C: return QStringLiteral("HostComputer");
    case 0x4746: return QStringLiteral("Rating");
    case 0x4749: return QStringLiteral("RatingPercent");
    case 0x9C9B: return QStringLiteral("XPTitle");
    case 0x9C9C: return QStringLiteral("XPComment");
    case 0x9C9D: return QStringLiteral("XPAuthor");
    case 0x9C9E: return QStringLiteral("XPKeywords");
    case 0x9C9F: return QStringLiteral("XPSubject");
    case 0xC4A5: return QStringLiteral("PrintIM");
    default: return QString::asprintf("0x%04X", unsigned(tag));
    }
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
    // Tags of the first directory a copy does not carry (a title, keywords or a rating an
    // operating system wrote there, say), each once, in the directory's order.
    std::vector<std::uint16_t> notCarried;
    // XMP and IPTC-IIM kept in the first directory: a TIFF's own, which the copy carries as
    // its XMP and IPTC-IIM, or an Exif block's, which a TIFF copy does not.
    bool xmpInFirst = false;
    bool iptcInFirst = false;
    // Directories an entry leads to that the copy carries in no role, and entries of no
    // such directory's role found in one (a thumbnail's layout, say), a phrase each.
    QStringList directoriesLeftOut;
    // Entries a directory laid out anew cannot hold: a tag again after its first entry
    // (readers take one or the other), the place of a directory where none belongs, a
    // directory's second place.
    int leftOut = 0;

    bool IsEmpty() const { return first.empty() && exif.empty() && interoperability.empty() && gps.empty(); }
};

// The fields of one directory as a copy carries them, gathered from a source's entries.
template <typename Source>
class DirectoryFields
{
public:
    DirectoryFields(Source& source, std::vector<TiffField>& fields, Carried& carried)
        : source_(source), fields_(fields), carried_(carried)
    {
    }

    // Takes the entry's field unless the copy cannot hold it: a tag again, or the place of
    // a directory, which written into a copy laid out anew anywhere but where the copy's own
    // directories are read from would point at whatever lies at that place of the copy.
    void Take(const typename Source::Entry& entry)
    {
        const std::uint16_t tag = source_.Tag(entry);
        if (seen_.test(tag) || DirectoryRole::PointsAtADirectory(tag, source_.Type(entry))) {
            ++carried_.leftOut;
            return;
        }
        seen_.set(tag);
        source_.Take(entry, fields_);
    }

private:
    Source& source_;
    std::vector<TiffField>& fields_;
    Carried& carried_;
    std::bitset<0x10000> seen_;
};

using Role = DirectoryRole::Kind;

// The role a directory's tags plainly say, whichever entry led to it.
template <typename Source>
Role RoleOf(Source& source, const std::vector<typename Source::Entry>& entries)
{
    DirectoryRole role;
    for (const typename Source::Entry& entry : entries)
        role.Hear(source.Tag(entry), source.Type(entry), source.Count(entry));
    return role.Said();
}

// Gathers what a copy carries from the first directory's entries of a source: a structure
// in a file or an Exif block, read through Source's Tag, Type, Count, Take (a field's values
// whole, false when broken), Directory (the entries of the directory an entry leads to) and
// DirectoryAt (its place). The directories the Exif, GPS and interoperability entries lead
// to are each read once, whatever the order of the entries, and carried in the role of the
// entry that led to it unless its tags plainly say another; where two say the same role,
// the one that role's own entry leads to. A directory carried in no role is named.
template <typename Source>
class Gathering
{
public:
    using Entries = std::vector<typename Source::Entry>;

    Gathering(Source& source, const Entries& first)
        : source_(source), exifFields_(source, carried.exif, carried), gpsFields_(source, carried.gps, carried),
          interoperabilityFields_(source, carried.interoperability, carried)
    {
        DirectoryFields<Source> firstFields(source, carried.first, carried);
        const typename Source::Entry* exifEntry = nullptr;
        const typename Source::Entry* gpsEntry = nullptr;
        for (const typename Source::Entry& entry : first) {
            const std::uint16_t tag = source.Tag(entry);
            if (DescribesThePhoto(tag)) {
                firstFields.Take(entry);
            } else if (tag == TiffTag::ExifDirectory || tag == TiffTag::GpsDirectory) {
                const typename Source::Entry*& pointer = tag == TiffTag::ExifDirectory ? exifEntry : gpsEntry;
                if (pointer)
                    ++carried.leftOut;
                else
                    pointer = &entry;
            } else if (tag == TiffTag::Xmp || tag == TiffTag::Iptc) {
                (tag == TiffTag::Xmp ? carried.xmpInFirst : carried.iptcInFirst) = true;
            } else if (!AboutThePicture(tag)
                       && std::find(carried.notCarried.begin(), carried.notCarried.end(), tag)
                              == carried.notCarried.end()) {
                carried.notCarried.push_back(tag);
            }
        }
        found_.reserve(3);
        Directory* exif = Read(exifEntry);
        Directory* gps = Read(gpsEntry);
        Directory* exifRole = Pick(Role::Exif, exif, gps);
        gps_ = Pick(Role::Gps, gps, exif);
        // One directory of no plain role that both entries lead to is carried once.
        if (gps_ == exifRole)
            gps_ = nullptr;
        if (gps_)
            gps_->carried = true;
        if (exifRole)
            Exif(*exifRole);
        // A directory whose tags say interoperability is carried as one, whichever entry
        // led to it.
        for (Directory& directory : found_)
            if (!directory.carried && directory.looks == Role::Interoperability && !interoperabilityTaken_)
                Interoperability(directory);
        if (gps_)
            Fields(gps_->entries, Role::Gps);
        NameUncarried(exif, Role::Exif);
        NameUncarried(gps, Role::Gps);
        NameUncarried(interoperability_, Role::Interoperability);
        for (const auto& misplaced : misplaced_)
            carried.directoriesLeftOut << DirectoryRole::Misplaced(misplaced.second, Role::Picture, misplaced.first);
    }

    Carried carried;

private:
    struct Directory
    {
        std::uint64_t at;
        Entries entries;
        Role looks;
        bool carried;
        bool named;
    };

    // The directory the entry leads to, read once whichever entries lead to it; null for
    // no entry.
    Directory* Read(const typename Source::Entry* pointer)
    {
        if (!pointer)
            return nullptr;
        const std::uint64_t at = source_.DirectoryAt(*pointer);
        for (Directory& directory : found_)
            if (at != 0 && directory.at == at)
                return &directory;
        Entries entries = source_.Directory(*pointer);
        const Role looks = RoleOf(source_, entries);
        found_.push_back({at, std::move(entries), looks, false, false});
        return &found_.back();
    }

    // The directory of that role: the one that role's entry leads to unless its tags say
    // another, else the other one where its tags plainly say this one.
    static Directory* Pick(Role role, Directory* own, Directory* other)
    {
        if (own && (own->looks == role || own->looks == Role::Unsaid))
            return own;
        return other && other->looks == role ? other : nullptr;
    }

    // Names a directory an entry led to that the copy carries in no role, once whichever
    // entries led to it: a copy that dropped it quietly would lose its values unseen.
    void NameUncarried(Directory* directory, Role role)
    {
        if (!directory || directory->carried || directory->named)
            return;
        directory->named = true;
        carried.directoriesLeftOut << DirectoryRole::UncarriedDirectory(role);
    }

    void Fields(const Entries& entries, Role role)
    {
        for (const typename Source::Entry& field : entries)
            Take(field, role);
    }

    // Takes an entry of a directory carried in that role into the copy's directory of the
    // entry's own role, where its tag says one (a directory of mostly GPS tags may hold the
    // exposure, say): there its number means what it meant. A picture's layout has no place
    // under the first directory, and is named.
    void Take(const typename Source::Entry& field, Role directoryRole)
    {
        const Role own = DirectoryRole::OfEntry(source_.Tag(field), source_.Type(field), source_.Count(field));
        const Role role = DirectoryRole::BelongsElsewhere(source_.Tag(field), own, directoryRole) ? own : directoryRole;
        if (role == Role::Picture)
            ++misplaced_[directoryRole];
        else if (role == Role::Exif && source_.Tag(field) == TiffTag::MakerNote)
            carried.makerNotes = true;
        else
            (role == Role::Exif ? exifFields_ : role == Role::Gps ? gpsFields_ : interoperabilityFields_).Take(field);
    }

    void Interoperability(Directory& directory)
    {
        directory.carried = true;
        interoperabilityTaken_ = true;
        Fields(directory.entries, Role::Interoperability);
    }

    void Exif(Directory& directory)
    {
        directory.carried = true;
        bool interoperabilityRead = false;
        for (const typename Source::Entry& field : directory.entries) {
            if (source_.Tag(field) == TiffTag::InteroperabilityDirectory && !interoperabilityRead) {
                interoperabilityRead = true;
                InteroperabilityEntry(field);
            } else {
                Take(field, Role::Exif);
            }
        }
    }

    // The directory the Exif one's interoperability entry leads to. One read before under
    // the Exif or GPS entry is carried as interoperability one only where its tags say so
    // and it has no other role; one read here, as one where its tags say so or say nothing
    // plain (some interoperability directories hold tags of their own), as the GPS one
    // where they say GPS and the photo has none, else in no role: a first or thumbnail
    // directory carried as interoperability would point at the copy's pixels.
    void InteroperabilityEntry(const typename Source::Entry& pointer)
    {
        const std::size_t known = found_.size();
        Directory* directory = Read(&pointer);
        interoperability_ = directory;
        const bool readBefore = found_.size() == known;
        if (directory->carried || (readBefore && directory->looks != Role::Interoperability))
            return;
        if (directory->looks == Role::Gps && !gps_) {
            gps_ = directory;
            directory->carried = true;
        } else if (directory->looks == Role::Interoperability || directory->looks == Role::Unsaid) {
            Interoperability(*directory);
        }
    }

    Source& source_;
    // The fields of the copy's directories, each tag once in each.
    DirectoryFields<Source> exifFields_;
    DirectoryFields<Source> gpsFields_;
    DirectoryFields<Source> interoperabilityFields_;
    // How many entries of a picture's layout each role's directory held.
    std::map<Role, int> misplaced_;
    // The directories read, three at most: the vector never grows past its first reserve.
    std::vector<Directory> found_;
    Directory* gps_ = nullptr;
    Directory* interoperability_ = nullptr;
    bool interoperabilityTaken_ = false;
};

template <typename Source>
Carried Gather(Source& source, const std::vector<typename Source::Entry>& first)
{
    return Gathering<Source>(source, first).carried;
}

// Lays out the Exif, interoperability and GPS directories that hold fields; answers the
// fields of the first directory with the places of theirs.
std::vector<TiffField> LayOut(const Carried& carried, TiffDirectoryWriter& writer)
{
    std::vector<TiffField> exif = carried.exif;
    if (!carried.interoperability.empty())
        exif.push_back(TiffField::Long(TiffTag::InteroperabilityDirectory, writer.Add(carried.interoperability)));
    std::vector<TiffField> first = carried.first;
    if (!exif.empty())
        first.push_back(TiffField::Long(TiffTag::ExifDirectory, writer.Add(exif)));
    if (!carried.gps.empty())
        first.push_back(TiffField::Long(TiffTag::GpsDirectory, writer.Add(carried.gps)));
    return first;
}

// The directories of a TIFF file, read with pread: every value whole, up to what an Exif
// block holds in all.
class FileSource
{
public:
    using Entry = TiffDirectoryScan::Entry;

    FileSource(int descriptor, const TiffDirectoryScan& scan) : descriptor_(descriptor), layout_(scan.layout)
    {
        struct stat status;
        fileBytes_ = ::fstat(descriptor, &status) == 0 ? std::uint64_t(status.st_size) : 0;
        read_.push_back(Span(scan.firstDirectoryAt, scan.firstDirectory.size()));
    }

    std::uint16_t Tag(const Entry& entry) const { return entry.tag; }
    std::uint16_t Type(const Entry& entry) const { return entry.type; }
    std::uint64_t Count(const Entry& entry) const { return entry.count; }

    std::uint64_t DirectoryAt(const Entry& pointer) const
    {
        std::uint64_t offset = 0;
        return pointer.count == 1 && TiffDirectoryScan::UnsignedValue(descriptor_, layout_, pointer, offset) ? offset : 0;
    }

    bool Take(const Entry& entry, std::vector<TiffField>& fields)
    {
        // Types of BigTIFF's own have no place in an Exif block.
        const bool fits = TiffType::ClassicBytes(entry.type) != 0 && entry.count <= 0xFFFFFFFFu
                          && entry.valueBytes == entry.count * TiffType::ClassicBytes(entry.type);
        // Values past the file's end are broken, not large: a count no file holds would
        // otherwise take the whole Exif with it.
        const bool inFile = entry.valueBytes <= fileBytes_ && entry.valuesAt <= fileBytes_ - entry.valueBytes;
        if (!fits || !inFile) {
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
        const std::uint64_t offset = DirectoryAt(pointer);
        std::uint64_t next = 0;
        std::vector<Entry> entries;
        if (offset != 0)
            entries = TiffDirectoryScan::ReadDirectory(descriptor_, layout_, offset, next);
        // A directory that shares its bytes with one read before is that one read again
        // under another kind: the first directory's strip places and IPTC tag as Exif
        // entries of the copy, the Exif entries as GPS ones.
        const std::pair<std::uint64_t, std::uint64_t> span = Span(offset, entries.size());
        const bool overlaps = std::any_of(read_.begin(), read_.end(), [&span](const auto& before) {
            return span.first < before.second && before.first < span.second;
        });
        if (entries.empty() || overlaps) {
            ++broken;
            return {};
        }
        read_.push_back(span);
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
    // The bytes from a directory's start to its end.
    std::pair<std::uint64_t, std::uint64_t> Span(std::uint64_t offset, std::size_t entries) const
    {
        const std::uint64_t bytes = TiffDirectoryScan::DirectoryBytes(layout_, entries);
        return {offset, offset + std::min(bytes, std::numeric_limits<std::uint64_t>::max() - offset)};
    }

    int descriptor_;
    TiffDirectoryScan::Layout layout_;
    std::uint64_t fileBytes_ = 0;
    // The directories read so far, the first among them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> read_;
    // Values all together take no more than a copy carries.
    std::uint64_t budget_ = TiffMetadata::MostExifBytes;
};

// The directories of an Exif block read as sound (ValidExif).
class BlockSource
{
public:
    using Entry = std::size_t;

    explicit BlockSource(TiffBlock& tiff) : tiff_(tiff) {}

    std::uint16_t Tag(Entry entry) const { return tiff_.Tag(entry); }
    std::uint16_t Type(Entry entry) const { return tiff_.EntryType(entry); }
    std::uint64_t Count(Entry entry) const { return tiff_.Count(entry); }

    std::uint64_t DirectoryAt(Entry pointer) const
    {
        std::uint32_t offset = 0;
        return tiff_.Count(pointer) == 1 && tiff_.UnsignedValue(pointer, offset) ? offset : 0;
    }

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
        const std::uint64_t offset = DirectoryAt(pointer);
        return offset != 0 ? tiff_.Entries(std::size_t(offset)) : std::vector<Entry>();
    }

private:
    TiffBlock& tiff_;
};

// What Gather found that the copy leaves out beside broken entries, a phrase each.
QStringList NamedLeftOut(const Carried& carried)
{
    QStringList leftOut = carried.directoriesLeftOut;
    if (carried.makerNotes)
        leftOut << MakerNotesLeftOut();
    if (!carried.notCarried.empty()) {
        // Past a few, the names would fill the line that tells them.
        constexpr std::size_t MostNamed = 8;
        QStringList names;
        for (std::size_t t = 0; t < std::min(MostNamed, carried.notCarried.size()); ++t)
            names << FirstDirectoryTagName(carried.notCarried[t]);
        if (carried.notCarried.size() > MostNamed)
            names << QStringLiteral("%1 more").arg(carried.notCarried.size() - MostNamed);
        leftOut << QStringLiteral("its TIFF tags %1, which a copy does not carry").arg(names.join(QStringLiteral(", ")));
    }
    return leftOut;
}

QString TooLargeForACopy()
{
    return QStringLiteral("its Exif metadata, larger than the %1 MB a copy carries")
        .arg(TiffMetadata::MostExifBytes >> 20);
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
    const std::size_t count = scan.firstDirectory.size();
    const std::size_t entryBytes = TiffType::ClassicEntryBytes;
    const std::size_t directoryBytes = std::size_t(TiffDirectoryScan::DirectoryBytes(scan.layout, count));
    const std::vector<unsigned char> read =
        TiffDirectoryScan::ReadBytes(descriptor, scan.firstDirectoryAt, directoryBytes);
    const auto word = [&scan, &read](std::size_t at, int length) {
        return ByteOrder::Read(read.data() + at, length, scan.layout.bigEndian);
    };
    if (read.size() != directoryBytes || word(0, 2) != count)
        ThrowWriteFailure(EIO);
    std::vector<QByteArray> entries;
    for (std::size_t e = 0; e < count; ++e)
        entries.emplace_back(reinterpret_cast<const char*>(read.data()) + 2 + e * entryBytes, int(entryBytes));
    next = word(2 + count * entryBytes, 4);
    return entries;
}

std::vector<TiffDirectoryScan::Entry>::const_iterator PhotoshopEntry(const TiffDirectoryScan& scan)
{
    return std::find_if(scan.firstDirectory.begin(), scan.firstDirectory.end(),
                        [](const TiffDirectoryScan::Entry& entry) { return entry.tag == TiffTag::Photoshop; });
}

// What metadata the TIFF holds in tags of its own, beside copies among its Photoshop resources.
PhotoshopResources::Own OwnMetadata(const TiffDirectoryScan& scan)
{
    const auto holds = [&scan](std::uint16_t tag) {
        return std::any_of(scan.firstDirectory.begin(), scan.firstDirectory.end(),
                           [tag](const TiffDirectoryScan::Entry& entry) { return entry.tag == tag; });
    };
    PhotoshopResources::Own own;
    own.xmp = holds(TiffTag::Xmp);
    own.exif = holds(TiffTag::ExifDirectory);
    own.profile = holds(TiffTag::IccProfile);
    return own;
}

// Adds to fields those of from whose tag they lack.
void AddMissing(const std::vector<TiffField>& from, std::vector<TiffField>& fields)
{
    QSet<std::uint16_t> held;
    for (const TiffField& field : fields)
        held.insert(field.tag);
    for (const TiffField& field : from)
        if (!held.contains(field.tag))
            fields.push_back(field);
}

// The XMP toolkit writes the packet's exif: properties into Exif and GPS directories of its
// own and takes them out of the packet; the copy's first directory points at the block's
// directories instead, so theirs are added where the block lacks their tag (the block's
// values are the camera's own).
void AddToolkitFields(int descriptor, const TiffDirectoryScan& scan, Carried& carried)
{
    FileSource file(descriptor, scan);
    const Carried written = Gather(file, scan.firstDirectory);
    AddMissing(written.exif, carried.exif);
    AddMissing(written.interoperability, carried.interoperability);
    AddMissing(written.gps, carried.gps);
}

// The XMP the toolkit wrote into the file with the properties kept from it added.
TiffField XmpField(int descriptor, const TiffDirectoryScan& scan, const XmpPacket& xmpKept)
{
    XmpPacket xmp;
    const auto written = std::find_if(scan.firstDirectory.begin(), scan.firstDirectory.end(),
                                      [](const TiffDirectoryScan::Entry& entry) { return entry.tag == TiffTag::Xmp; });
    // The toolkit's text of a packet the program gave it: were it no XMP, the kept
    // properties would take the place of all the others.
    if (written != scan.firstDirectory.end()
        && !xmp.Parse(FileSource(descriptor, scan).Bytes(*written, written->valueBytes)))
        ThrowWriteFailure(EINVAL);
    xmp.Merge(xmpKept);
    const QByteArray text = xmp.SerialiseWrapped();
    return {TiffTag::Xmp, TiffType::ByteType, std::uint32_t(text.size()), text};
}

// The datasets as the value of a LONG, the type writers give the IPTC tag: they are bytes,
// which a file of either byte order holds as they are, so they are given to the writer
// turned as it will turn them back.
TiffField IptcField(const QByteArray& datasets, bool bigEndian)
{
    QByteArray values = datasets;
    values.append((4 - values.size() % 4) % 4, '\0');
    return {TiffTag::Iptc, TiffType::LongType, std::uint32_t(values.size() / 4),
            TiffField::FromOrder(values, TiffType::LongType, bigEndian)};
}

// A tag the first directory repeats is read again for each repeat; past this many bytes of
// repeats in all, the rest are named unread (a directory of 4,096 entries pointing at one
// megabyte would otherwise be read four gigabytes' worth).
constexpr std::uint64_t MostRepeatedBytes = 2 * std::uint64_t(IptcIim::MostResourceBytes);

// The IPTC-IIM metadata of the first directory's IPTC tags: the first whole, the others
// named where they differ from it.
IptcIim IptcOfTags(const FileSource& file, const TiffDirectoryScan& scan)
{
    IptcIim iptc;
    std::uint64_t read = 0;
    const TiffDirectoryScan::Entry* first = nullptr;
    for (const TiffDirectoryScan::Entry& entry : scan.firstDirectory) {
        if (entry.tag != TiffTag::Iptc)
            continue;
        // A repeat pointing at the first's values holds the same datasets.
        if (first && entry.valuesAt == first->valuesAt && entry.valueBytes == first->valueBytes)
            continue;
        first = first ? first : &entry;
        if (read > MostRepeatedBytes) {
            // Unread, they may or may not differ from the first: named for what they are.
            if (iptc.leftOut.isEmpty())
                iptc.leftOut = QStringLiteral("its IPTC-IIM tags repeated past the first %1 MB of them, unread")
                                   .arg(MostRepeatedBytes >> 20);
            break;
        }
        // A byte past the bound is enough for the bound to refuse the datasets. Values of a
        // type no reader knows have no size, and so no place a reader finds them; values
        // the file ends before are cut short.
        const std::uint64_t wanted = std::min<std::uint64_t>(entry.valueBytes, IptcIim::MostBytes + 1);
        const QByteArray datasets = file.Bytes(entry, wanted);
        read += wanted;
        iptc = IptcIim::FirstOf(iptc, (entry.count > 0 && entry.valueBytes == 0) || std::uint64_t(datasets.size()) < wanted
                                          ? IptcIim::Broken()
                                          : IptcIim::FromDatasets(datasets));
    }
    return iptc;
}

// Whether an entry of first's tag after it holds other values (read up to most bytes, as
// firstBytes were): a copy carries the first.
bool AnotherDiffers(const FileSource& file, const TiffDirectoryScan& scan, const TiffDirectoryScan::Entry& first,
                    const QByteArray& firstBytes, std::uint64_t most)
{
    std::uint64_t read = 0;
    return std::any_of(scan.firstDirectory.begin(), scan.firstDirectory.end(), [&](const TiffDirectoryScan::Entry& entry) {
        if (entry.tag != first.tag || &entry == &first)
            return false;
        if (entry.valueBytes != first.valueBytes)
            return true;
        // Past the bound an unread repeat is taken to differ: named rather than read.
        read += std::min<std::uint64_t>(entry.valueBytes, most);
        return read > MostRepeatedBytes || file.Bytes(entry, most) != firstBytes;
    });
}

} // namespace

TiffMetadata TiffMetadata::Read(int descriptor, const TiffDirectoryScan& scan)
{
    TiffMetadata metadata;
    FileSource file(descriptor, scan);
    const Carried carried = Gather(file, scan.firstDirectory);
    const IptcIim tagged = IptcOfTags(file, scan);
    metadata.iptc = tagged;
    const auto resources = PhotoshopEntry(scan);
    if (resources != scan.firstDirectory.end()) {
        const QByteArray bytes = file.Bytes(*resources, IptcIim::MostResourceBytes);
        const bool cut = resources->valueBytes > std::uint64_t(IptcIim::MostResourceBytes);
        // Values of a type no reader knows have no size, and so no place; values the file
        // ends before are cut short: none of them is taken, the datasets among them neither.
        const std::uint64_t wanted = std::min<std::uint64_t>(resources->valueBytes, IptcIim::MostResourceBytes);
        const bool unread =
            (resources->count > 0 && resources->valueBytes == 0) || std::uint64_t(bytes.size()) < wanted;
        // Some writers keep the datasets only among the Photoshop resources, as a JPEG does;
        // others in both places, and the two may differ.
        const bool iptcAmong = tagged.datasets.isEmpty();
        if (!unread) {
            metadata.iptc = IptcIim::FirstOf(tagged, IptcIim::FromPhotoshopResources(bytes, cut));
            metadata.photoshopResources = PhotoshopResources::Kept(bytes);
            metadata.leftOut.append(PhotoshopResources::LeftOut(bytes, cut, iptcAmong));
            metadata.leftOut.append(PhotoshopResources::CopiesOnlyLeftOut(bytes, OwnMetadata(scan)));
        } else {
            metadata.leftOut.append(PhotoshopResources::LeftOutUnread(iptcAmong));
        }
        if (AnotherDiffers(file, scan, *resources, bytes, IptcIim::MostResourceBytes))
            metadata.leftOut.append(QStringLiteral("a second, differing block of its Photoshop resources"));
    }
    metadata.leftOut.append(NamedLeftOut(carried));
    if (file.broken > 0 || carried.leftOut > 0)
        metadata.leftOut.append(QStringLiteral("some of its Exif entries are broken"));
    if (!metadata.iptc.leftOut.isEmpty())
        metadata.leftOut.append(metadata.iptc.leftOut);
    if (carried.IsEmpty())
        return metadata;
    TiffDirectoryWriter writer(scan.layout.bigEndian, 0, true);
    const std::vector<TiffField> first = LayOut(carried, writer);
    writer.SetHeader(writer.Add(first));
    if (file.tooLarge || ExifHeaderLength + writer.Bytes().size() > std::size_t(MostExifBytes)) {
        metadata.leftOut.append(TooLargeForACopy());
        return metadata;
    }
    metadata.exifBlock = QByteArray("Exif\0\0", int(ExifHeaderLength)) + writer.Bytes();
    return metadata;
}

QStringList TiffMetadata::LeftOutOfTiff(const QByteArray& exifBlock)
{
    QByteArray block = exifBlock;
    TiffBlock tiff(nullptr, 0);
    std::vector<std::size_t> first;
    if (!OpenBlock(block, tiff, first))
        return {};
    BlockSource source(tiff);
    const Carried carried = Gather(source, first);
    QStringList leftOut = NamedLeftOut(carried);
    // A JPEG's own XMP and IPTC-IIM are carried; copies of them an editor put in the Exif
    // block are not, and may say other things.
    QStringList inBlock;
    if (carried.xmpInFirst)
        inBlock << QStringLiteral("XMP");
    if (carried.iptcInFirst)
        inBlock << QStringLiteral("IPTC-IIM metadata");
    if (!inBlock.isEmpty())
        leftOut << QStringLiteral("the %1 inside its Exif block, which a TIFF copy does not carry")
                       .arg(inBlock.join(QStringLiteral(" and ")));
    if (carried.leftOut > 0)
        leftOut << QStringLiteral(
            "its Exif entries that repeat a tag of their directory or point at a directory where none belongs");
    return leftOut;
}

void TiffMetadata::Write(int descriptor, const QByteArray& exifBlock, const IptcIim& iptc,
                         const QByteArray& photoshopResources, const XmpPacket& xmpKept)
{
    QByteArray block = exifBlock;
    TiffBlock tiff(nullptr, 0);
    std::vector<std::size_t> firstInBlock;
    Carried carried;
    if (OpenBlock(block, tiff, firstInBlock)) {
        BlockSource source(tiff);
        carried = Gather(source, firstInBlock);
    }
    if (carried.IsEmpty() && iptc.datasets.isEmpty() && photoshopResources.isEmpty() && xmpKept.IsEmpty())
        return;
    const TiffDirectoryScan scan = TiffDirectoryScan::Read(descriptor, nullptr);
    struct stat status;
    if (scan.directories == 0 || scan.layout.bigTiff || ::fstat(descriptor, &status) != 0)
        ThrowWriteFailure(EIO);
    std::uint64_t next = 0;
    const std::vector<QByteArray> fileEntries = RawEntries(descriptor, scan, next);
    AddToolkitFields(descriptor, scan, carried);

    // The new directory and what it points at go after the file's last byte, at an even place.
    const auto end = std::uint64_t(status.st_size);
    const std::uint64_t base = end + end % 2;
    TiffDirectoryWriter writer(scan.layout.bigEndian, std::uint32_t(std::min<std::uint64_t>(base, 0xFFFFFFFFu)), false);
    std::vector<TiffField> fields = LayOut(carried, writer);
    QSet<std::uint16_t> replaced;
    if (!xmpKept.IsEmpty())
        fields.push_back(XmpField(descriptor, scan, xmpKept));
    if (!iptc.datasets.isEmpty())
        fields.push_back(IptcField(iptc.datasets, scan.layout.bigEndian));
    if (!iptc.datasets.isEmpty() || !photoshopResources.isEmpty()) {
        // The toolkit's own resources hold the digest of the IPTC-IIM it wrote, kept where
        // the photo brings none of its own.
        const auto toolkits = PhotoshopEntry(scan);
        const QByteArray value = PhotoshopResources::TiffValue(
            photoshopResources, iptc,
            toolkits == scan.firstDirectory.end()
                ? QByteArray()
                : FileSource(descriptor, scan).Bytes(*toolkits, IptcIim::MostResourceBytes));
        replaced.insert(TiffTag::Photoshop);
        if (!value.isEmpty())
            fields.push_back({TiffTag::Photoshop, TiffType::ByteType, std::uint32_t(value.size()), value});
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
    WriteAt(descriptor, ByteOrder::Number(first, 4, scan.layout.bigEndian), 4);
}
