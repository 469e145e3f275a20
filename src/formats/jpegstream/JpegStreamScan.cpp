#include "formats/jpegstream/JpegStreamScan.h"

#include <algorithm>
#include <cerrno>

#include "formats/codec/ImageCodecError.h"
#include "formats/jpegstream/ForwardByteReader.h"
#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/JpegMarkerCodes.h"

using namespace JpegMarkerCodes;

namespace {

// What a stream may hold besides its scans' coded data, before its picture and again between
// and after its scans: as many segments of the largest size as may come before the picture,
// and stray bytes besides. More is no picture's stream, and libjpeg would read through it all.
constexpr qint64 MostBytesBesideCodedData = 2 * qint64(JpegStreamScan::MostSegments) * (4 + LargestPayload);

// DHP, which opens a hierarchical picture's frames.
constexpr unsigned char HierarchicalProgression = 0xDE;

// The coded data one 8 x 8 block may take, in all the scans that carry it: a block's
// longest codes and values take 217 bytes, and photos of noise at quality 100 take under 90.
constexpr qint64 MostCodedBytesPerBlock = 1024;

// The coefficients of a block, and the band a progressive scan may send of them.
constexpr int CoefficientsPerBlock = 64;

// The blocks of one of a frame's components (null: of all of them), in whole groups (MCUs)
// at the frame's sampling, as libjpeg decodes them.
qint64 FrameBlocks(const JpegStreamScan::Frame& frame, const JpegStreamScan::Component* only = nullptr)
{
    int mostHorizontal = 1;
    int mostVertical = 1;
    qint64 blocksPerGroup = 0;
    for (const JpegStreamScan::Component& component : frame.components) {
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
qint64 ScanBlocks(const JpegStreamScan::Frame& frame, const std::vector<int>& ids)
{
    qint64 blocks = 0;
    for (const JpegStreamScan::Component& component : frame.components)
        if (std::find(ids.begin(), ids.end(), component.id) != ids.end())
            blocks += FrameBlocks(frame, &component);
    return blocks;
}

// The next marker as libjpeg finds it: bytes that are no marker (stray data, a stuffed
// zero, fill bytes) are passed over, and those libjpeg warns of (all but the fill) counted
// into stray. False at the end of the bytes.
bool NextMarker(ForwardByteReader& bytes, unsigned char& marker, qint64& stray)
{
    for (;;) {
        qint64 before = 0;
        if (!bytes.SkipPast(MarkerStart, before))
            return false;
        stray += before;
        unsigned char byte = 0;
        do {
            if (!bytes.Next(byte))
                return false;
        } while (byte == MarkerStart);
        if (byte != 0) {
            marker = byte;
            return true;
        }
        stray += 2;
    }
}

// Reads a segment's length and its payload, into payload when given, past it when not.
// A length under 2 (it counts its own two bytes) is read as libjpeg reads it: an empty
// segment where libjpeg skips the segment (application data, comments, the line count),
// the end of what can be read where libjpeg reads the segment and refuses the stream. False
// where the bytes end first.
bool ReadSegment(ForwardByteReader& bytes, unsigned char marker, QByteArray* payload)
{
    unsigned char lengthBytes[2] = {};
    if (!bytes.Next(lengthBytes[0]) || !bytes.Next(lengthBytes[1]))
        return false;
    const int length = ByteOrder::Reader(lengthBytes, 2, true).Short(0);
    if (length >= 2)
        return bytes.Take(length - 2, payload);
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
// libjpeg refuses the stream for it.
JpegStreamScan::Frame ReadFrame(const QByteArray& payload, unsigned char marker)
{
    JpegStreamScan::Frame frame;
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
    // The first and last coefficient of its band (zig-zag order), and the approximation it
    // sends (Ah, which it refines from, and Al, the bits it leaves).
    int firstCoefficient = 0;
    int lastCoefficient = CoefficientsPerBlock - 1;
    int refinedFrom = 0;
    int approximation = 0;

    // Whether it refines AC coefficients an earlier scan sent (a band from 1 on, and a
    // previous approximation): what a progressive frame's decoder does for it.
    bool RefinesAc() const { return firstCoefficient != 0 && refinedFrom != 0; }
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
    if (payload.size() >= band + 3) {
        header.firstCoefficient = bytes[band];
        header.lastCoefficient = bytes[band + 1];
        header.refinedFrom = bytes[band + 2] >> 4;
        header.approximation = bytes[band + 2] & 15;
    }
    return header;
}

// Counts a scan's coded data into bytes, up to the marker that ends it, as a decoder
// reads it: a 0xFF followed by a zero is one stuffed data byte, restart markers and fill
// bytes are no data, counted into other. False when the bytes end first.
bool ReadCodedData(ForwardByteReader& reader, qint64& bytes, qint64& other, unsigned char& marker)
{
    for (;;) {
        qint64 before = 0;
        const bool found = reader.SkipPast(MarkerStart, before);
        bytes += before;
        if (!found)
            return false;
        unsigned char next = 0;
        do {
            if (!reader.Next(next))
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

} // namespace

qint64 JpegStreamScan::Frame::Blocks() const
{
    return FrameBlocks(*this);
}

bool JpegStreamScan::Component::operator==(const Component& other) const
{
    return id == other.id && horizontalSampling == other.horizontalSampling
           && verticalSampling == other.verticalSampling;
}

bool JpegStreamScan::ScansEveryComponent() const
{
    return !frame.components.empty()
           && std::all_of(frame.components.begin(), frame.components.end(), [this](const Component& component) {
                  return scannedComponents.test(static_cast<std::size_t>(component.id));
              });
}

bool JpegStreamScan::LeavesCoefficientsUnrefined() const
{
    if (!IsProgressiveFrame(frame.marker))
        return false;
    return std::any_of(coefficientBits_.begin(), coefficientBits_.end(), [](const auto& bits) {
        return std::any_of(bits.begin(), bits.end(), [](signed char approximation) { return approximation != 0; });
    });
}

const char* JpegStreamScan::UnrefinedNote()
{
    return "holds only part of its detail: its last scans are missing";
}

void JpegStreamScan::FollowRefinement(const std::vector<int>& ids, int firstCoefficient, int lastCoefficient,
                                      int approximation)
{
    // A band libjpeg refuses (reversed, or past the block) changes nothing it decodes.
    if (firstCoefficient > lastCoefficient || lastCoefficient >= CoefficientsPerBlock)
        return;
    for (const int id : ids) {
        const auto component = std::find_if(frame.components.begin(), frame.components.end(),
                                             [id](const Component& c) { return c.id == id; });
        if (component == frame.components.end())
            continue;
        auto& bits = coefficientBits_[static_cast<std::size_t>(component - frame.components.begin())];
        std::fill(bits.begin() + firstCoefficient, bits.begin() + lastCoefficient + 1,
                  static_cast<signed char>(approximation));
    }
}

void JpegStreamScan::ReadFrom(ForwardByteReader& bytes, const std::string& subject, bool throughScans,
                              const SegmentSink& segments)
{
    bytes.SetLimit(MostBytesBesideCodedData,
                   subject + " holds more bytes before its picture than cameras and editors write");
    unsigned char first = 0;
    unsigned char second = 0;
    if (!bytes.Next(first) || !bytes.Next(second) || first != MarkerStart || second != StartOfImage)
        return;
    int count = 0;
    unsigned char marker = 0;
    bool scanFound = false;
    while (NextMarker(bytes, marker, strayBytes)) {
        scanFound = marker == StartOfScan;
        if (scanFound || marker == EndOfImage || marker == StartOfImage)
            break;
        if (++count > MostSegments)
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  subject + " holds more than " + std::to_string(MostSegments)
                                      + " segments before its picture, far more than cameras and editors write");
        if (StandsAlone(marker))
            continue;
        const bool firstFrame = IsFrameHeader(marker) && frame.marker == 0;
        const bool told = segments && ((marker >= App0 && marker <= App15) || marker == Comment);
        QByteArray payload;
        if (!ReadSegment(bytes, marker, told || firstFrame ? &payload : nullptr))
            break;
        if (told)
            segments(marker, payload);
        if (firstFrame) {
            frame = ReadFrame(payload, marker);
            coefficientBits_.assign(frame.components.size(), {});
            for (auto& bits : coefficientBits_)
                bits.fill(-1);
            if (frame.marker != 0)
                bytes.SetLimit(MostBytesBesideCodedData + FrameBlocks(frame) * MostCodedBytesPerBlock,
                               subject + " holds far more data than its " + std::to_string(frame.width) + " x "
                                   + std::to_string(frame.height) + " pixels could be coded in");
        }
        else if (marker == HierarchicalProgression)
            hierarchical = true;
    }
    if (scanFound && throughScans)
        WalkScans(bytes, StartOfScan);
}

// From a scan's marker on: the coded data of every scan, past the segments between them
// (tables, comments), up to the end-of-image marker, where libjpeg stops.
void JpegStreamScan::WalkScans(ForwardByteReader& bytes, unsigned char marker)
{
    for (;;) {
        if (marker == StartOfScan) {
            QByteArray payload;
            if (!ReadSegment(bytes, marker, &payload))
                return;
            const ScanHeader header = ReadScanHeader(payload);
            if (firstScanComponents.empty())
                firstScanComponents = header.ids;
            for (const int id : header.ids)
                scannedComponents.set(static_cast<std::size_t>(id));
            scannedBlocks += ScanBlocks(frame, header.ids);
            const bool progressive = IsProgressiveFrame(frame.marker);
            if (progressive)
                FollowRefinement(header.ids, header.firstCoefficient, header.lastCoefficient, header.approximation);
            const qint64 before = codedBytes;
            const bool ended = !ReadCodedData(bytes, codedBytes, bytesAmongCodedData, marker);
            // A sequential frame's decoder reads every scan's data whole, whatever its band.
            if (header.RefinesAc() && progressive)
                refiningBytes += codedBytes - before;
            if (ended)
                return;
            continue;
        }
        if (marker == EndOfImage) {
            endReached = true;
            bytesToTheEnd = bytes.Offset();
            return;
        }
        if (marker == StartOfImage)
            return;
        if (!StandsAlone(marker) && !ReadSegment(bytes, marker, nullptr))
            return;
        if (!NextMarker(bytes, marker, strayBytes))
            return;
    }
}
