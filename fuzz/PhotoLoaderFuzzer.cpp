// The photo loader: a JPEG or TIFF with its metadata, as the host and the batch loop read
// one, then saved again as the batch loop saves it, so that whatever the file's XMP
// packet holds also goes through the writer.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <new>

#include "FuzzInput.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"

namespace {

// Saving costs an encode: only photos up to this many pixels are saved again.
constexpr long long LargestSavedPixels = 1 << 20;

bool LooksLikeTiff(const std::uint8_t* data, std::size_t size)
{
    return size >= 2 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The loader decides by contents; the name only has to carry a suffix it accepts, the
    // one the metadata reader expects for such contents.
    const QString suffix = LooksLikeTiff(data, size) ? QStringLiteral(".tif") : QStringLiteral(".jpg");
    const QString path = WriteFuzzFile(data, size, suffix);
    ImageIO io;
    try {
        io.Load(path);
    } catch (const ImageIOException&) {
        return 0;
    }
    // A loaded photo is whole: its last pixel is there to be read (the sanitizer checks).
    const BVImageBuffer& pixels = *io.pixels;
    volatile unsigned char last =
        pixels.PixelAddress(pixels.bounds.right - 1, pixels.bounds.bottom - 1)[pixels.bytesPerPixel - 1];
    (void)last;
    if (static_cast<long long>(pixels.bounds.Width()) * pixels.bounds.Height() > LargestSavedPixels)
        return 0;
    try {
        io.Save(path, FuzzFilePath(QStringLiteral("_saved") + suffix), io.pixels, 0.9f);
    } catch (const ImageIOException&) {
    }
    return 0;
}
