#include "formats/metadata/PhotoshopResources.h"

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/IptcIim.h"

namespace {

// The pictures of the pixels before, in the two layouts editors have written.
constexpr quint16 OldThumbnail = 0x0409;
constexpr quint16 Thumbnail = 0x040C;
// What a JPEG segment holds after its header.
constexpr int MostBytesPerSegment = 0xFFFF - 2 - 14;

// Resources hold their numbers most significant byte first.
quint32 BigEndian(const QByteArray& bytes, int at, int length)
{
    return quint32(ByteOrder::Read(bytes.constData() + at, length, true));
}

// The resource of the digest of the datasets; empty when there is none.
QByteArray DigestOf(const IptcIim& iptc)
{
    return iptc.datasets.isEmpty() || iptc.digest.isEmpty()
               ? QByteArray()
               : PhotoshopResources::Bytes({"8BIM", PhotoshopResources::DigestResource, QByteArray(2, '\0'), iptc.digest});
}

// kept with the datasets and their digest, as a JPEG's segments hold them.
QByteArray Joined(const QByteArray& kept, const IptcIim& iptc)
{
    if (iptc.datasets.isEmpty())
        return kept;
    return kept + PhotoshopResources::Bytes({"8BIM", PhotoshopResources::IptcResource, QByteArray(2, '\0'), iptc.datasets})
           + DigestOf(iptc);
}

} // namespace

std::vector<PhotoshopResources::Resource> PhotoshopResources::Read(const QByteArray& bytes, int& end)
{
    std::vector<Resource> resources;
    const int size = bytes.size();
    int at = 0;
    // A resource takes at least its signature, number, an empty name and its size.
    while (size - at >= 12) {
        const int nameBytes = (1 + uchar(bytes[at + 6]) + 1) & ~1;
        if (size - at - 6 - nameBytes < 4)
            break;
        const quint32 length = BigEndian(bytes, at + 6 + nameBytes, 4);
        const int dataAt = at + 6 + nameBytes + 4;
        if (quint32(size - dataAt) < length)
            break;
        resources.push_back({bytes.mid(at, 4), quint16(BigEndian(bytes, at + 4, 2)), bytes.mid(at + 6, nameBytes),
                             bytes.mid(dataAt, int(length))});
        at = dataAt + int(length) + int(length % 2);
    }
    end = std::min(at, size);
    return resources;
}

QByteArray PhotoshopResources::Bytes(const Resource& resource)
{
    QByteArray bytes = resource.signature + ByteOrder::Number(resource.number, 2, true) + resource.name
                       + ByteOrder::Number(quint32(resource.data.size()), 4, true) + resource.data;
    if (resource.data.size() % 2)
        bytes.append('\0');
    return bytes;
}

bool PhotoshopResources::Is(const Resource& resource, quint16 number)
{
    return resource.signature == "8BIM" && resource.number == number;
}

QByteArray PhotoshopResources::Kept(const QByteArray& resources)
{
    int end = 0;
    QByteArray kept;
    for (const Resource& resource : Read(resources, end))
        if (!Is(resource, IptcResource) && !Is(resource, DigestResource) && !Is(resource, OldThumbnail)
            && !Is(resource, Thumbnail))
            kept += Bytes(resource);
    return kept;
}

QByteArray PhotoshopResources::TiffValue(const QByteArray& kept, const IptcIim& iptc, const QByteArray& toolkits)
{
    if (!iptc.datasets.isEmpty())
        return kept + DigestOf(iptc);
    int end = 0;
    QByteArray value = kept;
    for (const Resource& resource : Read(toolkits, end))
        if (Is(resource, DigestResource))
            value += Bytes(resource);
    return value;
}

QList<QByteArray> PhotoshopResources::JpegPayloads(const QByteArray& kept, const IptcIim& iptc)
{
    // Resources kept whole within a segment where they fit: some readers take each
    // segment's on their own.
    int end = 0;
    QList<QByteArray> payloads;
    QByteArray payload;
    for (const Resource& resource : Read(Joined(kept, iptc), end)) {
        const QByteArray bytes = Bytes(resource);
        if (!payload.isEmpty() && payload.size() + bytes.size() > MostBytesPerSegment) {
            payloads.append(IptcIim::PhotoshopHeader() + payload);
            payload.clear();
        }
        payload += bytes;
        // One larger than a segment runs on into the next, as editors write it.
        while (payload.size() > MostBytesPerSegment) {
            payloads.append(IptcIim::PhotoshopHeader() + payload.left(MostBytesPerSegment));
            payload.remove(0, MostBytesPerSegment);
        }
    }
    if (!payload.isEmpty())
        payloads.append(IptcIim::PhotoshopHeader() + payload);
    return payloads;
}
