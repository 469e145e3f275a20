#include "platform/JpegMarkerScan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/ImageCodecError.h"
#include "platform/JpegMarkerCodes.h"
#include "platform/TiffBlock.h"

using namespace JpegMarkerCodes;

namespace {

[[noreturn]] void ThrowCancelled()
{
    throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
}

// Reads a file from its start forward through a block of its own, with pread; the cancel
// flag is looked at before every read.
class ForwardReader
{
public:
    ForwardReader(int descriptor, qint64 size, const std::atomic<bool>* cancel)
        : descriptor_(descriptor), size_(size), cancel_(cancel), block_(BlockBytes)
    {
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

    qint64 Offset() const { return blockAt_ + static_cast<qint64>(at_); }

private:
    static constexpr std::size_t BlockBytes = 1 << 16;

    void LookAtCancel() const
    {
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            ThrowCancelled();
    }

    void MoveTo(qint64 offset)
    {
        blockAt_ = offset;
        at_ = filled_ = 0;
    }

    bool Refill()
    {
        LookAtCancel();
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
    std::vector<unsigned char> block_;
    qint64 blockAt_ = 0;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};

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

// Whether a frame marker starts a picture of arithmetic-coded data (SOF9 to SOF15 but DHT's
// neighbour DAC).
bool StartsArithmeticFrame(unsigned char marker)
{
    return marker >= 0xC9 && marker <= 0xCF && marker != 0xCC;
}

// The offset just past the first end-of-image marker from where file stands, or size when
// there is none. In coded data a 0xFF byte is followed by a stuffed zero or a restart
// marker, and between scans by the tables' and scans' own markers: the first EOI met is the
// one libjpeg stops at.
qint64 EndOfCodedData(ForwardReader& file, qint64 size)
{
    unsigned char marker = 0;
    while (NextMarker(file, marker)) {
        if (marker == EndOfImage)
            return file.Offset();
    }
    return size;
}

// SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share their range.
bool IsFrameHeader(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned char marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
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
    const auto sampling = [bytes](int c, int shift) { return std::max(1, bytes[6 + 3 * c + 1] >> shift & 15); };
    frame.height = bytes[1] << 8 | bytes[2];
    frame.width = bytes[3] << 8 | bytes[4];
    frame.components = components;
    frame.progressive = IsProgressive(marker);
    for (int c = 0; c < components; ++c) {
        frame.mostHorizontalSampling = std::max(frame.mostHorizontalSampling, sampling(c, 4));
        frame.mostVerticalSampling = std::max(frame.mostVerticalSampling, sampling(c, 0));
    }
    const std::uint64_t mcuColumns = CeilDiv(static_cast<std::uint64_t>(frame.width), 8u * frame.mostHorizontalSampling);
    const std::uint64_t mcuRows = CeilDiv(static_cast<std::uint64_t>(frame.height), 8u * frame.mostVerticalSampling);
    for (int c = 0; c < components; ++c)
        frame.coefficientBytes += mcuColumns * sampling(c, 4) * mcuRows * sampling(c, 0) * 64u * 2u;
    return frame;
}

} // namespace

JpegMarkerScan JpegMarkerScan::Read(int descriptor, const std::atomic<bool>* cancel)
{
    JpegMarkerScan scan;
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return scan;
    scan.codedBytes = status.st_size;
    ForwardReader file(descriptor, status.st_size, cancel);
    unsigned char first = 0;
    unsigned char second = 0;
    if (!file.Next(first) || !file.Next(second) || first != MarkerStart || second != StartOfImage)
        return scan;
    IccChunks profile;
    int segments = 0;
    unsigned char marker = 0;
    bool arithmetic = false;
    while (NextMarker(file, marker)) {
        if (marker == StartOfScan) {
            const qint64 scanStart = file.Offset() - 2;
            // The arithmetic decoder reads zeros past the end marker without a word, so
            // bytes appended after it must not count as data the picture is made from.
            const qint64 end = arithmetic ? EndOfCodedData(file, status.st_size) : status.st_size;
            scan.codedBytes = end - scanStart;
            break;
        }
        arithmetic = arithmetic || StartsArithmeticFrame(marker);
        if (marker == EndOfImage || marker == StartOfImage)
            break;
        if (++segments > MostSegments)
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  "the JPEG file holds more than " + std::to_string(MostSegments)
                                      + " segments before its picture, far more than cameras and editors write");
        if (StandsAlone(marker))
            continue;
        unsigned char high = 0;
        unsigned char low = 0;
        if (!file.Next(high) || !file.Next(low) || ((high << 8) | low) < 2)
            break;
        // A segment's length counts its own two bytes.
        const qint64 length = ((high << 8) | low) - 2;
        const bool firstFrame = IsFrameHeader(marker) && scan.frame.components == 0;
        QByteArray payload;
        if (!file.Take(length, marker == App1 || marker == App2 || firstFrame ? &payload : nullptr))
            break;
        if (firstFrame)
            scan.frame = ReadFrame(payload, marker);
        else if (marker == App2)
            profile.Keep(payload);
        else if (marker == App1 && scan.exifBlock.isEmpty()
                 && StartsAsExifBlock(payload.constData(), static_cast<std::size_t>(payload.size())))
            scan.exifBlock = payload;
        else if (marker == App1)
            scan.xmp.Keep(payload);
    }
    scan.colourProfile = profile.Whole();
    return scan;
}
