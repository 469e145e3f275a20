#pragma once

#include <QByteArray>
#include <vector>

// ICC profiles made for colour tests, and an independent reference conversion.

// A wide-gamut RGB profile (primaries well outside sRGB, gamma 2.2): converting from it
// to sRGB moves every non-grey colour and treats red and blue differently.
QByteArray WideGamutIccProfile();

// A one-channel grey profile: not usable for RGB pixels.
QByteArray GreyIccProfile();

// Converts packed 8-bit RGB triplets with a transform of its own (perceptual intent),
// or returns an empty vector when the profiles do not make one.
std::vector<unsigned char> ReferenceRgbConversion(const QByteArray& source, const QByteArray& destination,
                                                  const std::vector<unsigned char>& rgb);
