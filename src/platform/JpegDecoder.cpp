#include "platform/JpegDecoder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ExifResolution.h"
#include "platform/ImageCodecError.h"
#include "platform/JpegErrorManager.h"

namespace {

constexpr double CentimetresPerInch = 2.54;

} // namespace

struct JpegDecoder::State
{
    JpegErrorManager errors;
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
};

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
        // Keep APP1 for the Exif resolution and APP2 so that the ICC profile can be put
        // together from its chunks.
        jpeg_save_markers(&decompress, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&decompress, JPEG_APP0 + 2, 0xFFFF);
        jpeg_read_header(&decompress, TRUE);
    });
    if (!headerRead)
        state_->ThrowCorrupt();

    width_ = static_cast<int>(decompress.image_width);
    height_ = static_cast<int>(decompress.image_height);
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

void JpegDecoder::ReadRows(const RowSink& sink)
{
    jpeg_decompress_struct& decompress = state_->decompress;
    if (format_.model == PixelFormat::Model::Rgb)
        decompress.out_color_space = JCS_RGB;
    if (!state_->errors.Run([&decompress] { jpeg_start_decompress(&decompress); }))
        state_->ThrowCorrupt();

    std::vector<unsigned char> row(static_cast<size_t>(decompress.output_width) * decompress.output_components);
    JSAMPROW rowPointer = row.data();
    for (int y = 0; y < height_; ++y) {
        if (!state_->errors.Run([&decompress, &rowPointer] { jpeg_read_scanlines(&decompress, &rowPointer, 1); }))
            state_->ThrowCorrupt();
        sink(y, row.data());
    }
    // No jpeg_finish_decompress: it would only look for the end marker, and a photo whose
    // pixels all arrived is not refused for lacking it.
}
