#include "formats/metadata/IptcIim.h"

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/PhotoshopResources.h"

namespace {

// Each dataset begins with this byte.
constexpr char DatasetMarker = 0x1C;

bool AllZero(const QByteArray& bytes, int from)
{
    for (int at = from; at < bytes.size(); ++at)
        if (bytes[at] != 0)
            return false;
    return true;
}

// The datasets without the zeros that may pad their end (to an even count in a resource, to
// whole values in a TIFF tag), which two copies of them may differ in.
QByteArray Unpadded(const QByteArray& datasets)
{
    int size = datasets.size();
    while (size > 0 && datasets[size - 1] == 0)
        --size;
    return datasets.left(size);
}

bool Absent(const IptcIim& iptc)
{
    return iptc.datasets.isEmpty() && iptc.leftOut.isEmpty();
}

// Whether the datasets run from the first byte to the last, each within the bytes: a
// marker, record and dataset numbers, a length of two bytes or, with its top bit set, the
// count of the bytes (up to four) of a longer one, then the value. Zeros may pad the end.
bool WellFormed(const QByteArray& datasets)
{
    const int size = datasets.size();
    // IPTC-IIM holds its numbers most significant byte first.
    const ByteOrder::Reader numbers(datasets, 0, true);
    for (int at = 0; at < size;) {
        if (datasets[at] == 0)
            return AllZero(datasets, at);
        if (datasets[at] != DatasetMarker || size - at < 5)
            return false;
        quint32 length = numbers.Short(std::size_t(at + 3));
        int header = 5;
        if (length & 0x8000) {
            const int lengthBytes = int(length & 0x7FFF);
            if (lengthBytes < 1 || lengthBytes > 4 || size - at - 5 < lengthBytes)
                return false;
            length = quint32(numbers.Number(std::size_t(at + 5), lengthBytes));
            header += lengthBytes;
        }
        if (quint32(size - at - header) < length)
            return false;
        at += header + int(length);
    }
    return true;
}

} // namespace

QByteArray IptcIim::PhotoshopHeader()
{
    // With its terminating zero.
    return QByteArrayLiteral("Photoshop 3.0\0");
}

bool IptcIim::StartsAsPhotoshopResources(const QByteArray& payload)
{
    return payload.startsWith(PhotoshopHeader());
}

IptcIim IptcIim::FromDatasets(const QByteArray& datasets)
{
    IptcIim iptc;
    if (datasets.isEmpty())
        return iptc;
    if (datasets.size() > MostBytes)
        iptc.leftOut = QStringLiteral("its IPTC-IIM metadata is larger than %1 KB").arg(MostBytes / 1024);
    else if (!WellFormed(datasets))
        iptc = Broken();
    else
        iptc.datasets = datasets;
    return iptc;
}

IptcIim IptcIim::Broken()
{
    IptcIim iptc;
    iptc.leftOut = QStringLiteral("its IPTC-IIM metadata is broken");
    return iptc;
}

IptcIim IptcIim::FromPhotoshopResources(const QByteArray& resources, bool cut)
{
    QByteArray datasets;
    QByteArray digest;
    bool found = false;
    bool foundAgain = false;
    int at = 0;
    for (const PhotoshopResources::Resource& resource : PhotoshopResources::Read(resources, at)) {
        const bool iptcResource = PhotoshopResources::Is(resource, PhotoshopResources::IptcResource);
        if (iptcResource && !found) {
            found = true;
            datasets = resource.data;
        } else if (iptcResource) {
            // A block again with the same datasets adds nothing.
            foundAgain = foundAgain || Unpadded(resource.data) != Unpadded(datasets);
        } else if (PhotoshopResources::Is(resource, PhotoshopResources::DigestResource)
                   && resource.data.size() == DigestLength) {
            digest = resource.data;
        }
    }
    // Whatever follows what was read whole, or was not kept at all, may hold datasets too:
    // the resources' phrase (PhotoshopResources::LeftOut) names them with what it names.
    if (!found && (cut || (at < resources.size() && !AllZero(resources, at))))
        return IptcIim();
    IptcIim iptc = FromDatasets(datasets);
    if (!iptc.datasets.isEmpty())
        iptc.digest = digest;
    // Readers that take a second block at all take it as a record of its own, which a copy
    // of one block would pass off as the whole.
    if (foundAgain && iptc.leftOut.isEmpty())
        iptc.leftOut = QStringLiteral("its IPTC-IIM metadata after the first block");
    return iptc;
}

IptcIim IptcIim::FirstOf(const IptcIim& first, const IptcIim& second)
{
    if (Absent(second))
        return first;
    if (Absent(first))
        return second;
    const bool secondOnlyWhole = first.datasets.isEmpty() && !second.datasets.isEmpty();
    IptcIim kept = secondOnlyWhole ? second : first;
    const IptcIim& other = secondOnlyWhole ? first : second;
    // Neither whole: the first's phrase tells the loss.
    if (kept.datasets.isEmpty())
        return kept;
    if (other.leftOut.isEmpty() && Unpadded(other.datasets) == Unpadded(kept.datasets)) {
        if (kept.digest.isEmpty())
            kept.digest = other.digest;
        return kept;
    }
    if (kept.leftOut.isEmpty())
        kept.leftOut = QStringLiteral("a second, differing copy of its IPTC-IIM metadata");
    return kept;
}
