#include "formats/metadata/PhotoshopResources.h"

#include <algorithm>
#include <iterator>

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/IptcIim.h"

namespace {

// Resources a copy leaves behind, by number under whatever signature: the pictures of the
// pixels before, in the two layouts editors have written, copies of metadata a copy writes
// in places of its own (the ICC profile, Exif, XMP) and the digest of the datasets, which
// would say what the photo said before.
constexpr quint16 LeftBehind[] = {0x0409, 0x040C, 0x040F, 0x0422, 0x0423, 0x0424, PhotoshopResources::DigestResource};
// What a JPEG segment holds after its header.
constexpr int MostBytesPerSegment = 0xFFFF - 2 - 14;
// The signatures under which editors have written resources. Readers stop at a resource
// under any other, and take those after it for broken.
const char* const Signatures[] = {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};

bool KnownSignature(const char* signature)
{
    return std::any_of(std::begin(Signatures), std::end(Signatures),
                       [signature](const char* known) { return std::equal(known, known + 4, signature); });
}

bool KnownSignatureAt(const QByteArray& bytes, int at)
{
    return at >= 0 && bytes.size() - at >= 4 && KnownSignature(bytes.constData() + at);
}

bool LeftBehindByNumber(const PhotoshopResources::Resource& resource)
{
    return std::any_of(std::begin(LeftBehind), std::end(LeftBehind),
                       [&resource](quint16 number) { return resource.number == number; });
}

// Datasets under a signature other than the program's own: not the ones a copy checks and
// writes itself, and carried as they are they would pass for them.
bool UncheckedIptc(const PhotoshopResources::Resource& resource)
{
    return resource.number == PhotoshopResources::IptcResource && !PhotoshopResources::Is(resource, resource.number);
}

// phrase, for resources where the IPTC-IIM metadata was looked for and not found, with it.
QString WithIptcAmong(const QString& phrase, bool iptcAmong)
{
    return iptcAmong ? phrase + QStringLiteral(", and any IPTC-IIM metadata among them") : phrase;
}

// The resources that copy metadata a photo may hold in a place of its own, and what each is
// called, with whether the photo holds it there.
struct Copy
{
    quint16 number;
    const char* kind;
    bool PhotoshopResources::Own::*own;
};
constexpr Copy Copies[] = {{0x0424, "XMP metadata", &PhotoshopResources::Own::xmp},
                           {0x0422, "Exif metadata", &PhotoshopResources::Own::exif},
                           {0x040F, "ICC profile", &PhotoshopResources::Own::profile}};

// The resource of the digest of the datasets; empty when there is none.
QByteArray DigestOf(const IptcIim& iptc)
{
    return iptc.datasets.isEmpty() || iptc.digest.isEmpty()
               ? QByteArray()
               : PhotoshopResources::Bytes({"8BIM", PhotoshopResources::DigestResource, QByteArray(2, '\0'), iptc.digest});
}

// kept with the datasets and their digest, as a JPEG's segments hold them: the datasets
// first, where readers that stop early look for them.
QByteArray Joined(const QByteArray& kept, const IptcIim& iptc)
{
    if (iptc.datasets.isEmpty())
        return kept;
    return PhotoshopResources::Bytes({"8BIM", PhotoshopResources::IptcResource, QByteArray(2, '\0'), iptc.datasets})
           + DigestOf(iptc) + kept;
}

} // namespace

std::vector<PhotoshopResources::Resource> PhotoshopResources::Read(const QByteArray& bytes, int& end)
{
    std::vector<Resource> resources;
    // Resources hold their numbers most significant byte first.
    const ByteOrder::Reader numbers(bytes, 0, true);
    const int size = bytes.size();
    int at = 0;
    // A resource takes at least its signature, number, an empty name and its size.
    while (size - at >= 12) {
        const int nameBytes = (1 + uchar(bytes[at + 6]) + 1) & ~1;
        if (size - at - 6 - nameBytes < 4)
            break;
        const quint32 length = numbers.Long(std::size_t(at + 6 + nameBytes));
        const int dataAt = at + 6 + nameBytes + 4;
        if (quint32(size - dataAt) < length)
            break;
        resources.push_back({bytes.mid(at, 4), numbers.Short(std::size_t(at + 4)), bytes.mid(at + 6, nameBytes),
                             bytes.mid(dataAt, int(length))});
        at = dataAt + int(length) + int(length % 2);
        // Some writers leave out the byte that pads odd data: the next resource begins on it.
        if (length % 2 && !KnownSignatureAt(bytes, at) && KnownSignatureAt(bytes, at - 1))
            --at;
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

bool PhotoshopResources::Known(const Resource& resource)
{
    return resource.signature.size() == 4 && KnownSignature(resource.signature.constData());
}

QByteArray PhotoshopResources::Kept(const QByteArray& resources)
{
    int end = 0;
    QByteArray kept;
    for (const Resource& resource : Read(resources, end))
        if (Known(resource) && !LeftBehindByNumber(resource) && resource.number != IptcResource)
            kept += Bytes(resource);
    return kept;
}

QStringList PhotoshopResources::LeftOut(const QByteArray& resources, bool cut, bool iptcAmong)
{
    int end = 0;
    const std::vector<Resource> read = Read(resources, end);
    QStringList leftOut;
    if (!std::all_of(read.begin(), read.end(), Known))
        leftOut << QStringLiteral("its Photoshop resources under a signature other programs do not read");
    if (std::any_of(read.begin(), read.end(), [](const Resource& resource) { return Known(resource) && UncheckedIptc(resource); }))
        leftOut << QStringLiteral("its IPTC-IIM metadata under an older Photoshop signature");
    const bool iptcRead = std::any_of(read.begin(), read.end(),
                                      [](const Resource& resource) { return Is(resource, IptcResource); });
    // Zeros may pad the end.
    const bool broken = std::any_of(resources.begin() + end, resources.end(), [](char c) { return c != 0; });
    if (cut || broken)
        leftOut << WithIptcAmong(
            cut ? QStringLiteral("its Photoshop resources beyond the first %1 MB").arg(IptcIim::MostResourceBytes >> 20)
                : QStringLiteral("its Photoshop resources from the first broken one on"),
            iptcAmong && !iptcRead);
    return leftOut;
}

QStringList PhotoshopResources::CopiesOnlyLeftOut(const QByteArray& resources, const Own& own)
{
    int end = 0;
    const std::vector<Resource> read = Read(resources, end);
    QStringList leftOut;
    // Under a signature no program reads, a copy is named with its like already.
    for (const Copy& copy : Copies)
        if (!(own.*copy.own) && std::any_of(read.begin(), read.end(), [&copy](const Resource& resource) {
                return Known(resource) && resource.number == copy.number;
            }))
            leftOut << QStringLiteral("its %1 kept only inside its Photoshop resources, which a copy does not carry")
                           .arg(QLatin1String(copy.kind));
    return leftOut;
}

QString PhotoshopResources::LeftOutUnread(bool iptcAmong)
{
    return WithIptcAmong(QStringLiteral("its Photoshop resources, which lie where no reader finds them"), iptcAmong);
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
