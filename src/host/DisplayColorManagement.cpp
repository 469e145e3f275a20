#include "host/DisplayColorManagement.h"

#include <QSettings>
#include <algorithm>
#include <cstddef>

#include "imaging/model/IntRect.h"
#include "parameters/PreferenceKeys.h"
#include "application/display/ReadDisplayIccProfile.h"
#include "formats/metadata/SrgbIccProfile.h"
#include "render/framework/RunOnStrips.h"
#include "threads/WorkerPool.h"

namespace {
// A preview frame of a few megapixels is corrected by every core; below this many pixels a
// band is not worth handing to another thread.
constexpr long long PixelsPerBand = 1 << 16;
} // namespace

DisplayColorManagement::DisplayColorManagement(ProfileSource displayProfile)
    : displayProfile_(displayProfile ? std::move(displayProfile) : ProfileSource(&ReadDisplayIccProfile))
{
}

QByteArray DisplayColorManagement::DestinationProfile() const
{
    if (QSettings()
            .value(PreferenceKeys::ForceSrgbDefaultColorSpace, PreferenceKeys::ForceSrgbDefaultColorSpaceDefault)
            .toBool())
        return SrgbIccProfile();
    const QByteArray display = displayProfile_();
    return display.isEmpty() ? SrgbIccProfile() : display;
}

void DisplayColorManagement::Apply(unsigned char* pixels, int rowBytes, int bytesPerPixel, int colourChannels,
                                   int width, int height, const QByteArray& embeddedProfile, unsigned char* argbOut)
{
    if (width <= 0 || height <= 0 || colourChannels != 3 || bytesPerPixel < 3)
        return;
    const QByteArray source = embeddedProfile.isEmpty() ? SrgbIccProfile() : embeddedProfile;
    const QByteArray destination = DestinationProfile();
    const RgbPixelRows input{bytesPerPixel, false, rowBytes};
    const RgbPixelRows output = argbOut ? RgbPixelRows{4, true, width * 4} : input;
    unsigned char* const target = argbOut ? argbOut : pixels;
    const int bands = int(std::clamp<long long>(static_cast<long long>(width) * height / PixelsPerBand, 1,
                                                WorkerPool::Shared().Threads()));
    // Every band uses the one cached transform; a profile pair that makes none leaves
    // every band untouched alike.
    RunOnRowBands(IntRect(0, 0, width, height), bands, [&](const IntRect& band) {
        const std::ptrdiff_t top = band.top;
        if (!transforms_.Convert(source, destination, pixels + top * rowBytes, input, target + top * output.rowBytes,
                                 output, width, band.Height()))
            return;
        // The transform leaves the alpha byte it does not produce; the preview wants it opaque.
        if (argbOut)
            for (std::ptrdiff_t i = top * width; i < std::ptrdiff_t(band.bottom) * width; ++i)
                argbOut[i * 4] = 255;
    });
}
