#include "platform/JpegExifSegment.h"

#include <QFile>

#include "platform/JpegMarkerCodes.h"
#include "platform/TiffBlock.h"
#include "platform/WriteFileAtomically.h"

using namespace JpegMarkerCodes;

namespace {

struct Segments
{
    // Where the Exif segment starts (its marker) and its whole length; -1 when there is none.
    qint64 exifAt = -1;
    qint64 exifLength = 0;
    // Where a new Exif segment goes: after the start of the image and a JFIF header
    // that follows it.
    qint64 insertAt = 2;
};

// Walks the segments before the picture data. False when the file is no JPEG or a segment
// runs past its end.
bool FindExifSegment(QFile& file, Segments& found)
{
    const QByteArray start = file.read(2);
    if (start.size() != 2 || uchar(start[0]) != MarkerStart || uchar(start[1]) != StartOfImage)
        return false;
    const qint64 size = file.size();
    for (qint64 at = 2;;) {
        if (!file.seek(at))
            return false;
        const QByteArray head = file.read(4);
        if (head.size() < 2 || uchar(head[0]) != MarkerStart)
            return false;
        const auto marker = uchar(head[1]);
        if (marker == MarkerStart) {
            // A fill byte before the marker.
            at += 1;
            continue;
        }
        if (marker == StartOfScan || marker == EndOfImage)
            return true;
        if (StandsAlone(marker)) {
            at += 2;
            continue;
        }
        if (head.size() < 4)
            return false;
        const qint64 length = (qint64(uchar(head[2])) << 8) | uchar(head[3]);
        if (length < 2 || at + 2 + length > size)
            return false;
        if (marker == App0 && at == 2)
            found.insertAt = at + 2 + length;
        if (marker == App1 && length - 2 >= qint64(ExifHeaderLength)) {
            const QByteArray header = file.read(ExifHeaderLength);
            if (StartsAsExifBlock(header.constData(), std::size_t(header.size()))) {
                found.exifAt = at;
                found.exifLength = 2 + length;
                return true;
            }
        }
        at += 2 + length;
    }
}

} // namespace

QByteArray ReadJpegExifBlock(const QString& path)
{
    QFile file(path);
    Segments found;
    if (!file.open(QIODevice::ReadOnly) || !FindExifSegment(file, found) || found.exifAt < 0
        || !file.seek(found.exifAt + 4))
        return QByteArray();
    const QByteArray block = file.read(found.exifLength - 4);
    return block.size() == found.exifLength - 4 ? block : QByteArray();
}

bool ReplaceJpegExifBlock(const QString& path, const QByteArray& block)
{
    if (block.size() > LargestPayload)
        return false;
    QFile file(path);
    Segments found;
    if (!file.open(QIODevice::ReadOnly) || !FindExifSegment(file, found) || !file.seek(0))
        return false;
    const QByteArray whole = file.readAll();
    if (whole.size() != file.size())
        return false;
    file.close();
    const qint64 from = found.exifAt >= 0 ? found.exifAt : found.insertAt;
    const qint64 to = found.exifAt >= 0 ? found.exifAt + found.exifLength : found.insertAt;
    const int length = block.size() + 2;
    QByteArray segment;
    segment.reserve(4 + block.size());
    segment.append(char(MarkerStart)).append(char(App1)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(block);
    return WriteFileAtomically(path, whole.left(int(from)) + segment + whole.mid(int(to)));
}
