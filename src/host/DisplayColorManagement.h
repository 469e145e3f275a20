#pragma once

#include <QByteArray>
#include <functional>

#include "imaging/color/ColorTransformCache.h"

// Corrects preview pixels for the display: from the photo's embedded ICC profile (or
// sRGB when it has none) to the display's profile (or sRGB when it has none, or when the
// preference "Force sRGB Default Color Space" is set), with the perceptual intent. The
// preference and the display profile are read on every call, so a change shows with the
// next preview tile; transforms are kept between calls by the profiles' bytes.
class DisplayColorManagement
{
public:
    using ProfileSource = std::function<QByteArray()>;

    // displayProfile gives the display's profile bytes, or nothing; by default the X display's.
    explicit DisplayColorManagement(ProfileSource displayProfile = ProfileSource());

    // 8-bit RGB pixels, red first, with any further bytes of a pixel (alpha) after the
    // colour bytes. Without argbOut the colour bytes are corrected in place and every other
    // byte stays; with it the pixels are only read and argbOut receives 4 bytes a pixel,
    // rows packed: 255, then the corrected red, green and blue. Nothing is written when a
    // profile is unusable or the pixels are not 3-channel RGB.
    void Apply(unsigned char* pixels, int rowBytes, int bytesPerPixel, int colourChannels, int width, int height,
               const QByteArray& embeddedProfile, unsigned char* argbOut);

    // The profile pixels are converted to: the display's, or sRGB.
    QByteArray DestinationProfile() const;

private:
    ProfileSource displayProfile_;
    ColorTransformCache transforms_;
};
