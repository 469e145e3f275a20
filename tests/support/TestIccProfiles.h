#pragma once

#include <QByteArray>
#include <vector>

// ICC profiles made for colour tests, and an independent reference conversion.

// A wide-gamut RGB profile (primaries well outside sRGB, gamma 2.2): converting from it
// to sRGB moves every non-grey colour and treats red and blue differently.
QByteArray WideGamutIccProfile();

// The profile with, beside its matrix and curves, a floating-point table (a D2B0 tag of
// elements matrices) that takes every colour to one grey: where the table is used, it shows.
QByteArray WithFloatingPointTable(const QByteArray& profile, int elements);

// A one-channel grey profile: not usable for RGB pixels.
QByteArray GreyIccProfile();

// Converts packed 8-bit RGB triplets with a transform of its own (perceptual intent),
// or returns an empty vector when the profiles do not make one.
std::vector<unsigned char> ReferenceRgbConversion(const QByteArray& source, const QByteArray& destination,
                                                  const std::vector<unsigned char>& rgb);
