/*
 * Gathers XMP from a JPEG's APP1 payloads and cuts packets into such payloads again. Keep has to
 * see the payloads first: it stores the standard packet and files extended chunks under their
 * digest in extended_, in the order they come. Extended and HoldsChunksApartFrom then answer from
 * that table alone. Payloads goes the other way, with the same headers and prefix layout.
 */
#include "formats/jpeg/JpegXmp.h"

#include <QCryptographicHash>
#include <algorithm>

#include "formats/metadata/JpegMarkerCodes.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/xmp/XmpBounds.h"

namespace {

using JpegMarkerCodes::LargestPayload;

// Both headers end with their terminating zero.
QByteArray StandardHeader()
{
    // The literal's implicit closing zero is not part of the array's size, so the written one
    // brings it to the 29 bytes MostStandardBytes leaves room for.
    return QByteArrayLiteral("http://ns.adobe.com/xap/1.0/\0");
}
QByteArray ExtendedHeader()
{
    return QByteArrayLiteral("http://ns.adobe.com/xmp/extension/\0");
}
// Digest, whole length and offset, after the header.
constexpr int ExtendedPrefix = JpegXmp::DigestLength + 8;
// 35 is the size of ExtendedHeader(), so the two must change together.
constexpr int ExtendedChunkBytes = LargestPayload - 35 - ExtendedPrefix;

} // namespace

bool JpegXmp::StartsAsPacket(const QByteArray& payload)
{
    return payload.startsWith(StandardHeader()) || payload.startsWith(ExtendedHeader());
}

void JpegXmp::Keep(const QByteArray& payload)
{
    if (payload.startsWith(StandardHeader())) {
        // The first packet is the photo's, as for every reader of the format.
        if (standard.isEmpty())
            standard = payload.mid(StandardHeader().size());
        else
            laterStandardPackets = true;
        return;
    }
    if (!payload.startsWith(ExtendedHeader()) || payload.size() < ExtendedHeader().size() + ExtendedPrefix)
        return;
    const char* prefix = payload.constData() + ExtendedHeader().size();
    const QByteArray digest(prefix, DigestLength);
    const QByteArray data = payload.mid(ExtendedHeader().size() + ExtendedPrefix);
    // A chunk left out does not raise the total, so a smaller one after it may still fit. The test
    // comes before extended_[digest], which would create an entry without data.
    if (extendedBytes_ + data.size() > XmpBounds::MostBytes) {
        extendedCut_ = true;
        return;
    }
    extendedBytes_ += data.size();
    ExtendedChunks& chunks = extended_[digest];
    // The extended packet's length and offsets are most significant byte first.
    const ByteOrder::Reader numbers(payload, ExtendedHeader().size() + DigestLength, true);
    chunks.length = numbers.Long(0);
    chunks.chunks.push_back({numbers.Long(4), data});
}

QByteArray JpegXmp::Extended(const QByteArray& digest, QString& refused) const
{
    const auto found = extended_.constFind(digest);
    // Judged before anything is reserved: the length comes from the file, and the casts to int
    // below rely on the bound.
    if (found == extended_.constEnd() || found->length > quint32(XmpBounds::MostBytes)) {
        refused = found != extended_.constEnd() || extendedCut_
                      ? QStringLiteral("its extended XMP metadata is larger than %1 MB")
                            .arg(XmpBounds::MostBytes / (1024 * 1024))
                      : QStringLiteral("its extended XMP metadata is missing");
        return QByteArray();
    }
    std::vector<Chunk> chunks = found->chunks;
    std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.offset < b.offset; });
    QByteArray whole;
    whole.reserve(int(found->length));
    // With 100 bytes at offset 0 and 50 at 100, a length of 150 is met. A second chunk at 0, or a
    // gap, ends the loop early and the length test below refuses the packet.
    for (const Chunk& chunk : chunks) {
        // Each chunk must continue where the ones before it ended, within the whole.
        if (chunk.offset != quint32(whole.size()) || chunk.data.size() > int(found->length) - whole.size())
            break;
        whole.append(chunk.data);
    }
    if (whole.size() != int(found->length)) {
        refused = QStringLiteral("its extended XMP metadata is incomplete");
        return QByteArray();
    }
    return whole;
}

bool JpegXmp::HoldsChunksApartFrom(const QByteArray& digest) const
{
    return extended_.size() > (extended_.contains(digest) ? 1 : 0);
}

QByteArray JpegXmp::Digest(const QByteArray& extended)
{
    return QCryptographicHash::hash(extended, QCryptographicHash::Md5).toHex().toUpper();
}

QList<QByteArray> JpegXmp::Payloads(const QByteArray& standard, const QByteArray& extended)
{
    QList<QByteArray> payloads{StandardHeader() + standard};
    const QByteArray digest = Digest(extended);
    // A packet one byte over ExtendedChunkBytes gives two chunks, the second with a single byte,
    // as mid stops at the end; an empty packet gives none.
    for (int offset = 0; offset < extended.size(); offset += ExtendedChunkBytes) {
        QByteArray chunk = ExtendedHeader() + digest;
        chunk.append(ByteOrder::Number(quint32(extended.size()), 4, true));
        chunk.append(ByteOrder::Number(quint32(offset), 4, true));
        payloads.append(chunk + extended.mid(offset, ExtendedChunkBytes));
    }
    return payloads;
}
