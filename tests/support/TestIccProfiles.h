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

// The profile with a lookup table (its A2B0 tag, a grid of 9 points a side between curves) written by the
// colour engine itself: a 16-bit table ("mft2") in a version 2 profile, an A-to-B table
// ("mAB ") in a version 4 one.
QByteArray WithLookupTable(const QByteArray& profile, double version);

// The profile with one more tag of the given four-character signature, its bytes as given.
QByteArray WithRawIccTag(const QByteArray& profile, const char* signature, const QByteArray& tag);

// The bytes of an 8-bit ("mft1") or 16-bit ("mft2") lookup table declaring the given
// channels and grid points, with curves of 2 entries in the 16-bit one, and holding
// heldBytes after its header whatever it declares.
QByteArray IccTableTag(bool sixteenBit, int inputs, int outputs, int gridPoints, int heldBytes);

// The bytes of an A-to-B table ("mAB ") with only a grid of gridPoints a side and values of
// valueBytes each, holding heldBytes of grid values whatever it declares.
QByteArray IccAToBGridTag(int inputs, int outputs, int gridPoints, int valueBytes, int heldBytes);

// A profile of exactly the given bytes (at least 144), sound as far as its structure goes:
// a header, and one private tag holding the rest of its bytes. Not one a colour engine can
// convert with.
QByteArray IccProfileOfSize(int bytes);

// A one-channel grey profile: not usable for RGB pixels.
QByteArray GreyIccProfile();

// Converts packed 8-bit RGB triplets with a transform of its own (perceptual intent),
// or returns an empty vector when the profiles do not make one.
std::vector<unsigned char> ReferenceRgbConversion(const QByteArray& source, const QByteArray& destination,
                                                  const std::vector<unsigned char>& rgb);
