#include "formats/jpeg/JpegMarkerScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sys/stat.h>

#include "formats/jpegstream/ForwardByteReader.h"
#include "formats/metadata/IptcIim.h"
#include "formats/metadata/JpegMarkerCodes.h"
#include "formats/metadata/TiffBlock.h"

using namespace JpegMarkerCodes;

namespace {

// The chunks of an ICC profile, each in an APP2 segment that gives its place (from 1) and
// their count. Any inconsistency leaves no profile at all, as in libjpeg's own reader.
class IccChunks
{
public:
    void Keep(const QByteArray& payload)
    {
        // With its terminating zero.
        if (broken_ || payload.size() < HeaderBytes || !payload.startsWith(QByteArrayLiteral("ICC_PROFILE\0")))
            return;
        const int place = static_cast<unsigned char>(payload[12]);
        const int count = static_cast<unsigned char>(payload[13]);
        if (count_ == 0)
            count_ = count;
        broken_ = count != count_ || place == 0 || place > count_ || present_[place];
        if (broken_)
            return;
        present_[place] = true;
        chunks_[place] = payload.mid(HeaderBytes);
    }

    bool Found() const { return count_ > 0 || broken_; }

    QByteArray Whole() const
    {
        QByteArray whole;
        if (broken_)
            return whole;
        for (int place = 1; place <= count_; ++place) {
            if (!present_[place])
                return QByteArray();
            whole += chunks_[place];
        }
        return whole;
    }

private:
    static constexpr int HeaderBytes = 14;
    int count_ = 0;
    bool broken_ = false;
    std::array<bool, 256> present_{};
    std::array<QByteArray, 256> chunks_;
};

// Keeps the Photoshop resources of an APP13 payload and the comments, each within its bound.
void KeepPhotoshopResources(const QByteArray& payload, JpegMarkerScan& scan)
{
    if (!IptcIim::StartsAsPhotoshopResources(payload))
        return;
    const int size = payload.size() - IptcIim::PhotoshopHeader().size();
    // Once a segment is left out, none after it is joined on: a resource running on from
    // before the gap would take the later bytes for its own, datasets the photo never held.
    if (scan.photoshopResourcesCut || scan.photoshopResources.size() + size > IptcIim::MostResourceBytes)
        scan.photoshopResourcesCut = true;
    else
        scan.photoshopResources.append(payload.constData() + IptcIim::PhotoshopHeader().size(), size);
}

void KeepComment(const QByteArray& payload, JpegMarkerScan& scan)
{
    int bytes = payload.size();
    for (const QByteArray& comment : qAsConst(scan.comments))
        bytes += comment.size();
    if (scan.comments.size() < JpegMarkerScan::MostComments && bytes <= JpegMarkerScan::MostCommentBytes)
        scan.comments.append(payload);
    else
        scan.commentsCut = true;
}

// The kind of an application segment as its payload names it: the identifier most begin
// with (letters and digits up to the first other byte), after its marker's name.
QString SegmentKind(unsigned char marker, const QByteArray& payload)
{
    // A name a user can read; the identifiers writers use are shorter.
    constexpr int LongestIdentifier = 16;
    QString kind = QStringLiteral("APP%1").arg(marker - App0);
    int length = 0;
    while (length < std::min(int(payload.size()), LongestIdentifier) && std::isalnum(uchar(payload[length])))
        ++length;
    // JUMBF boxes (content credentials among them) begin with "JP" and two bytes of number.
    if (marker == App11 && payload.startsWith("JP"))
        return kind + QStringLiteral(" JUMBF");
    // An identifier ends within those letters, at a zero, a space or a version's dot; a run
    // of letters that goes on past them is data, which names nothing.
    const bool identified = length > 0 && (length < LongestIdentifier || length == payload.size());
    return identified ? kind + ' ' + QString::fromLatin1(payload.constData(), length) : kind;
}

// Whether a copy carries what the application segment holds, or writes it anew: the JFIF
// and Adobe headers say how the pixels are coded, the rest is kept by the scan.
bool Carried(unsigned char marker, const QByteArray& payload, const JpegMarkerScan& scan)
{
    switch (marker) {
    case App0:
        return payload.startsWith(QByteArray("JFIF\0", 5));
    case App1:
        return (scan.exifBlock.isEmpty() && StartsAsExifBlock(payload.constData(), std::size_t(payload.size())))
               || JpegXmp::StartsAsPacket(payload);
    case App2:
        return payload.startsWith(QByteArray("ICC_PROFILE\0", 12)) || payload.startsWith(QByteArray("MPF\0", 4));
    case App13:
        return IptcIim::StartsAsPhotoshopResources(payload);
    case App14:
        return payload.startsWith("Adobe");
    default:
        return false;
    }
}

void NoteSegmentNotCarried(unsigned char marker, const QByteArray& payload, JpegMarkerScan& scan)
{
    if (marker < App0 || marker > App15 || Carried(marker, payload, scan))
        return;
    const QString kind = marker == App1 && StartsAsExifBlock(payload.constData(), std::size_t(payload.size()))
                             ? QStringLiteral("APP1 Exif after the first")
                             : SegmentKind(marker, payload);
    if (!scan.segmentsNotCarried.contains(kind))
        scan.segmentsNotCarried.append(kind);
}

// Keeps what a copy carries of an application segment or comment before the first scan.
void KeepSegment(unsigned char marker, const QByteArray& payload, JpegMarkerScan& scan, IccChunks& profile)
{
    NoteSegmentNotCarried(marker, payload, scan);
    if (marker == App2 && payload.startsWith(QByteArray("MPF", 4)))
        scan.multiPicture = true;
    else if (marker == App2)
        profile.Keep(payload);
    else if (marker == App13)
        KeepPhotoshopResources(payload, scan);
    else if (marker == Comment)
        KeepComment(payload, scan);
    else if (marker == App1 && scan.exifBlock.isEmpty()
             && StartsAsExifBlock(payload.constData(), static_cast<std::size_t>(payload.size())))
        scan.exifBlock = payload;
    else if (marker == App1)
        scan.xmp.Keep(payload);
}

} // namespace

JpegMarkerScan JpegMarkerScan::Read(int descriptor, const std::atomic<bool>* cancel)
{
    return ReadUpTo(descriptor, cancel, true);
}

JpegMarkerScan JpegMarkerScan::ReadMetadata(int descriptor, const std::atomic<bool>* cancel)
{
    return ReadUpTo(descriptor, cancel, false);
}

JpegMarkerScan JpegMarkerScan::ReadUpTo(int descriptor, const std::atomic<bool>* cancel, bool throughScans)
{
    JpegMarkerScan scan;
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return scan;
    ForwardByteReader file(descriptor, 0, status.st_size, cancel);
    IccChunks profile;
    scan.ReadFrom(file, "the JPEG file", throughScans,
                  [&scan, &profile](unsigned char marker, const QByteArray& payload) {
                      KeepSegment(marker, payload, scan, profile);
                  });
    scan.colourProfile = profile.Whole();
    scan.colourProfileIncomplete = profile.Found() && scan.colourProfile.isEmpty();
    return scan;
}

QString JpegMarkerScan::NotCarried(const QStringList& kinds)
{
    // Past a few, the kinds would fill the line that tells them.
    constexpr int MostNamed = 8;
    // The same kind may come from both of the file's readers.
    QStringList distinct = kinds;
    distinct.removeDuplicates();
    const QString named = distinct.mid(0, MostNamed).join(QStringLiteral(", "));
    if (distinct.size() <= MostNamed)
        return QStringLiteral("its JPEG segments %1, which a copy does not carry").arg(named);
    const int more = distinct.size() - MostNamed;
    return QStringLiteral("its JPEG segments %1 and those of %2 more %3, which a copy does not carry")
        .arg(named)
        .arg(more)
        .arg(more == 1 ? QStringLiteral("kind") : QStringLiteral("kinds"));
}
