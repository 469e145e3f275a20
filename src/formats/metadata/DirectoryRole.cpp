#include "formats/metadata/DirectoryRole.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "formats/metadata/TiffTag.h"
#include "formats/metadata/TiffType.h"

namespace {

// Whether the tag is one of an Exif directory's own (their numbers lie in these runs).
bool IsExifTag(std::uint16_t tag)
{
    static const std::pair<std::uint16_t, std::uint16_t> runs[] = {
        {0x829A, 0x829D}, {0x8822, 0x8835}, {0x9000, 0x9405}, {0xA000, 0xA004}, {0xA20B, 0xA217},
        {0xA300, 0xA302}, {0xA401, 0xA40C}, {0xA420, 0xA43C}, {0xA460, 0xA462}, {0xA500, 0xA500},
    };
    return std::any_of(std::begin(runs), std::end(runs),
                       [tag](const auto& run) { return tag >= run.first && tag <= run.second; });
}

QString NameOf(DirectoryRole::Kind kind)
{
    switch (kind) {
    case DirectoryRole::Kind::Exif: return QStringLiteral("Exif");
    case DirectoryRole::Kind::Gps: return QStringLiteral("GPS");
    case DirectoryRole::Kind::Interoperability: return QStringLiteral("interoperability");
    case DirectoryRole::Kind::Picture: return QStringLiteral("picture layout");
    case DirectoryRole::Kind::Unsaid: break;
    }
    return QStringLiteral("unknown");
}

} // namespace

// GPS and interoperability directories share the numbers 1 and 2: a latitude's reference
// of two characters and a latitude of fractions (of any count: the interoperability
// version is never one) are GPS, an index and a version of other types are
// interoperability. The numbers from the new subfile type to the last of the colour tags
// lay out or describe a picture.
DirectoryRole::Kind DirectoryRole::OfEntry(std::uint16_t tag, std::uint16_t type, std::uint64_t count)
{
    if (PointsAtADirectory(tag, type))
        return Kind::Unsaid;
    if (tag == 0x0001)
        return type == TiffType::AsciiType && count == 2 ? Kind::Gps : Kind::Interoperability;
    if (tag == 0x0002)
        return type == TiffType::RationalType ? Kind::Gps : Kind::Interoperability;
    if (tag <= TiffTag::LastGps)
        return Kind::Gps;
    if (TiffTag::IsInteroperability(tag))
        return Kind::Interoperability;
    if (IsExifTag(tag))
        return Kind::Exif;
    if (tag >= 254 && tag <= 532)
        return Kind::Picture;
    return Kind::Unsaid;
}

bool DirectoryRole::PointsAtADirectory(std::uint16_t tag, std::uint16_t type)
{
    return type == TiffType::IfdType || tag == TiffTag::ExifDirectory || tag == TiffTag::GpsDirectory
           || tag == TiffTag::InteroperabilityDirectory || tag == TiffTag::SubDirectories;
}

// The numbers 1 and 2 are a GPS and an interoperability directory's both: their types tell
// the two roles apart where a directory's is to be heard, but in a directory of either
// role they are that role's (a reference of more characters than two is still a GPS one).
bool DirectoryRole::BelongsElsewhere(std::uint16_t tag, Kind entry, Kind directory)
{
    if (entry == Kind::Unsaid || entry == directory)
        return false;
    const bool sharedNumber = tag == 0x0001 || tag == 0x0002;
    return !(sharedNumber && (directory == Kind::Gps || directory == Kind::Interoperability));
}

void DirectoryRole::Hear(std::uint16_t tag, std::uint16_t type, std::uint64_t count)
{
    const Kind kind = OfEntry(tag, type, count);
    if (kind != Kind::Unsaid)
        ++heard_[int(kind)];
}

DirectoryRole::Kind DirectoryRole::Said() const
{
    const int* most = std::max_element(std::begin(heard_), std::end(heard_));
    if (*most == 0 || std::count(std::begin(heard_), std::end(heard_), *most) > 1)
        return Kind::Unsaid;
    return Kind(most - std::begin(heard_));
}

QString DirectoryRole::UncarriedDirectory(Kind entry)
{
    return QStringLiteral("the directory its %1 entry leads to, whose tags are not %1 ones").arg(NameOf(entry));
}

QString DirectoryRole::Misplaced(int count, Kind entries, Kind directory)
{
    return QStringLiteral("%1 %2 %3 in its %4 directory, where a copy cannot carry %5")
        .arg(count)
        .arg(NameOf(entries), count == 1 ? QStringLiteral("entry") : QStringLiteral("entries"), NameOf(directory),
             count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}
