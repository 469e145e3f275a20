/*
 * Finds the first frame header of a JPEG and reckons from it the space the picture's coefficients
 * take. ProbeCodedFrame steps from segment to segment by their declared lengths, reading just the
 * marker and length of those it passes; ReadFrame then turns the header's payload into sizes. Data
 * that runs out or breaks the structure on the way gives no result.
 */
#include "platform/CodedFrameProbe.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// True only once all count bytes are in. pread may deliver fewer than asked, so the loop goes on
// from where it stopped; the end of the file before that counts as failure.
bool ReadAt(int descriptor, off_t offset, unsigned char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, bytes, count, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

bool IsFrameHeader(unsigned char marker)
{
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned char marker)
{
    // The progressive frames: Huffman (C2, C6) and arithmetic (CA, CE), the second of each pair
    // being the differential kind.
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

// A frame header's payload (after its length): precision, height, width, components of
// three bytes each (id, sampling factors, table).
std::optional<CodedFrame> ReadFrame(const unsigned char* payload, int length, unsigned char marker)
{
    if (length < 6)
        return std::nullopt;
    CodedFrame frame;
    frame.height = payload[1] << 8 | payload[2];
    frame.width = payload[3] << 8 | payload[4];
    const int components = payload[5];
    // Checked before any component is read: three components need 6 + 9 = 15 bytes.
    if (components < 1 || length < 6 + 3 * components)
        return std::nullopt;
    frame.progressive = IsProgressive(marker);
    // Starting at 1 keeps the divisors below from being 0 where every sampling factor is 0.
    int hMax = 1;
    int vMax = 1;
    for (int c = 0; c < components; ++c) {
        hMax = std::max(hMax, payload[6 + 3 * c + 1] >> 4);
        vMax = std::max(vMax, payload[6 + 3 * c + 1] & 15);
    }
    // As the decoder sizes them: whole MCUs of 8 x 8 blocks of 64 two-byte coefficients.
    const std::uint64_t mcuColumns = CeilDiv(static_cast<std::uint64_t>(frame.width), 8u * hMax);
    const std::uint64_t mcuRows = CeilDiv(static_cast<std::uint64_t>(frame.height), 8u * vMax);
    // For 100 x 50 pixels with factors 2x2, 1x1 and 1x1 there are 7 x 4 MCUs: 7 * 2 * 4 * 2 * 128
    // = 14336 bytes for the first component and 3584 for each other, 21504 in all. The products
    // are 64-bit, as a large frame passes 32 bits.
    for (int c = 0; c < components; ++c) {
        const int h = std::max(1, payload[6 + 3 * c + 1] >> 4);
        const int v = std::max(1, payload[6 + 3 * c + 1] & 15);
        frame.coefficientBytes += mcuColumns * h * mcuRows * v * 128u;
    }
    return frame;
}

} // namespace

std::optional<CodedFrame> ProbeCodedFrame(int descriptor)
{
    unsigned char head[4];
    if (!ReadAt(descriptor, 0, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
        return std::nullopt;
    off_t offset = 2;
    for (;;) {
        if (!ReadAt(descriptor, offset, head, 2) || head[0] != 0xFF)
            return std::nullopt;
        const unsigned char marker = head[1];
        if (marker == 0xFF) { // fill byte before a marker
            // Moves on by one byte, not two, since the second FF may itself begin the marker, as
            // in FF FF C0.
            ++offset;
            continue;
        }
        // A scan or the end of the image means that no frame header came first; restart markers
        // and 01 carry no length to step over.
        if (marker == 0xDA || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt;
        if (!ReadAt(descriptor, offset + 2, head + 2, 2))
            return std::nullopt;
        const int length = head[2] << 8 | head[3];
        // The length counts its own two bytes, so less than 2 is broken. The step at the loop's
        // end adds the marker's two: a length of 16 moves on by 18.
        if (length < 2)
            return std::nullopt;
        if (IsFrameHeader(marker)) {
            // Room for the six fixed bytes and the 255 components a one-byte count can name; a
            // longer declared payload is cut to fit.
            unsigned char payload[2 + 6 + 3 * 255];
            const int payloadLength = std::min<int>(length - 2, sizeof payload);
            if (!ReadAt(descriptor, offset + 4, payload, static_cast<size_t>(payloadLength)))
                return std::nullopt;
            return ReadFrame(payload, payloadLength, marker);
        }
        offset += 2 + length;
    }
}
