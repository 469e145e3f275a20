#include "formats/metadata/IptcIim.h"

namespace {

constexpr quint16 IptcResource = 0x0404;
constexpr quint16 DigestResource = 0x0425;
// Each dataset begins with this byte.
constexpr char DatasetMarker = 0x1C;

quint32 BigEndian(const QByteArray& bytes, int at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

void AppendBigEndian(QByteArray& bytes, quint32 value, int length)
{
    for (int i = length - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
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

// One resource: its signature, number, a name (a length byte and the bytes, padded to an
// even count; here always empty) and its data, padded likewise.
QByteArray Resource(quint16 number, const QByteArray& data)
{
    QByteArray resource("8BIM");
    AppendBigEndian(resource, number, 2);
    resource.append(2, '\0');
    AppendBigEndian(resource, quint32(data.size()), 4);
    resource.append(data);
    if (data.size() % 2)
        resource.append('\0');
    return resource;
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
    // A resource takes at least its signature, number, an empty name and its size.
    while (size - at >= 12) {
        const bool ours = resources.mid(at, 4) == "8BIM";
        const auto number = quint16(BigEndian(resources, at + 4, 2));
        const int nameBytes = (1 + uchar(resources[at + 6]) + 1) & ~1;
        if (size - at - 6 - nameBytes < 4)
            break;
        const quint32 length = BigEndian(resources, at + 6 + nameBytes, 4);
        const int dataAt = at + 6 + nameBytes + 4;
        if (quint32(size - dataAt) < length)
            break;
        if (ours && number == IptcResource && !found) {
            found = true;
            datasets = resources.mid(dataAt, int(length));
        } else if (ours && number == IptcResource) {
            foundAgain = foundAgain || length > 0;
        } else if (ours && number == DigestResource && length == DigestLength) {
            digest = resources.mid(dataAt, int(length));
        }
        at = dataAt + int(length) + int(length % 2);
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

QByteArray IptcIim::JpegPayload() const
{
    if (datasets.isEmpty())
        return QByteArray();
    QByteArray payload = PhotoshopHeader() + Resource(IptcResource, datasets);
    if (!digest.isEmpty())
        payload += Resource(DigestResource, digest);
    return payload;
}
