#pragma once

#include <QByteArray>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

// Rows of 8-bit RGB pixels in memory: three colour bytes in red, green, blue order per
// pixel, with any further bytes of a pixel (alpha, padding) before them when alphaFirst
// is set, else after them. Those further bytes are never written by a transform.
struct RgbPixelRows
{
    int bytesPerPixel = 3;
    bool alphaFirst = false;
    int rowBytes = 0;
};

// Converts 8-bit RGB pixels from one ICC profile to another with the perceptual intent.
// Building a transform costs far more than running it on a preview tile, so transforms are
// kept by the bytes of both profiles and the two pixel formats; a pair of profiles that
// cannot make a transform is remembered too and costs nothing the next time. What is kept
// is bounded in transforms and in the bytes of their profiles.
// Thread-safe; one transform may run on several threads at once.
class ColorTransformCache
{
public:
    ColorTransformCache();
    ~ColorTransformCache();
    ColorTransformCache(const ColorTransformCache&) = delete;
    ColorTransformCache& operator=(const ColorTransformCache&) = delete;

    // Converts width x height pixels from input to output (which may be the same memory
    // when both have the same format). False, with nothing written, when either profile is
    // unusable (damaged, not RGB) or the transform cannot be built.
    bool Convert(const QByteArray& sourceProfile, const QByteArray& destinationProfile, const unsigned char* input,
                 const RgbPixelRows& inputRows, unsigned char* output, const RgbPixelRows& outputRows, int width,
                 int height);

    // How many transforms (usable or not) are kept.
    int Size() const;

private:
    using Key = std::tuple<QByteArray, QByteArray, unsigned, unsigned>;
    std::shared_ptr<void> Transform(const Key& key);

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<void>> transforms_;
    // The bytes of the profiles the kept transforms are found by.
    qint64 keptProfileBytes_ = 0;
};
