#include "formats/jpeg/JpegDecoder.h"
#include "formats/metadata/PhotoshopResources.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "formats/metadata/ExifResolution.h"
#include "formats/codec/ImageCodecError.h"
#include "formats/jpeg/JpegArithmeticWatch.h"
#include "formats/jpeg/JpegDecoderInternal.h"
#include "formats/jpegstream/JpegDecodingWork.h"
#include "formats/jpeg/JpegErrorManager.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/metadata/JpegMarkerCodes.h"

namespace {

constexpr double CentimetresPerInch = 2.54;

// Each scan of a progressive file passes over every block of the components it covers, so
// a small file of thousands of tiny scans keeps a large picture's decoder busy for minutes.
// Encoders write about ten scans (libjpeg's standard script: 10 for colour, 6 for grey), and
// scripts tuned for size a few dozen; 100 lies far above all of them and bounds the work to
// a hundred passes. A file with more is refused as its next scan starts, as libjpeg-turbo
// advises for files from outside.
constexpr int MostScans = 100;

std::atomic<JpegDecoderInternal::BetweenReads> betweenReads{nullptr};

// What libjpeg failed on, in plain words.
const char* const DamagedHeader = "the JPEG file's header is damaged";
const char* const DamagedData = "the JPEG data is damaged";

// Why a progress call stopped the decoder.
enum class Stop { None, TooManyScans, Cancelled };

// libjpeg calls its progress monitor before each piece of input it consumes and for each
// row it returns; this one counts scans and looks at the cancel flag there. By its first
// call the decoder is set up, and the arithmetic decoder's decisions are counted from there.
struct ProgressWatch
{
    jpeg_progress_mgr base; // first, so that libjpeg's pointer is also ours
    const std::atomic<bool>* cancel = nullptr;
    Stop stop = Stop::None;
    JpegArithmeticWatch arithmetic;
    qint64 mostDecisions = 0;
};

void WatchProgress(j_common_ptr object)
{
    auto* watch = reinterpret_cast<ProgressWatch*>(object->progress);
    watch->arithmetic.Attach(reinterpret_cast<j_decompress_ptr>(object), watch->mostDecisions);
    if (reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > MostScans)
        watch->stop = Stop::TooManyScans;
    else if (watch->cancel && watch->cancel->load(std::memory_order_relaxed))
        watch->stop = Stop::Cancelled;
    else
        return;
    // Back to JpegErrorManager::Run, as libjpeg's own errors go.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(object->err)->jump, 1);
}

} // namespace

struct JpegDecoder::State
{
    JpegErrorManager errors;
    ProgressWatch progress;
    jpeg_decompress_struct decompress;
    std::FILE* file = nullptr;
    bool created = false;
    JpegMarkerScan markers;
    std::uint64_t coefficientBytes = 0;
    // What the file's structure tells its decoding takes, and what it may take in all.
    qint64 work = 0;
    qint64 mostWork = 0;
    // Whose decoding the most is, as the end of "longer to decode than ...".
    std::string beyondWhat;
    // Why an arithmetic-coded file of next to no data for its size is not read.
    std::string tooLittleData;

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&decompress);
        if (file)
            std::fclose(file);
    }

    // Refuses the file in plain words for what libjpeg failed on (its own words the detail):
    // past the file's last byte, whatever libjpeg then said, the data ended early.
    [[noreturn]] void ThrowCorrupt(const char* failedOn) const
    {
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              errors.reachedEndOfFile ? "the JPEG data ends early" : failedOn, errors.message);
    }

    // After a failed JpegErrorManager::Run while decoding.
    [[noreturn]] void ThrowDecodeFailure() const
    {
        if (progress.arithmetic.Exceeded())
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  "the JPEG file would take far longer to decode than " + beyondWhat
                                      + ": its arithmetic-coded data packs far more work into each byte than "
                                        "a photo's does");
        switch (progress.stop) {
        case Stop::TooManyScans:
            throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                                  "the JPEG file is stored in more than " + std::to_string(MostScans)
                                      + " progressive scans, far more than cameras and editors write");
        case Stop::Cancelled:
            throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
        case Stop::None:
            break;
        }
        ThrowCorrupt(DamagedData);
    }
};

namespace {

// Every 8 x 8 block of every component of a whole Huffman-coded picture costs at least one
// bit (its DC code, in the first scan that reaches it). A file with fewer bits in its coded
// data declares a picture the data cannot fill, and libjpeg would invent the rest.
// Arithmetic coding has no such floor: it spends next to nothing on a flat block (three bytes
// on a megapixel of grey), and up to the blocks of the largest photos (a 40-megapixel one,
// colour at full size) such a file is read, what it costs counted in its work. Past them a
// file of next to no data is no photo: a few hundred bytes would be decoded into gigabytes,
// so it needs a bit for every eight blocks. With no byte at all, the decoder would make up
// every block of any picture but the smallest.
constexpr unsigned long long MostArithmeticBlocksOfLittleData = 1ull << 21;
constexpr unsigned long long ArithmeticBlocksPerBit = 8;
constexpr unsigned long long MostArithmeticBlocksWithoutData = 64;

bool HoldsTooFewBitsForItsBlocks(const jpeg_decompress_struct& decompress, qint64 codedBytes)
{
    unsigned long long blocks = 0;
    for (int c = 0; c < decompress.num_components; ++c) {
        const jpeg_component_info& component = decompress.comp_info[c];
        blocks += static_cast<unsigned long long>(component.width_in_blocks) * component.height_in_blocks;
    }
    const auto bits = static_cast<unsigned long long>(std::max<qint64>(codedBytes, 0)) * 8u;
    if (!decompress.arith_code)
        return blocks > bits;
    if (bits == 0)
        return blocks > MostArithmeticBlocksWithoutData;
    return blocks > MostArithmeticBlocksOfLittleData && blocks > bits * ArithmeticBlocksPerBit;
}

// Whether libjpeg's header is the one the scan judged: the frame's marker (its type and
// coding), size and precision, each component's id and sampling, and which components the
// first scan carries. libjpeg reads the file again after the scan, and another program may
// have written over it meanwhile.
bool IsTheScannedPicture(const JpegMarkerScan& scan, const jpeg_decompress_struct& decompress, int frameMarker)
{
    const JpegMarkerScan::Frame& frame = scan.frame;
    if (frame.marker != frameMarker || frame.width != static_cast<int>(decompress.image_width)
        || frame.height != static_cast<int>(decompress.image_height) || frame.precision != decompress.data_precision
        || frame.components.size() != static_cast<std::size_t>(decompress.num_components)
        || scan.firstScanComponents.size() != static_cast<std::size_t>(decompress.comps_in_scan))
        return false;
    for (int c = 0; c < decompress.num_components; ++c) {
        const jpeg_component_info& read = decompress.comp_info[c];
        if (!(frame.components[static_cast<std::size_t>(c)]
              == JpegMarkerScan::Component{read.component_id, read.h_samp_factor, read.v_samp_factor}))
            return false;
    }
    for (int c = 0; c < decompress.comps_in_scan; ++c)
        if (scan.firstScanComponents[static_cast<std::size_t>(c)] != decompress.cur_comp_info[c]->component_id)
            return false;
    return true;
}

// The coefficients of every block of the whole picture, which libjpeg holds until its last
// scan when there is more than one: a progressive picture, or one whose first scan leaves
// components for later scans. 64 two-byte coefficients for each 8 x 8 block, in whole
// groups of blocks (MCUs), as libjpeg sizes them. 0 when it decodes row by row.
std::uint64_t WholePictureCoefficientBytes(const jpeg_decompress_struct& decompress)
{
    if (!decompress.progressive_mode && decompress.comps_in_scan >= decompress.num_components)
        return 0;
    const auto roundedUp = [](std::uint64_t count, int multiple) {
        return (count + static_cast<std::uint64_t>(multiple) - 1) / static_cast<std::uint64_t>(multiple)
               * static_cast<std::uint64_t>(multiple);
    };
    std::uint64_t bytes = 0;
    for (int c = 0; c < decompress.num_components; ++c) {
        const jpeg_component_info& component = decompress.comp_info[c];
        bytes += roundedUp(component.width_in_blocks, component.h_samp_factor)
                 * roundedUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

// A progressive file that ends early (its end marker missing with it) still decodes,
// without the scans that did not arrive. Every coefficient of a complete file has been
// refined to its last bit: coef_bits 0 (-1 means never sent).
bool HasEveryProgressiveScan(const jpeg_decompress_struct& decompress)
{
    for (int c = 0; c < decompress.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (decompress.coef_bits[c][k] != 0)
                return false;
    return true;
}

} // namespace

JpegDecoder::JpegDecoder(int descriptor, const std::atomic<bool>* cancel) : state_(std::make_unique<State>())
{
    cancel_ = cancel;
    state_->file = ::fdopen(descriptor, "rb");
    if (!state_->file) {
        const int error = errno;
        ::close(descriptor);
        throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error, "cannot read the JPEG file");
    }
    // The metadata comes from here alone; libjpeg keeps no segment of its own.
    state_->markers = JpegMarkerScan::Read(descriptor, cancel);
    RefuseOtherProcesses(state_->markers);
    RefuseOtherPrecisions(state_->markers.frame);
    if (const JpegDecoderInternal::BetweenReads hook = betweenReads.load())
        hook(descriptor);
    jpeg_decompress_struct& decompress = state_->decompress;
    decompress.err = state_->errors.Install();
    jpeg_create_decompress(&decompress);
    state_->created = true;

    std::FILE* file = state_->file;
    const bool headerRead = state_->errors.Run([&decompress, file] {
        jpeg_stdio_src(&decompress, file);
        jpeg_read_header(&decompress, TRUE);
    });
    if (!headerRead)
        state_->ThrowCorrupt(DamagedHeader);
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");

    width_ = static_cast<int>(decompress.image_width);
    height_ = static_cast<int>(decompress.image_height);
    const JpegMarkerScan& scanned = state_->markers;
    if (!IsTheScannedPicture(scanned, decompress, state_->errors.frameMarker))
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the file changed while it was read, or its picture's header is not where it is looked for");
    if (!scanned.ScansEveryComponent())
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the JPEG data ends early, before a scan of every component");
    // Scans that would have completed the picture's detail did not arrive: with the end
    // marker after the last that did, the picture is whole but for its finest detail, and
    // told so; without it, the data ended early.
    if (scanned.LeavesCoefficientsUnrefined()) {
        if (!scanned.endReached)
            throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "the JPEG data ends early");
        pictureNotes_.append(QString::fromLatin1(JpegStreamScan::UnrefinedNote()));
    }
    // A picture of more pixels than are opened is told as such, whatever its data.
    RefuseTooManyPixels();
    RefuseTooLittleData();
    RefuseTooMuchWork();
    switch (decompress.jpeg_color_space) {
    case JCS_GRAYSCALE:
        format_ = {PixelFormat::Model::Gray, 1, 8};
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        format_ = {PixelFormat::Model::Cmyk, 4, 8};
        break;
    default:
        format_ = PixelFormat::Rgb8();
        break;
    }
    exifBlock_ = scanned.exifBlock;
    colourProfile_ = scanned.colourProfile;
    colourProfileIncomplete_ = scanned.colourProfileIncomplete;
    TakeOtherMetadata(scanned);
    state_->coefficientBytes = WholePictureCoefficientBytes(decompress);
    ReadResolution();
}

JpegDecoder::~JpegDecoder() = default;

void JpegDecoder::RefuseOtherProcesses(const JpegMarkerScan& scanned)
{
    // libjpeg reads neither, and would name them in its own words.
    if (scanned.hierarchical || JpegMarkerCodes::IsDifferentialFrame(scanned.frame.marker))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, EINVAL,
                              "the file is a hierarchical JPEG (its picture stored at several sizes, each "
                              "refining the last), which this program cannot read");
    if (JpegMarkerCodes::IsLosslessFrame(scanned.frame.marker))
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, EINVAL,
                              "the file is a lossless JPEG, which this program cannot read");
}

void JpegDecoder::RefuseTooLittleData()
{
    const jpeg_decompress_struct& decompress = state_->decompress;
    const qint64 codedBytes = state_->markers.codedBytes;
    if (!HoldsTooFewBitsForItsBlocks(decompress, codedBytes))
        return;
    if (!decompress.arith_code)
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the file holds too little data for the " + std::to_string(width_) + " x "
                                  + std::to_string(height_) + " pixels it declares");
    const std::uint64_t pixels = std::uint64_t(width_) * std::uint64_t(height_);
    state_->tooLittleData = "the file holds only " + JpegDecodingWork::DataText(codedBytes)
                            + " of data for its " + std::to_string(width_) + " x " + std::to_string(height_)
                            + " pixels (" + std::to_string((pixels + 500'000) / 1'000'000)
                            + " megapixels), far less than any photo of that size: it is damaged, or made to "
                              "look larger than it is";
}

void JpegDecoder::RefuseOtherPrecisions(const JpegMarkerScan::Frame& frame)
{
    // libjpeg is built for samples of 8 bits; it would name the others in its own words.
    if (frame.marker != 0 && frame.precision != 8)
        throw ImageCodecError(ImageCodecError::Kind::Unsupported, EINVAL,
                              "the file is a JPEG of " + std::to_string(frame.precision)
                                  + "-bit samples, and only JPEG files of 8-bit samples can be read");
}

void JpegDecoder::RefuseTooMuchWork()
{
    const JpegMarkerScan& scanned = state_->markers;
    state_->work = JpegDecodingWork::Of(scanned);
    state_->mostWork = JpegDecodingWork::MostForPhoto(scanned.frame);
    state_->beyondWhat = "any photo of its " + std::to_string(width_) + " x " + std::to_string(height_) + " pixels";
    if (state_->work > state_->mostWork)
        throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG,
                              "the JPEG file would take far longer to decode than " + state_->beyondWhat + ": "
                                  + JpegDecodingWork::WhatTakesIt(scanned));
}

void JpegDecoder::LimitReadingWork(std::int64_t most, const std::string& beyondWhat)
{
    state_->mostWork = std::min<qint64>(state_->mostWork, most);
    state_->beyondWhat = beyondWhat;
}

std::int64_t JpegDecoder::ReadingWork() const
{
    return state_->work;
}

bool JpegDecoder::ArithmeticCoded() const
{
    return JpegDecodingWork::IsArithmetic(state_->markers.frame.marker);
}

void JpegDecoder::TakeOtherMetadata(const JpegMarkerScan& scanned)
{
    iptc_ = IptcIim::FromPhotoshopResources(scanned.photoshopResources, scanned.photoshopResourcesCut);
    photoshopResources_ = PhotoshopResources::Kept(scanned.photoshopResources);
    metadataLeftOut_.append(
        PhotoshopResources::LeftOut(scanned.photoshopResources, scanned.photoshopResourcesCut, true));
    PhotoshopResources::Own own;
    own.xmp = !scanned.xmp.standard.isEmpty() || scanned.xmp.laterStandardPackets;
    own.exif = !scanned.exifBlock.isEmpty();
    own.profile = !scanned.colourProfile.isEmpty() || scanned.colourProfileIncomplete;
    metadataLeftOut_.append(PhotoshopResources::CopiesOnlyLeftOut(scanned.photoshopResources, own));
    if (!iptc_.leftOut.isEmpty())
        metadataLeftOut_.append(iptc_.leftOut);
    comments_ = scanned.comments;
    if (scanned.commentsCut)
        metadataLeftOut_.append(QStringLiteral("its comments beyond the first %1 or %2 KB")
                                    .arg(JpegMarkerScan::MostComments)
                                    .arg(JpegMarkerScan::MostCommentBytes / 1024));
    // The further pictures lie past the first one's end, which a copy of its pixels does not
    // carry; the index would name pictures the copy lacks.
    if (scanned.multiPicture)
        metadataLeftOut_.append(QStringLiteral("its MPF index of further pictures"));
    segmentsNotCarried_ = scanned.segmentsNotCarried;
}

void JpegDecoderInternal::SetBetweenReads(BetweenReads hook)
{
    betweenReads.store(hook);
}

const JpegMarkerScan& JpegDecoder::Markers() const
{
    return state_->markers;
}

std::uint64_t JpegDecoder::WholePictureBytes() const
{
    return state_->coefficientBytes;
}

std::int64_t JpegDecoder::ScannedBlocks() const
{
    return state_->markers.scannedBlocks;
}

std::int64_t JpegDecoder::CodedBytes() const
{
    return state_->markers.codedBytes;
}

std::int64_t JpegDecoder::BytesAmongCodedData() const
{
    return state_->markers.bytesAmongCodedData;
}

QSize JpegDecoder::ReduceToEighths(int eighths)
{
    jpeg_decompress_struct& decompress = state_->decompress;
    decompress.scale_num = static_cast<unsigned>(std::clamp(eighths, 1, 8));
    decompress.scale_denom = 8;
    if (!state_->errors.Run([&decompress] { jpeg_calc_output_dimensions(&decompress); }))
        state_->ThrowCorrupt(DamagedHeader);
    return QSize(static_cast<int>(decompress.output_width), static_cast<int>(decompress.output_height));
}

void JpegDecoder::ReadResolution()
{
    const jpeg_decompress_struct& decompress = state_->decompress;
    if (decompress.saw_JFIF_marker && decompress.X_density > 0 && decompress.Y_density > 0) {
        // Unit 0 gives only the pixels' aspect ratio; the Exif block may still say more.
        const double perUnit = decompress.density_unit == 2 ? CentimetresPerInch
                               : decompress.density_unit == 1 ? 1.0
                                                              : 0.0;
        if (perUnit > 0.0) {
            resolutionX_ = decompress.X_density * perUnit;
            resolutionY_ = decompress.Y_density * perUnit;
            return;
        }
    }
    ReadExifResolution(reinterpret_cast<const unsigned char*>(exifBlock_.constData()),
                       static_cast<std::size_t>(exifBlock_.size()), resolutionX_, resolutionY_);
}

void JpegDecoder::ReadRows(const RowSink& sink)
{
    if (!state_->tooLittleData.empty())
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, state_->tooLittleData);
    jpeg_decompress_struct& decompress = state_->decompress;
    if (format_.model == PixelFormat::Model::Rgb)
        decompress.out_color_space = JCS_RGB;
    state_->progress.base.progress_monitor = WatchProgress;
    state_->progress.cancel = cancel_;
    // What the structure did not use up of the allowance is left for the decisions.
    state_->progress.mostDecisions =
        std::max<qint64>(0, state_->mostWork - state_->work) * JpegDecodingWork::ArithmeticDecisionsPerBlock;
    decompress.progress = &state_->progress.base;
    if (!state_->errors.Run([&decompress] { jpeg_start_decompress(&decompress); }))
        state_->ThrowDecodeFailure();
    // A progressive photo has read all of its scans by now: what they left unrefined was
    // judged from the file's structure and told, and libjpeg read no fewer.
    if (decompress.progressive_mode && !HasEveryProgressiveScan(decompress)
        && !state_->markers.LeavesCoefficientsUnrefined())
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              state_->errors.reachedEndOfFile ? "the JPEG data ends early"
                                                              : "the file changed while it was read");

    std::vector<unsigned char> row(static_cast<size_t>(decompress.output_width) * decompress.output_components);
    JSAMPROW rowPointer = row.data();
    const int rows = static_cast<int>(decompress.output_height);
    for (int y = 0; y < rows; ++y) {
        if (!state_->errors.Run([&decompress, &rowPointer] { jpeg_read_scanlines(&decompress, &rowPointer, 1); }))
            state_->ThrowDecodeFailure();
        sink(y, row.data());
        // The picture is told whole only once what follows its last block is judged: a
        // render waiting for its rows would otherwise save it before the refusal came.
        if (y + 1 < rows)
            ReportRowsComplete(y + 1);
    }
    ReadPastTheScan();
    ReportRowsComplete(rows);
    // No jpeg_finish_decompress: a photo whose pixels all arrived is not refused for lacking
    // its end marker (a photo whose data ran out was refused above or at the row where it
    // did).
}

void JpegDecoder::ReadPastTheScan()
{
    // A picture in more than one scan was read to its end marker before its first row. Of
    // one in a single scan libjpeg reads no further than its last block: a scan after it
    // would go unread (libjpeg refuses the file for it here), and so would its coded data
    // that the blocks did not take.
    if (state_->coefficientBytes != 0)
        return;
    state_->errors.rowsRead = true;
    jpeg_decompress_struct& decompress = state_->decompress;
    if (!state_->errors.Run([&decompress] { jpeg_consume_input(&decompress); }))
        state_->ThrowDecodeFailure();
}
