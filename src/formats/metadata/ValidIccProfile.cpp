#include "formats/metadata/ValidIccProfile.h"

#include <cstdint>

#include "formats/metadata/ByteOrder.h"

namespace {

constexpr std::uint64_t HeaderBytes = 128;
constexpr std::uint64_t TagEntryBytes = 12;
constexpr std::uint32_t ProfileSignature = 0x61637370; // "acsp"

// The lookup-table types whose grid the colour engine allocates from their declared
// dimensions.
constexpr std::uint32_t EightBitTable = 0x6D667431;   // "mft1"
constexpr std::uint32_t SixteenBitTable = 0x6D667432; // "mft2"
constexpr std::uint32_t AToBTable = 0x6D414220;       // "mAB "
constexpr std::uint32_t BToATable = 0x6D424120;       // "mBA "
constexpr std::uint32_t Curve = 0x63757276;           // "curv"

// Before the tables of an 8- or 16-bit table's curves and grid: its type, channels and
// grid points, and a 3 x 3 matrix; the 16-bit one then gives its curves' entries.
constexpr std::uint64_t EightBitTableHeader = 48;
constexpr std::uint64_t SixteenBitTableHeader = 52;
constexpr std::uint64_t EightBitCurveEntries = 256;
// An A-to-B or B-to-A table's type, channels and five offsets; its grid's header: the points
// along each of up to 16 dimensions, the bytes of a grid value and three bytes of padding.
constexpr std::uint64_t ElementTableHeader = 32;
constexpr std::uint64_t GridOffsetField = 24;
constexpr std::uint64_t GridDimensions = 16;
constexpr std::uint64_t GridHeader = 20;
// A curve's type and its count of 16-bit entries.
constexpr std::uint64_t CurveHeader = 12;

// The bytes of a grid of outputs values of bytesEach at each of its points, pointsAlong(d)
// along dimension d; counted only as far as it takes to pass limit, so nothing overflows.
template <typename PointsAlong>
std::uint64_t GridBytes(PointsAlong pointsAlong, std::uint64_t dimensions, std::uint64_t outputs,
                        std::uint64_t bytesEach, std::uint64_t limit)
{
    std::uint64_t bytes = outputs * bytesEach;
    for (std::uint64_t d = 0; d < dimensions && bytes <= limit; ++d)
        bytes *= pointsAlong(d);
    return bytes;
}

// An 8- or 16-bit table: its input curves, grid and output curves follow its header.
bool HoldsItsTable(const ByteOrder::Reader& profile, std::uint64_t at, std::uint64_t size, bool sixteenBit)
{
    const std::uint64_t header = sixteenBit ? SixteenBitTableHeader : EightBitTableHeader;
    if (size < header)
        return false;
    const std::uint64_t inputs = profile.Byte(at + 8);
    const std::uint64_t outputs = profile.Byte(at + 9);
    const std::uint64_t points = profile.Byte(at + 10);
    const std::uint64_t valueBytes = sixteenBit ? 2 : 1;
    const std::uint64_t inputEntries = sixteenBit ? profile.Short(at + 48) : EightBitCurveEntries;
    const std::uint64_t outputEntries = sixteenBit ? profile.Short(at + 50) : EightBitCurveEntries;
    const std::uint64_t room = size - header;
    const std::uint64_t curves = (inputs * inputEntries + outputs * outputEntries) * valueBytes;
    return curves <= room
           && GridBytes([points](std::uint64_t) { return points; }, inputs, outputs, valueBytes, room) <= room - curves;
}

// An A-to-B or B-to-A table: its grid, when it has one, lies inside it whole.
bool HoldsItsGrid(const ByteOrder::Reader& profile, std::uint64_t at, std::uint64_t size)
{
    if (size < ElementTableHeader)
        return false;
    const std::uint64_t inputs = profile.Byte(at + 8);
    const std::uint64_t outputs = profile.Byte(at + 9);
    const std::uint64_t grid = profile.Long(at + GridOffsetField);
    if (grid == 0)
        return true;
    if (grid > size || size - grid < GridHeader || inputs > GridDimensions)
        return false;
    const std::uint64_t valueBytes = profile.Byte(at + grid + GridDimensions);
    if (valueBytes != 1 && valueBytes != 2)
        return false;
    const std::uint64_t room = size - grid - GridHeader;
    const auto pointsAlong = [&profile, at, grid](std::uint64_t d) { return profile.Byte(at + grid + d); };
    return GridBytes(pointsAlong, inputs, outputs, valueBytes, room) <= room;
}

bool HoldsItsEntries(const ByteOrder::Reader& profile, std::uint64_t at, std::uint64_t size)
{
    return size >= CurveHeader && profile.Long(at + 8) <= (size - CurveHeader) / 2;
}

bool HoldsWhatItDeclares(const ByteOrder::Reader& profile, std::uint64_t at, std::uint64_t size)
{
    if (size < 4)
        return true;
    switch (profile.Long(at)) {
    case EightBitTable:
        return HoldsItsTable(profile, at, size, false);
    case SixteenBitTable:
        return HoldsItsTable(profile, at, size, true);
    case AToBTable:
    case BToATable:
        return HoldsItsGrid(profile, at, size);
    case Curve:
        return HoldsItsEntries(profile, at, size);
    default:
        return true;
    }
}

// The size the profile declares when its header, tag table and tags are valid, else 0. A
// profile holds its numbers most significant byte first.
std::uint64_t ValidSize(const ByteOrder::Reader& profile)
{
    if (profile.Size() < HeaderBytes + 4)
        return 0;
    const std::uint64_t declared = profile.Long(0);
    if (declared < HeaderBytes + 4 || declared > profile.Size() || profile.Long(36) != ProfileSignature)
        return 0;
    const std::uint64_t tags = profile.Long(HeaderBytes);
    if (tags > (declared - HeaderBytes - 4) / TagEntryBytes)
        return 0;
    for (std::uint64_t tag = 0; tag < tags; ++tag) {
        const std::uint64_t entry = HeaderBytes + 4 + tag * TagEntryBytes;
        const std::uint64_t at = profile.Long(entry + 4);
        const std::uint64_t size = profile.Long(entry + 8);
        if (at > declared || size > declared - at || !HoldsWhatItDeclares(profile, at, size))
            return 0;
    }
    return declared;
}

} // namespace

ValidIccProfile ValidIccProfile::From(const QByteArray& bytes)
{
    ValidIccProfile valid;
    if (bytes.isEmpty())
        return valid;
    const std::uint64_t size = ValidSize(ByteOrder::Reader(bytes, 0, true));
    if (size == 0)
        valid.leftOut = QStringLiteral("its ICC profile is broken");
    else
        valid.profile = bytes.left(int(size));
    return valid;
}
