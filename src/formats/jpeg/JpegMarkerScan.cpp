#include "formats/jpeg/JpegMarkerScan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/codec/ImageCodecError.h"
#include "formats/metadata/IptcIim.h"
#include "formats/metadata/JpegMarkerCodes.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/TiffBlock.h"

using namespace JpegMarkerCodes;

namespace {

[[noreturn]] void ThrowCancelled()
{
    throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
}

// Reads a file from its start forward through a block of its own, with pread; the cancel
// flag is looked at before every read, and reading on past the limit set throws.
class ForwardReader
{
public:
    ForwardReader(int descriptor, qint64 size, const std::atomic<bool>* cancel)
        : descriptor_(descriptor), size_(size), cancel_(cancel), block_(BlockBytes)
    {
    }

    // The offset reading may not pass, and why, as a phrase, where it would.
    void SetLimit(qint64 limit, std::string why)
    {
        limit_ = limit;
        beyondLimit_ = std::move(why);
    }

    // False at the end of the file.
    bool Next(unsigned char& byte)
    {
        if (at_ == filled_ && !Refill())
            return false;
        byte = block_[at_++];
        return true;
    }

    // The next count bytes, into bytes or past them when bytes is null; false when the file
    // ends first.
    bool Take(qint64 count, QByteArray* bytes)
    {
        if (Offset() + count > size_)
            return false;
        LookAtLimit(Offset() + count);
        if (!bytes) {
            const qint64 buffered = std::min<qint64>(count, filled_ - at_);
            at_ += static_cast<std::size_t>(buffered);
            if (buffered < count)
                MoveTo(Offset() + (count - buffered));
            return true;
        }
        bytes->resize(static_cast<int>(count));
        const auto buffered = static_cast<std::size_t>(std::min<qint64>(count, filled_ - at_));
        std::memcpy(bytes->data(), block_.data() + at_, buffered);
        at_ += buffered;
        for (qint64 done = static_cast<qint64>(buffered); done < count;) {
            LookAtCancel();
            const ssize_t got = ::pread(descriptor_, bytes->data() + done, static_cast<std::size_t>(count - done),
                                        Offset() + (done - static_cast<qint64>(buffered)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += got;
        }
        if (static_cast<qint64>(buffered) < count)
            MoveTo(Offset() + (count - static_cast<qint64>(buffered)));
        return true;
    }

    // Moves past the next byte of that value; before counts the bytes passed over on the
    // way. False at the end of the file.
    bool SkipPast(unsigned char value, qint64& before)
    {
        before = 0;
        for (;;) {
            if (at_ == filled_ && !Refill())
                return false;
            const auto* from = block_.data() + at_;
            const auto* found = static_cast<const unsigned char*>(std::memchr(from, value, filled_ - at_));
            if (found) {
                before += found - from;
                at_ += static_cast<std::size_t>(found - from) + 1;
                return true;
            }
            before += static_cast<qint64>(filled_ - at_);
            at_ = filled_;
        }
    }

    qint64 Offset() const { return blockAt_ + static_cast<qint64>(at_); }

private:
    static constexpr std::size_t BlockBytes = 1 << 16;

    void LookAtCancel() const
    {
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            ThrowCancelled();
    }

    void LookAtLimit(qint64 reached) const
    {
        if (reached > limit_)
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG, beyondLimit_);
    }

    void MoveTo(qint64 offset)
    {
        blockAt_ = offset;
        at_ = filled_ = 0;
    }

    bool Refill()
    {
        LookAtCancel();
        LookAtLimit(Offset());
        MoveTo(Offset());
        for (;;) {
            const ssize_t got = ::pread(descriptor_, block_.data(), block_.size(), blockAt_);
            if (got < 0 && errno == EINTR)
                continue;
            filled_ = got > 0 ? static_cast<std::size_t>(got) : 0;
            return filled_ > 0;
        }
    }

    int descriptor_;
    qint64 size_;
    const std::atomic<bool>* cancel_;
    qint64 limit_ = std::numeric_limits<qint64>::max();
    std::string beyondLimit_;
    std::vector<unsigned char> block_;
    qint64 blockAt_ = 0;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

// What a file may hold besides its scans' coded data, before its picture and again between
// and after its scans: as many segments of the largest size as may come before the picture,
// and stray bytes besides. More is no picture's file, and libjpeg would read through it all.
constexpr qint64 MostBytesBesideCodedData = 2 * qint64(JpegMarkerScan::MostSegments) * (4 + LargestPayload);

// DHP, which opens a hierarchical picture's frames.
constexpr unsigned char HierarchicalProgression = 0xDE;

// The coded data one 8 x 8 block may take, in all the scans that carry it: a block's
// longest codes and values take 217 bytes, and photos of noise at quality 100 take under 90.
constexpr qint64 MostCodedBytesPerBlock = 1024;

// The blocks of one of a frame's components (null: of all of them), in whole groups (MCUs)
// at the frame's sampling, as libjpeg decodes them.
qint64 FrameBlocks(const JpegMarkerScan::Frame& frame, const JpegMarkerScan::Component* only = nullptr)
{
    int mostHorizontal = 1;
    int mostVertical = 1;
    qint64 blocksPerGroup = 0;
    for (const JpegMarkerScan::Component& component : frame.components) {
        const int horizontal = std::clamp(component.horizontalSampling, 1, 4);
        const int vertical = std::clamp(component.verticalSampling, 1, 4);
        mostHorizontal = std::max(mostHorizontal, horizontal);
        mostVertical = std::max(mostVertical, vertical);
        if (!only || &component == only)
            blocksPerGroup += horizontal * vertical;
    }
    const auto groups = [](int pixels, int groupPixels) { return (qint64(pixels) + groupPixels - 1) / groupPixels; };
    return groups(frame.width, 8 * mostHorizontal) * groups(frame.height, 8 * mostVertical) * blocksPerGroup;
}

// The blocks a scan of these components passes over.
qint64 ScanBlocks(const JpegMarkerScan::Frame& frame, const std::vector<int>& ids)
{
    qint64 blocks = 0;
    for (const JpegMarkerScan::Component& component : frame.components)
        if (std::find(ids.begin(), ids.end(), component.id) != ids.end())
            blocks += FrameBlocks(frame, &component);
    return blocks;
}

// The next marker as libjpeg finds it: bytes that are no marker (stray data, a stuffed
// zero, fill bytes) are passed over. False at the end of the file.
bool NextMarker(ForwardReader& file, unsigned char& marker)
{
    for (;;) {
        unsigned char byte = 0;
        do {
            if (!file.Next(byte))
                return false;
        } while (byte != MarkerStart);
        do {
            if (!file.Next(byte))
                return false;
        } while (byte == MarkerStart);
        if (byte != 0) {
            marker = byte;
            return true;
        }
    }
}

// The chunks of an ICC profile, each in an APP2 segment that gives its place (from 1) and
// their count. Any inconsistency leaves no profile at all, as in libjpeg's own reader.
class IccChunks
{
public:
    void Keep(const QByteArray& payload)
    {
        static const QByteArray Header("ICC_PROFILE", 12);
        if (broken_ || payload.size() < HeaderBytes || !payload.startsWith(Header))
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

// Reads a segment's length and its payload, into payload when given, past it when not.
// A length under 2 (it counts its own two bytes) is read as libjpeg reads it: an empty
// segment where libjpeg skips the segment (application data, comments, the line count),
// the end of what can be read where libjpeg reads the segment and refuses the file. False
// where the file ends first.
bool ReadSegment(ForwardReader& file, unsigned char marker, QByteArray* payload)
{
    unsigned char lengthBytes[2] = {};
    if (!file.Next(lengthBytes[0]) || !file.Next(lengthBytes[1]))
        return false;
    const int length = ByteOrder::Reader(lengthBytes, 2, true).Short(0);
    if (length >= 2)
        return file.Take(length - 2, payload);
    const bool skippedByLibjpeg = (marker >= App0 && marker <= App15) || marker == Comment || marker == LineCount;
    if (payload)
        payload->clear();
    return skippedByLibjpeg;
}

// SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share their range.
bool IsFrameHeader(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsRestart(unsigned char marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// A frame header's payload: precision, height, width, a component count and three bytes a
// component (its id, its sampling factors, its table). A short or broken one is left out;
// libjpeg refuses the file for it.
JpegMarkerScan::Frame ReadFrame(const QByteArray& payload, unsigned char marker)
{
    JpegMarkerScan::Frame frame;
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.constData());
    const int components = payload.size() >= 6 ? bytes[5] : 0;
    if (components < 1 || payload.size() < 6 + 3 * components)
        return frame;
    frame.marker = marker;
    frame.precision = bytes[0];
    const ByteOrder::Reader numbers(payload, 0, true);
    frame.height = numbers.Short(1);
    frame.width = numbers.Short(3);
    for (int c = 0; c < components; ++c) {
        const unsigned char sampling = bytes[6 + 3 * c + 1];
        frame.components.push_back({bytes[6 + 3 * c], sampling >> 4, sampling & 15});
    }
    return frame;
}

// A scan header's payload: a component count, two bytes a component (its id, its tables),
// then the spectral band and approximation. No components for a broken header, which
// libjpeg refuses (at most four: no scan carries more).
struct ScanHeader
{
    std::vector<int> ids;
    // Whether it refines AC coefficients an earlier scan sent (a band from 1 on, and a
    // previous approximation): what a progressive frame's decoder does for it.
    bool refinesAc = false;
};

ScanHeader ReadScanHeader(const QByteArray& payload)
{
    ScanHeader header;
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.constData());
    const int count = payload.isEmpty() ? 0 : bytes[0];
    if (payload.size() < 1 + 2 * count)
        return header;
    for (int c = 0; c < count; ++c)
        header.ids.push_back(bytes[1 + 2 * c]);
    const int band = 1 + 2 * count;
    if (payload.size() >= band + 3)
        header.refinesAc = bytes[band] != 0 && (bytes[band + 2] >> 4) != 0;
    return header;
}

// Counts a scan's coded data into bytes, up to the marker that ends it, as a decoder
// reads it: a 0xFF followed by a zero is one stuffed data byte, restart markers and fill
// bytes are no data, counted into other. False when the file ends first.
bool ReadCodedData(ForwardReader& file, qint64& bytes, qint64& other, unsigned char& marker)
{
    for (;;) {
        qint64 before = 0;
        const bool found = file.SkipPast(MarkerStart, before);
        bytes += before;
        if (!found)
            return false;
        unsigned char next = 0;
        do {
            if (!file.Next(next))
                return false;
            ++other;
        } while (next == MarkerStart);
        // The last byte read was the stuffed zero or the marker's code: the first 0xFF
        // stands for the data byte or the marker.
        --other;
        if (next == 0)
            ++bytes;
        else if (IsRestart(next))
            other += 2;
        else {
            marker = next;
            return true;
        }
    }
}

// From a scan's marker on: the coded data of every scan, past the segments between them
// (tables, comments), up to the end-of-image marker, where libjpeg stops.
void WalkScans(ForwardReader& file, JpegMarkerScan& scan)
{
    unsigned char marker = StartOfScan;
    for (;;) {
        if (marker == StartOfScan) {
            QByteArray header;
            if (!ReadSegment(file, marker, &header))
                return;
            const ScanHeader read = ReadScanHeader(header);
            if (scan.firstScanComponents.empty())
                scan.firstScanComponents = read.ids;
            for (const int id : read.ids)
                scan.scannedComponents.set(static_cast<std::size_t>(id));
            scan.scannedBlocks += ScanBlocks(scan.frame, read.ids);
            const qint64 before = scan.codedBytes;
            const bool ended = !ReadCodedData(file, scan.codedBytes, scan.bytesAmongCodedData, marker);
            // A sequential frame's decoder reads every scan's data whole, whatever its band.
            if (read.refinesAc && JpegMarkerCodes::IsProgressiveFrame(scan.frame.marker))
                scan.refiningBytes += scan.codedBytes - before;
            if (ended)
                return;
            continue;
        }
        if (marker == EndOfImage || marker == StartOfImage)
            return;
        if (!StandsAlone(marker) && !ReadSegment(file, marker, nullptr))
            return;
        if (!NextMarker(file, marker))
            return;
    }
}

} // namespace

qint64 JpegMarkerScan::Frame::Blocks() const
{
    return FrameBlocks(*this);
}

bool JpegMarkerScan::Component::operator==(const Component& other) const
{
    return id == other.id && horizontalSampling == other.horizontalSampling
           && verticalSampling == other.verticalSampling;
}

bool JpegMarkerScan::ScansEveryComponent() const
{
    return !frame.components.empty()
           && std::all_of(frame.components.begin(), frame.components.end(), [this](const Component& component) {
                  return scannedComponents.test(static_cast<std::size_t>(component.id));
              });
}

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
    ForwardReader file(descriptor, status.st_size, cancel);
    file.SetLimit(MostBytesBesideCodedData,
                  "the JPEG file holds more bytes before its picture than cameras and editors write");
    unsigned char first = 0;
    unsigned char second = 0;
    if (!file.Next(first) || !file.Next(second) || first != MarkerStart || second != StartOfImage)
        return scan;
    IccChunks profile;
    int segments = 0;
    unsigned char marker = 0;
    bool scanFound = false;
    while (NextMarker(file, marker)) {
        scanFound = marker == StartOfScan;
        if (scanFound || marker == EndOfImage || marker == StartOfImage)
            break;
        if (++segments > MostSegments)
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  "the JPEG file holds more than " + std::to_string(MostSegments)
                                      + " segments before its picture, far more than cameras and editors write");
        if (StandsAlone(marker))
            continue;
        const bool firstFrame = IsFrameHeader(marker) && scan.frame.marker == 0;
        const bool kept = (marker >= App0 && marker <= App15) || marker == Comment || firstFrame;
        QByteArray payload;
        if (!ReadSegment(file, marker, kept ? &payload : nullptr))
            break;
        NoteSegmentNotCarried(marker, payload, scan);
        if (firstFrame) {
            scan.frame = ReadFrame(payload, marker);
            if (scan.frame.marker != 0)
                file.SetLimit(MostBytesBesideCodedData + FrameBlocks(scan.frame) * MostCodedBytesPerBlock,
                              "the JPEG file holds far more data than its " + std::to_string(scan.frame.width)
                                  + " x " + std::to_string(scan.frame.height) + " pixels could be coded in");
        }
        else if (marker == HierarchicalProgression)
            scan.hierarchical = true;
        else if (marker == App2 && payload.startsWith(QByteArray("MPF", 4)))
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
    scan.colourProfile = profile.Whole();
    scan.colourProfileIncomplete = profile.Found() && scan.colourProfile.isEmpty();
    if (scanFound && throughScans)
        WalkScans(file, scan);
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
