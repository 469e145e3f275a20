#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <tiffio.h>
#include <vector>

#include "formats/jpegstream/JpegStreamScan.h"
#include "formats/tiff/TiffStripLayout.h"

class ForwardByteReader;

// The JPEG data of a TIFF's strips, each a JPEG stream of its own that libtiff hands to
// libjpeg as it is. libtiff only warns where a strip's header declares fewer rows or pixels
// than the file's tags give the strip, and libjpeg makes up the rest; libjpeg decodes
// arithmetic-coded data at many times the cost of a photo's, wherever its frame header hides
// among the strip's segments. So each strip is judged by the scan that judges JPEG photos
// (JpegStreamScan) against what the tags say, before any of its rows count: its coding, its
// frame (rows, width, components, sample size), its scans and the work of decoding them.
// Opening judges every strip from the file; reading judges again the very bytes it then has
// libtiff decode (libtiff reads what it is given, not the file), so that what another
// program writes over the file meanwhile is not decoded unjudged.
class TiffJpegStrips
{
public:
    // What the file's tags say every strip's JPEG picture is.
    struct Expected
    {
        std::uint32_t width = 0;
        int components = 0;
        int precision = 0;
    };

    TiffJpegStrips() = default;
    TiffJpegStrips(const TiffStripLayout& layout, const Expected& expected);

    // Judges the data of every strip of the file libtiff reads through descriptor. Throws
    // ImageCodecError: Unsupported for coding the program does not read (arithmetic,
    // lossless, hierarchical), Corrupt for a strip that holds less than the tags say or
    // data libjpeg would warn of, TooLarge for data that would take far longer to decode
    // than a photo of its size, Cancelled once cancel (null for none) is set.
    void JudgeAll(TIFF* tiff, int descriptor, const std::atomic<bool>* cancel);
    // The bytes of that strip up to its end marker as JudgeAll found it (all of them where
    // it found none), read through descriptor and judged again, ready for libtiff to decode
    // (TIFFReadFromUserBuffer). Throws as JudgeAll does, and Corrupt where they are no longer
    // what JudgeAll judged.
    std::vector<unsigned char>& ReadJudged(TIFF* tiff, int descriptor, std::uint32_t strip,
                                           const std::atomic<bool>* cancel);

    // Whether libjpeg holds the coefficients of a whole strip until its last scan, for some
    // strip: data in more than one scan (progressive, or a scan per component).
    bool HeldWhole() const { return heldWhole_; }
    // Whether some strip's progressive scans leave coefficients short of their last bit.
    bool Unrefined() const { return unrefined_; }
    // The most bytes of one strip that reading holds at once (ReadJudged).
    std::uint64_t MostStripBytes() const { return mostStreamBytes_; }

private:
    // The strip's stream read from bytes, and judged against the tags.
    JpegStreamScan ScanAndJudge(ForwardByteReader& bytes, std::uint32_t strip) const;
    void JudgeCoding(const JpegStreamScan& scan) const;
    void JudgeFrame(const JpegStreamScan& scan, std::uint32_t strip) const;
    void JudgeStructure(const JpegStreamScan& scan, std::uint32_t strip) const;
    // The strip's bytes by its offset and count, refused where they are far more than its
    // rows could be coded in (which libtiff would cut short).
    void JudgeByteCount(TIFF* tiff, std::uint32_t strip) const;
    // Refuses strips whose counts added up in total take longer to decode than a photo of
    // the picture's size.
    void RefuseTooMuchWork(const JpegStreamScan& total) const;
    // The most blocks the frames of that many strips may hold by the tags: each as wide as
    // the picture and as tall as its strip may be, in groups as large as any sampling makes.
    qint64 MostBlocks(std::uint32_t strips) const;
    std::string Subject(std::uint32_t strip) const;

    TiffStripLayout layout_;
    Expected expected_;
    bool heldWhole_ = false;
    bool unrefined_ = false;
    // The work decoding may take for the whole picture, and the counts of the strips read so
    // far, which the work follows.
    qint64 mostWork_ = 0;
    JpegStreamScan read_;
    // The bytes of each strip's stream, up to its end marker, and the most of them.
    std::vector<std::uint64_t> streamBytes_;
    std::uint64_t mostStreamBytes_ = 0;
    std::vector<unsigned char> bytes_;
};
