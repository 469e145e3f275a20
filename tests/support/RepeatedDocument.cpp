/*
 * Serves a large document slice by slice, so that writing it out holds one slice in memory at a
 * time.
 */
#include "support/RepeatedDocument.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr qint64 FileSliceBytes = 1 << 20;

} // namespace

QByteArray RepeatedDocument::Slice(qint64 offset, qint64 maximumBytes) const
{
    if (offset < head.size())
        return head.mid(int(offset));
    // An empty piece or a zero count makes this 0, so the tail is answered before any division by
    // the piece's size.
    const qint64 repeatedBytes = piece.size() * count;
    const qint64 intoPieces = offset - head.size();
    if (intoPieces >= repeatedBytes)
        return tail.mid(int(intoPieces - repeatedBytes));
    // Slices start on a piece's boundary: every slice after the head does.
    const qint64 pieces = std::max<qint64>(1, std::min(maximumBytes / std::max(1, piece.size()),
                                                       (repeatedBytes - intoPieces) / piece.size()));
    // With 1048576 bytes asked for and a piece of 3000, this gives 349 pieces, 1047000 bytes, or
    // fewer near the tail.
    return piece.repeated(int(pieces));
}

bool RepeatedDocument::WriteFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (qint64 offset = 0; offset < Size();) {
        const QByteArray slice = Slice(offset, FileSliceBytes);
        if (file.write(slice) != slice.size())
            return false;
        offset += slice.size();
    }
    return file.flush();
}
