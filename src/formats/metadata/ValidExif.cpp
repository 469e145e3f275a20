#include "formats/metadata/ValidExif.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "formats/metadata/DirectoryRole.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/metadata/TiffTag.h"

namespace {

using Role = DirectoryRole::Kind;

// The role the tags of the directory at that place plainly say; an entry of a type no
// reader knows, left out anyway, says nothing.
Role RoleOf(const TiffBlock& tiff, std::size_t directory)
{
    DirectoryRole role;
    for (const std::size_t entry : tiff.Entries(directory))
        if (TiffType::ClassicBytes(tiff.EntryType(entry)) != 0)
            role.Hear(tiff.Tag(entry), tiff.EntryType(entry), tiff.Count(entry));
    return role.Said();
}

bool LeadsToDirectory(std::uint16_t tag)
{
    return tag == TiffTag::ExifDirectory || tag == TiffTag::GpsDirectory
           || tag == TiffTag::InteroperabilityDirectory;
}

// The role of the directory an entry of that tag leads to.
Role RoleLedTo(std::uint16_t tag)
{
    return tag == TiffTag::ExifDirectory ? Role::Exif : tag == TiffTag::GpsDirectory ? Role::Gps : Role::Interoperability;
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
    // false, changing nothing, when the directory itself cannot be read (CanRead). A
    // directory read in a role (one an Exif, GPS or interoperability entry leads to) keeps
    // only the entries of that role and those that say none: the others' numbers mean other
    // things there.
    bool Read(std::size_t offset, bool followsNext, Role role = Role::Picture)
    {
        if (!CanRead(offset))
            return false;
        const std::size_t count = tiff_.Short(offset);
        const std::size_t nextField = tiff_.NextDirectoryField(offset);
        const bool hasNextField = tiff_.Fits(nextField, 4);
        const Range range{offset, hasNextField ? nextField + 4 : nextField};
        read_.push_back(range);

        std::vector<std::size_t> kept;
        for (const std::size_t entry : tiff_.Entries(offset)) {
            const Role own = DirectoryRole::OfEntry(tiff_.Tag(entry), tiff_.EntryType(entry), tiff_.Count(entry));
            if (role != Role::Picture && DirectoryRole::BelongsElsewhere(tiff_.Tag(entry), own, role)) {
                ++misplaced_[{own, role}];
                continue;
            }
            switch (Judge(entry)) {
            case Verdict::Sound: kept.push_back(entry); break;
            case Verdict::Broken: ++leftOut_; break;
            case Verdict::OfAnotherRole: break;
            }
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

    // What was left out, a phrase each.
    QStringList LeftOut() const
    {
        QStringList phrases;
        if (leftOut_ > 0)
            phrases << QStringLiteral("some of its Exif entries are broken");
        // A directory another entry led to in its own role is carried in that.
        for (const auto& refused : refused_)
            if (std::none_of(read_.begin(), read_.end(), [&refused](const Range& range) { return range.first == refused.first; }))
                phrases << DirectoryRole::UncarriedDirectory(refused.second);
        phrases.removeDuplicates();
        for (const auto& misplaced : misplaced_)
            phrases << DirectoryRole::Misplaced(misplaced.second, misplaced.first.first, misplaced.first.second);
        return phrases;
    }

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

    // Whether a directory fits, overlaps none read before and is not one too many.
    bool CanRead(std::size_t offset) const
    {
        if (!tiff_.Fits(offset, 2) || int(read_.size()) > MostDirectories)
            return false;
        const std::size_t count = tiff_.Short(offset);
        if (!tiff_.Fits(offset + 2, count * TiffType::ClassicEntryBytes))
            return false;
        const std::size_t nextField = tiff_.NextDirectoryField(offset);
        const Range range{offset, tiff_.Fits(nextField, 4) ? nextField + 4 : nextField};
        return std::none_of(read_.begin(), read_.end(), [&range](const Range& earlier) {
            return range.first < earlier.second && earlier.first < range.second;
        });
    }

    enum class Verdict { Sound, Broken, OfAnotherRole };

    Verdict Judge(std::size_t entry)
    {
        const std::uint16_t tag = tiff_.Tag(entry);
        if (TiffType::ClassicBytes(tiff_.EntryType(entry)) == 0)
            return Verdict::Broken;
        if (tiff_.Count(entry) == 0)
            return LeadsToDirectory(tag) ? Verdict::Broken : Verdict::Sound;
        // The values lie inside the block, their size counted without wrapping.
        if (tiff_.ValueOffset(entry) == tiff_.Length())
            return Verdict::Broken;
        if (!LeadsToDirectory(tag))
            return Verdict::Sound;
        std::uint32_t directory = 0;
        if (tiff_.Count(entry) != 1 || !tiff_.UnsignedValue(entry, directory) || !CanRead(directory))
            return Verdict::Broken;
        // A directory whose tags plainly say another role (GPS values under an Exif or
        // interoperability place, an interoperability directory under the GPS or Exif place,
        // a thumbnail's anywhere) would lose most of its entries in this one, and, read
        // first, keep its own entry from it: the entry is left out and its directory named.
        const Role said = RoleOf(tiff_, directory);
        if (said != RoleLedTo(tag) && said != Role::Unsaid) {
            refused_.emplace_back(directory, RoleLedTo(tag));
            return Verdict::OfAnotherRole;
        }
        return Read(directory, false, RoleLedTo(tag)) ? Verdict::Sound : Verdict::Broken;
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
    // The places of directories entries led to that were not read in those entries' roles.
    std::vector<std::pair<std::size_t, Role>> refused_;
    // How many entries of a role were found in a directory read in another.
    std::map<std::pair<Role, Role>, int> misplaced_;
};

// The entries of the directory at that place put in the order of their tags, as readers
// expect them, each with its value field.
void SortEntries(TiffBlock& tiff, std::size_t directory)
{
    struct Moved
    {
        std::uint16_t tag;
        std::uint32_t words[3];
    };
    std::vector<Moved> entries;
    for (const std::size_t entry : tiff.Entries(directory))
        entries.push_back({tiff.Tag(entry), {tiff.Long(entry), tiff.Long(entry + 4), tiff.Long(entry + 8)}});
    std::stable_sort(entries.begin(), entries.end(), [](const Moved& a, const Moved& b) { return a.tag < b.tag; });
    std::size_t to = directory + 2;
    for (const Moved& moved : entries) {
        for (int word = 0; word < 3; ++word)
            tiff.SetLong(to + 4 * std::size_t(word), moved.words[word]);
        to += TiffType::ClassicEntryBytes;
    }
}

// Where the first directory's Exif and GPS entries each lead to the directory whose tags
// plainly say the other's role, turns them round; where it has one of the two, leading to
// a directory whose tags plainly say the other's role, makes it the other's. So each
// directory is read in its own role (as a TIFF copy carries them), and keeps what is of it.
void PointEachAtItsRole(TiffBlock& tiff, std::size_t first)
{
    std::size_t exif = 0;
    std::size_t gps = 0;
    bool anyExif = false;
    bool anyGps = false;
    for (const std::size_t entry : tiff.Entries(first)) {
        anyExif = anyExif || tiff.Tag(entry) == TiffTag::ExifDirectory;
        anyGps = anyGps || tiff.Tag(entry) == TiffTag::GpsDirectory;
        std::size_t& pointer = tiff.Tag(entry) == TiffTag::ExifDirectory ? exif : gps;
        if ((tiff.Tag(entry) == TiffTag::ExifDirectory || tiff.Tag(entry) == TiffTag::GpsDirectory)
            && tiff.Count(entry) == 1 && pointer == 0)
            pointer = entry;
    }
    std::uint32_t exifAt = 0;
    std::uint32_t gpsAt = 0;
    // Both values are whole LONGs in their entries, so each can take the other's.
    const auto isLong = [&tiff](std::size_t entry) {
        return entry != 0 && (tiff.EntryType(entry) == TiffType::LongType || tiff.EntryType(entry) == TiffType::IfdType);
    };
    const bool exifRead = isLong(exif) && tiff.UnsignedValue(exif, exifAt);
    const bool gpsRead = isLong(gps) && tiff.UnsignedValue(gps, gpsAt);
    if (exifRead && gpsRead) {
        if (RoleOf(tiff, exifAt) == Role::Gps && RoleOf(tiff, gpsAt) == Role::Exif) {
            tiff.SetLong(exif + 8, gpsAt);
            tiff.SetLong(gps + 8, exifAt);
        }
    } else if (exifRead && !anyGps && RoleOf(tiff, exifAt) == Role::Gps) {
        tiff.SetShort(exif, TiffTag::GpsDirectory);
        SortEntries(tiff, first);
    } else if (gpsRead && !anyExif && RoleOf(tiff, gpsAt) == Role::Exif) {
        tiff.SetShort(gps, TiffTag::ExifDirectory);
        SortEntries(tiff, first);
    }
}

// One reading of the block: its directories walked once, what is broken left out. False
// when the first directory is.
bool ReadOnce(QByteArray& block, QStringList& leftOut)
{
    const bool exif = StartsAsExifBlock(block.constData(), std::size_t(block.size()));
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + ExifHeaderLength,
                   exif ? std::size_t(block.size()) - ExifHeaderLength : 0);
    DirectoryWalk walk(tiff);
    if (exif && tiff.ReadByteOrder())
        PointEachAtItsRole(tiff, tiff.Long(4));
    if (!exif || !tiff.ReadByteOrder() || !walk.Read(tiff.Long(4), true))
        return false;
    walk.LeaveOutValuesOverDirectories();
    leftOut << walk.LeftOut();
    return true;
}

// What is left out changes what a directory's other tags say: a directory read in its role
// may say another once a broken entry is gone, and be left out when the copy is read again.
// The block is read until a reading changes nothing more; each one leaves out an entry or
// turns an entry to its role, so a few are enough for any photo's block.
constexpr int MostReadings = 8;

} // namespace

ValidExif ValidExif::From(const QByteArray& block)
{
    ValidExif sound;
    if (block.isEmpty())
        return sound;
    QByteArray edited = block;
    QStringList leftOut;
    for (int reading = 0; reading < MostReadings; ++reading) {
        const QByteArray before = edited;
        const int said = leftOut.size();
        if (!ReadOnce(edited, leftOut)) {
            sound.leftOut = QStringLiteral("its Exif metadata is broken from its first directory");
            return sound;
        }
        if (edited == before && leftOut.size() == said)
            break;
    }
    leftOut.removeDuplicates();
    sound.block = edited;
    sound.leftOut = leftOut.join(QStringLiteral(", "));
    return sound;
}
