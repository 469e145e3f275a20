#include "formats/metadata/IptcIim.h"

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/PhotoshopResources.h"

namespace {

// Each dataset begins with this byte.
constexpr char DatasetMarker = 0x1C;

// IPTC-IIM and Photoshop resources hold their numbers most significant byte first.
quint32 BigEndian(const QByteArray& bytes, int at, int length)
{
    return quint32(ByteOrder::Read(bytes.constData() + at, length, true));
}

bool AllZero(const QByteArray& bytes, int from)
{
    for (int at = from; at < bytes.size(); ++at)
        if (bytes[at] != 0)
            return false;
    return true;
}

// Whether the datasets run from the first byte to the last, each within the bytes: a
// marker, record and dataset numbers, a length of two bytes or, with its top bit set, the
// count of the bytes (up to four) of a longer one, then the value. Zeros may pad the end.
bool WellFormed(const QByteArray& datasets)
{
    const int size = datasets.size();
    for (int at = 0; at < size;) {
        if (datasets[at] == 0)
            return AllZero(datasets, at);
        if (datasets[at] != DatasetMarker || size - at < 5)
            return false;
        quint32 length = BigEndian(datasets, at + 3, 2);
        int header = 5;
        if (length & 0x8000) {
            const int lengthBytes = int(length & 0x7FFF);
            if (lengthBytes < 1 || lengthBytes > 4 || size - at - 5 < lengthBytes)
                return false;
            length = BigEndian(datasets, at + 5, lengthBytes);
            header += lengthBytes;
        }
        if (quint32(size - at - header) < length)
            return false;
        at += header + int(length);
    }
    return true;
}

} // namespace

const QByteArray& IptcIim::PhotoshopHeader()
{
    static const QByteArray header("Photoshop 3.0", 14);
    return header;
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
    const int size = resources.size();
    int at = 0;
    for (const PhotoshopResources::Resource& resource : PhotoshopResources::Read(resources, at)) {
        const bool iptcResource = PhotoshopResources::Is(resource, PhotoshopResources::IptcResource);
        if (iptcResource && !found) {
            found = true;
            datasets = resource.data;
        } else if (iptcResource) {
            foundAgain = foundAgain || !resource.data.isEmpty();
        } else if (PhotoshopResources::Is(resource, PhotoshopResources::DigestResource)
                   && resource.data.size() == DigestLength) {
            digest = resource.data;
        }
    }
    IptcIim iptc;
    // Whatever follows what was read whole, or was not kept at all, may hold datasets too.
    if (!found && (cut || (at < size && !AllZero(resources, at)))) {
        const QString among = QStringLiteral("any IPTC-IIM metadata among its Photoshop resources, which are ");
        iptc.leftOut = cut ? among + QStringLiteral("larger than %1 MB").arg(MostResourceBytes >> 20)
                           : among + QStringLiteral("broken");
        return iptc;
    }
    iptc = FromDatasets(datasets);
    if (!iptc.datasets.isEmpty())
        iptc.digest = digest;
    // Readers that take a second block at all take it as a record of its own, which a copy
    // of one block would pass off as the whole.
    if (foundAgain && iptc.leftOut.isEmpty())
        iptc.leftOut = QStringLiteral("its IPTC-IIM metadata after the first block");
    return iptc;
}
