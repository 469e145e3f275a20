#include "platform/JpegDecoder.h"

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

#include "platform/ExifResolution.h"
#include "platform/ImageCodecError.h"
#include "platform/JpegErrorManager.h"
#include "platform/TiffBlock.h"

namespace {

constexpr double CentimetresPerInch = 2.54;

// Each scan of a progressive file passes over every block of the components it covers, so
// a small file of thousands of tiny scans keeps a large picture's decoder busy for minutes.
// Encoders write about ten scans (libjpeg's standard script: 10 for colour, 6 for grey), and
// scripts tuned for size a few dozen; 100 lies far above all of them and bounds the work to
// a hundred passes. A file with more is refused as its next scan starts, as libjpeg-turbo
// advises for files from outside.
constexpr int MostScans = 100;

// Why a progress call stopped the decoder.
enum class Stop { None, TooManyScans, Cancelled };

// libjpeg calls its progress monitor before each piece of input it consumes and for each
// row it returns; this one counts scans and looks at the cancel flag there.
struct ProgressWatch
{
    jpeg_progress_mgr base; // first, so that libjpeg's pointer is also ours
    const std::atomic<bool>* cancel = nullptr;
    Stop stop = Stop::None;
};

void WatchProgress(j_common_ptr object)
{
    auto* watch = reinterpret_cast<ProgressWatch*>(object->progress);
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

    ~State()
    {
        if (created)
            jpeg_destroy_decompress(&decompress);
        if (file)
            std::fclose(file);
    }

    [[noreturn]] void ThrowCorrupt() const
    {
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, errors.message);
    }

    // After a failed JpegErrorManager::Run while decoding.
    [[noreturn]] void ThrowDecodeFailure() const
    {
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
        ThrowCorrupt();
    }
};

namespace {

// Every 8 x 8 block of every component of a whole Huffman-coded picture costs at least one
// bit (its DC code, in the first scan that reaches it). A file with fewer bits declares
// a picture its data cannot fill: libjpeg would invent the rest, allocating and filling
// all of it. Arithmetic coding can spend less than a bit on a block, so it has no such
// floor; its decoder stops at the end of the file instead (JpegErrorManager).
bool HoldsTooFewBitsForItsBlocks(const jpeg_decompress_struct& decompress, std::FILE* file)
{
    struct stat status;
    if (decompress.arith_code || ::fstat(::fileno(file), &status) != 0)
        return false;
    unsigned long long blocks = 0;
    for (int c = 0; c < decompress.num_components; ++c) {
        const jpeg_component_info& component = decompress.comp_info[c];
        blocks += static_cast<unsigned long long>(component.width_in_blocks) * component.height_in_blocks;
    }
    return blocks > static_cast<unsigned long long>(status.st_size) * 8u;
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

JpegDecoder::JpegDecoder(int descriptor) : state_(std::make_unique<State>())
{
    state_->file = ::fdopen(descriptor, "rb");
    if (!state_->file) {
        const int error = errno;
        ::close(descriptor);
        throw ImageCodecError(ImageCodecError::Kind::CannotOpen, error, "cannot read the JPEG file");
    }
    jpeg_decompress_struct& decompress = state_->decompress;
    decompress.err = state_->errors.Install();
    jpeg_create_decompress(&decompress);
    state_->created = true;

    std::FILE* file = state_->file;
    const bool headerRead = state_->errors.Run([&decompress, file] {
        jpeg_stdio_src(&decompress, file);
        // Keep APP1 for the Exif block and its resolution, and APP2 so that the ICC
        // profile can be put together from its chunks.
        jpeg_save_markers(&decompress, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&decompress, JPEG_APP0 + 2, 0xFFFF);
        jpeg_read_header(&decompress, TRUE);
    });
    if (!headerRead)
        state_->ThrowCorrupt();

    width_ = static_cast<int>(decompress.image_width);
    height_ = static_cast<int>(decompress.image_height);
    if (HoldsTooFewBitsForItsBlocks(decompress, state_->file))
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO,
                              "the file holds too little data for the " + std::to_string(width_) + " x "
                                  + std::to_string(height_) + " pixels it declares");
    // Last of the checks on the size: a file too short for its picture is called damaged.
    RefuseTooManyPixels();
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
    ReadResolution();
    KeepExifBlock();

    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    if (state_->errors.Run([&decompress, &profile, &profileLength] {
            jpeg_read_icc_profile(&decompress, &profile, &profileLength);
        })
        && profile) {
        colourProfile_ = QByteArray(reinterpret_cast<const char*>(profile), static_cast<int>(profileLength));
    }
    std::free(profile);
}

JpegDecoder::~JpegDecoder() = default;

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
    for (jpeg_saved_marker_ptr marker = decompress.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1
            && ReadExifResolution(marker->data, marker->data_length, resolutionX_, resolutionY_))
            return;
    }
}

void JpegDecoder::KeepExifBlock()
{
    for (jpeg_saved_marker_ptr marker = state_->decompress.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && StartsAsExifBlock(marker->data, marker->data_length)) {
            exifBlock_ = QByteArray(reinterpret_cast<const char*>(marker->data), static_cast<int>(marker->data_length));
            return;
        }
    }
}

void JpegDecoder::ReadRows(const RowSink& sink)
{
    jpeg_decompress_struct& decompress = state_->decompress;
    if (format_.model == PixelFormat::Model::Rgb)
        decompress.out_color_space = JCS_RGB;
    state_->progress.base.progress_monitor = WatchProgress;
    state_->progress.cancel = cancel_;
    decompress.progress = &state_->progress.base;
    if (!state_->errors.Run([&decompress] { jpeg_start_decompress(&decompress); }))
        state_->ThrowDecodeFailure();
    // A progressive photo has read all of its scans by now.
    if (decompress.progressive_mode && state_->errors.reachedEndOfFile && !HasEveryProgressiveScan(decompress))
        throw ImageCodecError(ImageCodecError::Kind::Corrupt, EIO, "premature end of the JPEG file");

    std::vector<unsigned char> row(static_cast<size_t>(decompress.output_width) * decompress.output_components);
    JSAMPROW rowPointer = row.data();
    for (int y = 0; y < height_; ++y) {
        if (!state_->errors.Run([&decompress, &rowPointer] { jpeg_read_scanlines(&decompress, &rowPointer, 1); }))
            state_->ThrowDecodeFailure();
        sink(y, row.data());
    }
    // No jpeg_finish_decompress: it would only look for the end marker, and a photo whose
    // pixels all arrived is not refused for lacking it (a photo whose data ran out was
    // refused above or at the row where it did).
}
