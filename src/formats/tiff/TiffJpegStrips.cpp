#include "formats/tiff/TiffJpegStrips.h"

#include <algorithm>
#include <cerrno>

#include "formats/codec/ImageCodecError.h"
#include "formats/jpegstream/ForwardByteReader.h"
#include "formats/jpegstream/JpegDecodingWork.h"
#include "formats/metadata/JpegMarkerCodes.h"
#include "formats/tiff/TiffDirectoryScan.h"

namespace {

[[noreturn]] void ThrowCorrupt(const std::string& why)
{
    throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, why);
}

[[noreturn]] void ThrowUnsupportedCoding(const char* coding)
{
    throw ImageCodecError(ImageCodecError::Kind::Unsupported, ENOTSUP,
                          std::string("the TIFF's pixels are stored as ") + coding
                              + " JPEG data, which is not read inside a TIFF");
}

// libjpeg holds the coefficients of the whole strip until its last scan: progressive data,
// or a first scan that leaves components for later ones.
bool HoldsWholeStrip(const JpegStreamScan& scan)
{
    return JpegMarkerCodes::IsProgressiveFrame(scan.frame.marker)
           || (scan.frame.marker != 0 && scan.firstScanComponents.size() < scan.frame.components.size());
}

// The structure's counts of a strip added to those of the strips before it.
void Add(const JpegStreamScan& scan, JpegStreamScan& total)
{
    total.frame.marker = scan.frame.marker;
    total.codedBytes += scan.codedBytes;
    total.refiningBytes += scan.refiningBytes;
    total.scannedBlocks += scan.scannedBlocks;
    total.bytesAmongCodedData += scan.bytesAmongCodedData;
}

} // namespace

TiffJpegStrips::TiffJpegStrips(const TiffStripLayout& layout, const Expected& expected)
    : layout_(layout), expected_(expected)
{
}

std::string TiffJpegStrips::Subject(std::uint32_t strip) const
{
    return "the JPEG data of " + layout_.Name(strip);
}

void TiffJpegStrips::JudgeAll(TIFF* tiff, int descriptor, const std::atomic<bool>* cancel)
{
    JpegStreamScan total;
    qint64 blocks = 0;
    const std::uint32_t strips = TIFFNumberOfStrips(tiff);
    streamBytes_.assign(strips, 0);
    // The strips are judged no further than the most their frames may take: strips that
    // share the data of one, each a megabyte of stuffed bytes, were read for many seconds.
    mostWork_ = JpegDecodingWork::MostForPhotoOf(MostBlocks(strips), false);
    for (std::uint32_t strip = 0; strip < strips; ++strip) {
        JudgeByteCount(tiff, strip);
        const std::uint64_t count = TIFFGetStrileByteCount(tiff, strip);
        ForwardByteReader bytes(descriptor, static_cast<qint64>(TIFFGetStrileOffset(tiff, strip)),
                                static_cast<qint64>(count), cancel);
        const JpegStreamScan scan = ScanAndJudge(bytes, strip);
        // libjpeg reads no further than the end marker, whatever the strip's count says.
        streamBytes_[strip] = scan.endReached ? static_cast<std::uint64_t>(scan.bytesToTheEnd) : count;
        mostStreamBytes_ = std::max(mostStreamBytes_, streamBytes_[strip]);
        heldWhole_ = heldWhole_ || HoldsWholeStrip(scan);
        unrefined_ = unrefined_ || scan.LeavesCoefficientsUnrefined();
        blocks += scan.frame.Blocks();
        Add(scan, total);
        RefuseTooMuchWork(total);
    }
    mostWork_ = JpegDecodingWork::MostForPhotoOf(blocks, false);
    RefuseTooMuchWork(total);
}

std::vector<unsigned char>& TiffJpegStrips::ReadJudged(TIFF* tiff, int descriptor, std::uint32_t strip,
                                                       const std::atomic<bool>* cancel)
{
    JudgeByteCount(tiff, strip);
    const std::uint64_t count = streamBytes_.at(strip);
    bytes_ = TiffDirectoryScan::ReadBytes(descriptor, TIFFGetStrileOffset(tiff, strip), std::size_t(count));
    const char* const changed = "the file changed while it was read";
    if (bytes_.size() != count)
        ThrowCorrupt(changed);
    ForwardByteReader bytes(bytes_.data(), static_cast<qint64>(bytes_.size()), cancel);
    const JpegStreamScan scan = ScanAndJudge(bytes, strip);
    // What the memory for the photo and its note were judged by holds for these bytes too.
    if ((HoldsWholeStrip(scan) && !heldWhole_) || (scan.LeavesCoefficientsUnrefined() && !unrefined_))
        ThrowCorrupt(changed);
    Add(scan, read_);
    RefuseTooMuchWork(read_);
    return bytes_;
}

qint64 TiffJpegStrips::MostBlocks(std::uint32_t strips) const
{
    // A component sampled at most 4 times in a group of blocks spans at most 3 blocks more
    // each way than the pixels' own, in whole groups.
    constexpr qint64 MostGroupPadding = 3;
    const qint64 across = (qint64(expected_.width) + 7) / 8 + MostGroupPadding;
    qint64 blocks = 0;
    for (std::uint32_t strip = 0; strip < strips; ++strip) {
        const qint64 rows = layout_.IsLastOfPlane(strip) ? layout_.RowsPerStrip() : layout_.Rows(strip);
        blocks += expected_.components * across * ((rows + 7) / 8 + MostGroupPadding);
    }
    return blocks;
}

void TiffJpegStrips::JudgeByteCount(TIFF* tiff, std::uint32_t strip) const
{
    const std::uint64_t count = TIFFGetStrileByteCount(tiff, strip);
    if (TiffStripLayout::BytesLibtiffReads(count, TIFFVStripSize64(tiff, layout_.Rows(strip))) < count)
        ThrowCorrupt(layout_.Name(strip) + " holds far more data than its rows could be coded in");
}

JpegStreamScan TiffJpegStrips::ScanAndJudge(ForwardByteReader& bytes, std::uint32_t strip) const
{
    JpegStreamScan scan;
    scan.ReadFrom(bytes, Subject(strip), true, nullptr);
    JudgeCoding(scan);
    JudgeFrame(scan, strip);
    JudgeStructure(scan, strip);
    return scan;
}

void TiffJpegStrips::JudgeCoding(const JpegStreamScan& scan) const
{
    using namespace JpegMarkerCodes;
    const unsigned char marker = scan.frame.marker;
    // No camera or editor codes a TIFF's strips so; arithmetic-coded data costs many times
    // what Huffman-coded data does, and libjpeg reads neither of the others.
    if (IsArithmeticFrame(marker))
        ThrowUnsupportedCoding("arithmetic-coded");
    if (scan.hierarchical || IsDifferentialFrame(marker))
        ThrowUnsupportedCoding("hierarchical");
    if (IsLosslessFrame(marker))
        ThrowUnsupportedCoding("lossless");
}

void TiffJpegStrips::JudgeFrame(const JpegStreamScan& scan, std::uint32_t strip) const
{
    const JpegStreamScan::Frame& frame = scan.frame;
    const std::string name = layout_.Name(strip);
    if (frame.marker == 0)
        ThrowCorrupt(name + " holds no JPEG picture");
    const auto rows = static_cast<int>(layout_.Rows(strip));
    if (frame.height < rows)
        ThrowCorrupt(name + " holds " + std::to_string(frame.height) + " of its " + std::to_string(rows) + " rows");
    // libtiff reads the rows the tags give the last strip of a plane from a taller picture,
    // which some writers give it: that of a whole strip, no taller (libjpeg would hold the
    // coefficients of all its rows, were it progressive).
    const bool last = layout_.IsLastOfPlane(strip);
    const auto most = static_cast<int>(last ? layout_.RowsPerStrip() : layout_.Rows(strip));
    if (frame.height > most)
        ThrowCorrupt(name + " holds " + std::to_string(frame.height) + " rows, more than the " + std::to_string(most)
                     + " the TIFF's tags give " + (last ? "a strip" : "it"));
    if (static_cast<std::uint32_t>(frame.width) != expected_.width)
        ThrowCorrupt(name + " is " + std::to_string(frame.width) + " pixels wide, not the picture's "
                     + std::to_string(expected_.width));
    if (static_cast<int>(frame.components.size()) != expected_.components)
        ThrowCorrupt(name + " holds JPEG data of " + std::to_string(frame.components.size())
                     + " components where the TIFF's layout needs " + std::to_string(expected_.components));
    if (frame.precision != expected_.precision)
        ThrowCorrupt(name + " holds JPEG data of " + std::to_string(frame.precision)
                     + "-bit samples where the TIFF's tags say " + std::to_string(expected_.precision));
}

void TiffJpegStrips::JudgeStructure(const JpegStreamScan& scan, std::uint32_t strip) const
{
    const std::string subject = Subject(strip);
    // libjpeg passes over them with a warning, which hides its later warnings about the strip
    // (libtiff passes on only the first of each strip).
    if (scan.strayBytes > 0)
        ThrowCorrupt(subject + " holds " + std::to_string(scan.strayBytes) + " stray bytes between its segments");
    if (!scan.ScansEveryComponent())
        ThrowCorrupt(subject + " ends before a scan of every component");
    // Without its end marker too, the scans that would have completed it did not arrive.
    if (scan.LeavesCoefficientsUnrefined() && !scan.endReached)
        ThrowCorrupt(subject + " ends early");
}

void TiffJpegStrips::RefuseTooMuchWork(const JpegStreamScan& total) const
{
    if (JpegDecodingWork::Of(total) <= mostWork_)
        return;
    throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                          "the TIFF's JPEG data would take far longer to decode than any photo of its "
                              + std::to_string(expected_.width) + " x " + std::to_string(layout_.Height())
                              + " pixels: " + JpegDecodingWork::WhatTakesIt(total));
}
