#include "formats/metadata/ValidExif.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "formats/metadata/DirectoryRole.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/metadata/TiffTag.h"

namespace {

// The role the tags of the directory at that place plainly say.
DirectoryRole::Kind RoleOf(const TiffBlock& tiff, std::size_t directory)
{
    DirectoryRole role;
    for (const std::size_t entry : tiff.Entries(directory))
        role.Hear(tiff.Tag(entry), tiff.EntryType(entry), tiff.Count(entry));
    return role.Said();
}

bool LeadsToDirectory(std::uint16_t tag)
{
    return tag == TiffTag::ExifDirectory || tag == TiffTag::GpsDirectory
           || tag == TiffTag::InteroperabilityDirectory;
}

// A photo's block holds its first directory, the thumbnail's and the Exif, GPS and
// interoperability ones: more are no photo's, and walking them needs no more depth.
constexpr int MostDirectories = 16;
using Range = std::pair<std::size_t, std::size_t>;

// Reads directories from the first, and what their entries lead to, leaving out in place
// what is broken.
class DirectoryWalk
{
public:
    explicit DirectoryWalk(TiffBlock& tiff) : tiff_(tiff), read_{{0, TiffType::ClassicHeaderBytes}} {}

    // Reads the directory at offset, and the next ones after it where followsNext says so:
    // false, changing nothing, when the directory itself does not fit, overlaps one read
    // before or is one too many.
    bool Read(std::size_t offset, bool followsNext)
    {
        if (!tiff_.Fits(offset, 2) || int(read_.size()) > MostDirectories)
            return false;
        const std::size_t count = tiff_.Short(offset);
        if (!tiff_.Fits(offset + 2, count * TiffType::ClassicEntryBytes))
            return false;
        const std::size_t nextField = tiff_.NextDirectoryField(offset);
        const bool hasNextField = tiff_.Fits(nextField, 4);
        const Range range{offset, hasNextField ? nextField + 4 : nextField};
        for (const Range& earlier : read_)
            if (range.first < earlier.second && earlier.first < range.second)
                return false;
        read_.push_back(range);

        std::vector<std::size_t> kept;
        for (const std::size_t entry : tiff_.Entries(offset)) {
            if (IsSound(entry))
                kept.push_back(entry);
            else
                ++leftOut_;
        }
        const std::uint32_t next = hasNextField ? tiff_.Long(nextField) : 0;
        const bool nextIsSound = next == 0 || (followsNext && Read(next, true));
        if (!nextIsSound)
            ++leftOut_;
        if (kept.size() < count || !nextIsSound)
            Rewrite(range, kept, nextIsSound ? next : 0);
        return true;
    }

    // Leaves out, once every directory is known, the entries whose values lie over the
    // header or a directory: a saved copy writes some values anew (the sizes, the subject's
    // place, the focal plane's resolution), which would then write over the structure and
    // leave its directories broken.
    void LeaveOutValuesOverDirectories()
    {
        for (std::size_t d = 1; d < read_.size(); ++d) {
            const Range directory = read_[d];
            const std::vector<std::size_t> entries = tiff_.Entries(directory.first);
            std::vector<std::size_t> kept;
            for (const std::size_t entry : entries) {
                if (LiesOverDirectories(entry))
                    ++leftOut_;
                else
                    kept.push_back(entry);
            }
            if (kept.size() == entries.size())
                continue;
            const std::size_t nextField = tiff_.NextDirectoryField(directory.first);
            Rewrite(directory, kept, tiff_.Fits(nextField, 4) ? tiff_.Long(nextField) : 0);
        }
    }

    int LeftOut() const { return leftOut_; }

private:
    // Values of four bytes or fewer lie inside their entry.
    bool LiesOverDirectories(std::size_t entry) const
    {
        const std::size_t size = tiff_.ValueSize(entry);
        const std::size_t at = tiff_.ValueOffset(entry);
        return size > 4 && std::any_of(read_.begin(), read_.end(), [at, size](const Range& range) {
                   return at < range.second && range.first < at + size;
               });
    }

    bool IsSound(std::size_t entry)
    {
        const std::uint16_t tag = tiff_.Tag(entry);
        if (TiffType::ClassicBytes(tiff_.EntryType(entry)) == 0)
            return false;
        if (tiff_.Count(entry) == 0)
            return !LeadsToDirectory(tag);
        // The values lie inside the block, their size counted without wrapping.
        if (tiff_.ValueOffset(entry) == tiff_.Length())
            return false;
        std::uint32_t directory = 0;
        return !LeadsToDirectory(tag)
               || (tiff_.Count(entry) == 1 && tiff_.UnsignedValue(entry, directory) && InItsRole(tag, directory)
                   && Read(directory, false));
    }

    // Whether the directory an entry of that tag leads to may be read in the entry's role:
    // one whose tags plainly say another role (GPS values under an Exif or interoperability
    // place, an interoperability directory under the GPS or Exif place, a thumbnail's
    // anywhere) would be copied with its values under tag numbers that mean other things
    // there, and, read first, keep its own entry from it.
    bool InItsRole(std::uint16_t tag, std::uint32_t directory) const
    {
        const DirectoryRole::Kind role = RoleOf(tiff_, directory);
        const DirectoryRole::Kind own = tag == TiffTag::ExifDirectory ? DirectoryRole::Kind::Exif
                                        : tag == TiffTag::GpsDirectory ? DirectoryRole::Kind::Gps
                                                                       : DirectoryRole::Kind::Interoperability;
        return role == own || role == DirectoryRole::Kind::Unsaid;
    }

    // The directory with only the kept entries, in their order, and the next link; the
    // bytes it no longer uses cleared. Values stay where they are.
    void Rewrite(const Range& directory, const std::vector<std::size_t>& kept, std::uint32_t next)
    {
        tiff_.SetShort(directory.first, static_cast<std::uint16_t>(kept.size()));
        std::size_t to = directory.first + 2;
        for (const std::size_t entry : kept) {
            for (std::size_t word = 0; word < TiffType::ClassicEntryBytes; word += 4)
                tiff_.SetLong(to + word, tiff_.Long(entry + word));
            to += TiffType::ClassicEntryBytes;
        }
        if (to + 4 <= directory.second) {
            tiff_.SetLong(to, next);
            to += 4;
        }
        for (; to < directory.second; ++to)
            tiff_.SetByte(to, 0);
    }

    TiffBlock& tiff_;
    // The header and every directory read, each with its next link.
    std::vector<Range> read_;
    int leftOut_ = 0;
};

// Where the first directory's Exif and GPS entries each lead to the directory whose tags
// plainly say the other's role, turns them round, so that each directory is carried in
// its own role (as a TIFF copy carries them).
void PointEachAtItsRole(TiffBlock& tiff, std::size_t first)
{
    std::size_t exif = 0;
    std::size_t gps = 0;
    for (const std::size_t entry : tiff.Entries(first)) {
        std::size_t& pointer = tiff.Tag(entry) == TiffTag::ExifDirectory ? exif : gps;
        if ((tiff.Tag(entry) == TiffTag::ExifDirectory || tiff.Tag(entry) == TiffTag::GpsDirectory)
            && tiff.Count(entry) == 1 && pointer == 0)
            pointer = entry;
    }
    std::uint32_t exifAt = 0;
    std::uint32_t gpsAt = 0;
    // Both values are whole LONGs in their entries, so each can take the other's.
    const auto isLong = [&tiff](std::size_t entry) {
        return tiff.EntryType(entry) == TiffType::LongType || tiff.EntryType(entry) == TiffType::IfdType;
    };
    if (exif == 0 || gps == 0 || !isLong(exif) || !isLong(gps) || !tiff.UnsignedValue(exif, exifAt)
        || !tiff.UnsignedValue(gps, gpsAt))
        return;
    if (RoleOf(tiff, exifAt) == DirectoryRole::Kind::Gps && RoleOf(tiff, gpsAt) == DirectoryRole::Kind::Exif) {
        tiff.SetLong(exif + 8, gpsAt);
        tiff.SetLong(gps + 8, exifAt);
    }
}

} // namespace

ValidExif ValidExif::From(const QByteArray& block)
{
    ValidExif sound;
    if (block.isEmpty())
        return sound;
    QByteArray edited = block;
    const bool exif = StartsAsExifBlock(edited.constData(), std::size_t(edited.size()));
    TiffBlock tiff(reinterpret_cast<unsigned char*>(edited.data()) + ExifHeaderLength,
                   exif ? std::size_t(edited.size()) - ExifHeaderLength : 0);
    DirectoryWalk walk(tiff);
    if (exif && tiff.ReadByteOrder())
        PointEachAtItsRole(tiff, tiff.Long(4));
    if (!exif || !tiff.ReadByteOrder() || !walk.Read(tiff.Long(4), true)) {
        sound.leftOut = QStringLiteral("its Exif metadata is broken from its first directory");
        return sound;
    }
    walk.LeaveOutValuesOverDirectories();
    sound.block = edited;
    if (walk.LeftOut() > 0)
        sound.leftOut = QStringLiteral("some of its Exif entries are broken");
    return sound;
}
