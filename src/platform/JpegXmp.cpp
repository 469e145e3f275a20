/*
 * Reads and rewrites the XMP metadata of a JPEG at segment level, without decoding the picture.
 * WalkSegments is the one parser: Read feeds it from a descriptor, Replace from the file held in
 * memory. Read passes Exif and XMP payloads to Keep, which sorts them, and Extended later joins
 * the chunks stored under one digest. For writing, Payloads cuts the metadata into pieces that fit
 * a segment, and Replace puts such pieces in place of the XMP segments the file had.
 */
#include "platform/JpegXmp.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/AtomicFileReplacement.h"
#include "platform/ImageCodecError.h"
#include "platform/OpenRegularFile.h"
#include "platform/TiffBlock.h"
#include "platform/XmpBounds.h"

namespace {

// Both headers end with their terminating zero.
const QByteArray StandardHeader("http://ns.adobe.com/xap/1.0/", 29);
const QByteArray ExtendedHeader("http://ns.adobe.com/xmp/extension/", 35);
constexpr int DigestLength = 32;
// Digest, whole length and offset, after the header.
constexpr int ExtendedPrefix = DigestLength + 8;
// A segment's two-byte length counts itself, which leaves 65,533 bytes for the payload.
constexpr int LargestPayload = 0xFFFF - 2;
// 65,533 - 35 - 40 = 65,458 bytes of data, so a full chunk with its header and prefix fills a
// segment exactly.
constexpr int ExtendedChunkBytes = LargestPayload - 35 - ExtendedPrefix;

constexpr unsigned char MarkerStart = 0xFF;
constexpr unsigned char StartOfScan = 0xDA;
constexpr unsigned char EndOfImage = 0xD9;
constexpr unsigned char App0 = 0xE0;
constexpr unsigned char App1 = 0xE1;

// These markers have no length field, so WalkSegments must step over their two bytes instead of
// reading a length after them.
bool StandsAlone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Reads length bytes at offset; fewer when the file ends first.
using ReadAt = std::function<QByteArray(qint64 offset, int length)>;

struct Segment
{
    unsigned char marker;
    // Where the marker starts and the whole segment's length with it.
    qint64 at;
    // The payload therefore starts at at + 4 and takes length - 4 bytes.
    qint64 length;
};

// Calls visit for each segment with a length before the picture data, in file order.
// False when the file is no JPEG or a segment runs past its end.
bool WalkSegments(const ReadAt& read, qint64 size, const std::function<void(const Segment&)>& visit)
{
    const QByteArray start = read(0, 2);
    if (start.size() != 2 || uchar(start[0]) != MarkerStart || uchar(start[1]) != 0xD8)
        return false;
    for (qint64 at = 2;;) {
        const QByteArray head = read(at, 4);
        // Two bytes are enough here, as an end marker may be the last thing in the file; the
        // length bytes are asked for only further down.
        if (head.size() < 2 || uchar(head[0]) != MarkerStart)
            return false;
        const auto marker = uchar(head[1]);
        if (marker == MarkerStart || StandsAlone(marker)) {
            // A repeated 0xFF is padding: moving on by one byte lets the next 0xFF be tried as the
            // marker's start.
            at += marker == MarkerStart ? 1 : 2;
            continue;
        }
        if (marker == StartOfScan || marker == EndOfImage)
            return true;
        if (head.size() < 4)
            return false;
        // Length bytes 01 02 mean 258, and with the marker's two bytes the segment takes 260.
        const qint64 length = 2 + ((qint64(uchar(head[2])) << 8) | uchar(head[3]));
        // Below 4 the field would not even cover itself, and the payload length the visitors
        // compute would be negative.
        if (length < 4 || at + length > size)
            return false;
        visit({marker, at, length});
        at += length;
    }
}

quint32 BigEndian(const char* bytes)
{
    // Without uchar, a byte above 0x7F could be sign-extended where char is signed and spoil the
    // higher bytes.
    return (quint32(uchar(bytes[0])) << 24) | (quint32(uchar(bytes[1])) << 16) | (quint32(uchar(bytes[2])) << 8)
           | quint32(uchar(bytes[3]));
}

void AppendBigEndian(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

bool IsXmpPayload(const QByteArray& payloadStart)
{
    return payloadStart.startsWith(StandardHeader) || payloadStart.startsWith(ExtendedHeader);
}

// The payload may not exceed LargestPayload, or the length would not fit its two bytes; Replace
// checks this before it calls.
QByteArray App1Segment(const QByteArray& payload)
{
    QByteArray segment;
    segment.reserve(payload.size() + 4);
    const int length = payload.size() + 2;
    segment.append(char(MarkerStart)).append(char(App1)).append(char(length >> 8)).append(char(length & 0xFF));
    return segment + payload;
}

// Writes bytes as the new content of path; 0 or the system's error code.
int WriteWhole(const QString& path, const QByteArray& bytes)
{
    try {
        AtomicFileReplacement replacement(path);
        // There is no O_CREAT: the temporary file must already exist once the replacement is
        // constructed, or this fails with ENOENT.
        const int descriptor = ::open(QFile::encodeName(replacement.TemporaryPath()).constData(),
                                      O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor < 0)
            return errno;
        for (qint64 written = 0; written < bytes.size();) {
            const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                // The error is saved before close, which may overwrite errno. A write that takes
                // nothing without an error is reported as a full disk, so the loop cannot spin.
                const int error = step < 0 ? errno : ENOSPC;
                ::close(descriptor);
                return error;
            }
            written += step;
        }
        // Some file systems report a failed write only on close, so this is checked before the
        // commit.
        if (::close(descriptor) != 0)
            return errno;
        replacement.Commit();
        return 0;
    } catch (const std::system_error& error) {
        return error.code().value();
    }
}

} // namespace

// The walk's result is not looked at: what was found before a damaged segment is still returned,
// and a file that is no JPEG gives an empty result.
JpegXmp JpegXmp::Read(int descriptor)
{
    JpegXmp found;
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return found;
    const qint64 size = status.st_size;
    const ReadAt read = [descriptor](qint64 offset, int length) {
        QByteArray bytes(length, Qt::Uninitialized);
        // pread leaves the descriptor's own position alone. A failed read becomes an empty array,
        // which the walk takes for the end of the file.
        const ssize_t got = ::pread(descriptor, bytes.data(), size_t(length), offset);
        bytes.resize(got > 0 ? int(got) : 0);
        return bytes;
    };
    WalkSegments(read, size, [&](const Segment& segment) {
        if (segment.marker != App1)
            return;
        const int payloadLength = int(segment.length - 4);
        // The longest header's length is enough to tell the kinds apart, so other App1 segments
        // are not read whole.
        const QByteArray start = read(segment.at + 4, std::min(payloadLength, int(ExtendedHeader.size())));
        const bool exif = StartsAsExifBlock(start.constData(), std::size_t(start.size()));
        // Keep overwrites the Exif block, so this test is what makes the first one stand.
        if ((exif && found.exifBlock.isEmpty()) || IsXmpPayload(start))
            found.Keep(read(segment.at + 4, payloadLength));
    });
    return found;
}

void JpegXmp::Keep(const QByteArray& payload)
{
    if (StartsAsExifBlock(payload.constData(), std::size_t(payload.size()))) {
        exifBlock = payload;
        return;
    }
    if (payload.startsWith(StandardHeader)) {
        // The first packet is the photo's, as for every reader of the format.
        if (standard.isEmpty())
            standard = payload.mid(StandardHeader.size());
        return;
    }
    // Read lets through only Exif and XMP payloads, so this one is an extended chunk. Under 35 +
    // 40 = 75 bytes its prefix is cut short and cannot be read.
    if (payload.size() < ExtendedHeader.size() + ExtendedPrefix)
        return;
    const char* prefix = payload.constData() + ExtendedHeader.size();
    const QByteArray digest(prefix, DigestLength);
    const QByteArray data = payload.mid(ExtendedHeader.size() + ExtendedPrefix);
    // The limit covers the chunks of all digests together. The flag lets Extended report a missing
    // digest as too large instead of absent.
    if (extendedBytes_ + data.size() > XmpBounds::MostBytes) {
        extendedCut_ = true;
        return;
    }
    extendedBytes_ += data.size();
    ExtendedChunks& chunks = extended_[digest];
    chunks.length = BigEndian(prefix + DigestLength);
    chunks.chunks.push_back({BigEndian(prefix + DigestLength + 4), data});
}

// An empty result alone does not mean failure, as a stated length of 0 also gives one; refused is
// written only on failure.
QByteArray JpegXmp::Extended(const QByteArray& digest, QString& refused) const
{
    const auto found = extended_.constFind(digest);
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
    // The length comes from the file; the limit checked above keeps this reservation bounded.
    whole.reserve(int(found->length));
    for (const Chunk& chunk : chunks) {
        // Each chunk must continue where the ones before it ended, within the whole.
        if (chunk.offset != quint32(whole.size()) || chunk.data.size() > int(found->length) - whole.size())
            break;
        whole.append(chunk.data);
    }
    // With a length of 100, chunks at 0 (60 bytes) and 70 stop the join at 60, so the text is
    // refused rather than returned with a gap.
    if (whole.size() != int(found->length)) {
        refused = QStringLiteral("its extended XMP metadata is incomplete");
        return QByteArray();
    }
    return whole;
}

// Gives 32 upper-case hex digits, DigestLength bytes. Extended looks digests up byte for byte, so
// letter case matters.
QByteArray JpegXmp::Digest(const QByteArray& extended)
{
    return QCryptographicHash::hash(extended, QCryptographicHash::Md5).toHex().toUpper();
}

// The standard packet always comes first, and empty extended data adds nothing. 100,000 extended
// bytes become two chunks: 65,458 at offset 0 and 34,542 at offset 65,458.
QList<QByteArray> JpegXmp::Payloads(const QByteArray& standard, const QByteArray& extended)
{
    QList<QByteArray> payloads{StandardHeader + standard};
    const QByteArray digest = Digest(extended);
    for (int offset = 0; offset < extended.size(); offset += ExtendedChunkBytes) {
        QByteArray chunk = ExtendedHeader + digest;
        AppendBigEndian(chunk, quint32(extended.size()));
        AppendBigEndian(chunk, quint32(offset));
        payloads.append(chunk + extended.mid(offset, ExtendedChunkBytes));
    }
    return payloads;
}

// Returns 0 or an error code. The file at path is not written before WriteWhole, and an empty list
// just removes the XMP segments.
int JpegXmp::Replace(const QString& path, const QList<QByteArray>& payloads)
{
    QByteArray whole;
    try {
        QFile file;
        if (!file.open(OpenRegularFile(path), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return EIO;
        whole = file.readAll();
        // readAll does not report an error itself, so a short read shows only in the size; writing
        // it back would truncate the photo.
        if (whole.size() != file.size())
            return EIO;
    } catch (const ImageCodecError& error) {
        return error.code();
    }
    QByteArray segments;
    for (const QByteArray& payload : payloads) {
        if (payload.size() > LargestPayload)
            return EINVAL;
        segments += App1Segment(payload);
    }
    // Positions in the rewritten bytes: earlier segments that were dropped moved them.
    QByteArray rewritten;
    rewritten.reserve(whole.size() + segments.size());
    qint64 insertAt = 2;
    // Everything in whole before this position has been either copied to rewritten or dropped.
    qint64 copiedTo = 0;
    const ReadAt read = [&whole](qint64 offset, int length) { return whole.mid(int(offset), length); };
    const bool walked = WalkSegments(read, whole.size(), [&](const Segment& segment) {
        const QByteArray start = whole.mid(int(segment.at + 4), ExtendedHeader.size());
        if (segment.marker == App1 && IsXmpPayload(start)) {
            rewritten += whole.mid(int(copiedTo), int(segment.at - copiedTo));
            copiedTo = segment.at + segment.length;
            return;
        }
        const bool exif = segment.marker == App1 && StartsAsExifBlock(start.constData(), std::size_t(start.size()));
        // App0 at 2 with 18 bytes gives 20. If XMP at 20 with 1,000 bytes is then dropped, Exif at
        // 1,020 with 500 bytes gives 20 + (1,520 - 1,020) = 520, its end in the new bytes.
        if (exif || (segment.marker == App0 && segment.at == 2))
            insertAt = rewritten.size() + (segment.at + segment.length - copiedTo);
    });
    if (!walked)
        return EINVAL;
    rewritten += whole.mid(int(copiedTo));
    // Inserted only after the rest is copied, since insertAt can lie beyond what the walk itself
    // had copied.
    rewritten.insert(int(insertAt), segments);
    return WriteWhole(path, rewritten);
}
