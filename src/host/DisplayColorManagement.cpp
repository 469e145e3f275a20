#include "host/DisplayColorManagement.h"

#include <QSettings>

#include "parameters/PreferenceKeys.h"
#include "platform/ReadDisplayIccProfile.h"
#include "platform/SrgbIccProfile.h"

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
    if (!argbOut) {
        transforms_.Convert(source, destination, pixels, input, pixels, input, width, height);
        return;
    }
    const RgbPixelRows output{4, true, width * 4};
    if (!transforms_.Convert(source, destination, pixels, input, argbOut, output, width, height))
        return;
    // The transform leaves the alpha byte it does not produce; the preview wants it opaque.
    const size_t pixelCount = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixelCount; ++i)
        argbOut[i * 4] = 255;
}
