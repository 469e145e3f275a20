#include "imaging/color/ColorTransformCache.h"

#include <cstddef>
#include <lcms2.h>
#include <mutex>

#include "formats/metadata/ValidIccProfile.h"

namespace {

// Photos each bring their own profile; past this many kept transforms the oldest set is
// dropped rather than letting a long session grow without bound.
constexpr std::size_t MaximumKeptTransforms = 32;
// The same for the profiles the kept transforms are found by, whose bytes the cache keeps
// alive: a profile may fill 16 MB of a JPEG, and browsing through 40 photos of a few pixels
// with a profile of their own each held 580 MB of them.
constexpr qint64 MaximumKeptProfileBytes = qint64(64) << 20;

unsigned LcmsFormat(const RgbPixelRows& rows)
{
    const int extraBytes = rows.bytesPerPixel > 3 ? rows.bytesPerPixel - 3 : 0;
    return COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(unsigned(extraBytes))
           | SWAPFIRST_SH(rows.alphaFirst && extraBytes > 0 ? 1u : 0u);
}

// The colour engine reports damaged profiles through a global handler; the callers here
// treat every such case as "leave the pixels as they are" and need no text.
void IgnoreColorEngineMessage(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePointer = std::unique_ptr<void, ProfileCloser>;

// A profile's floating-point tables (D2Bx and B2Dx tags, chains of "multi-process
// elements") are left to the tables, matrices and curves beside them, as most colour
// engines leave them: the engine reads and evaluates such a chain at a cost that grows with
// its number of elements, which nothing bounds. A photo's profile of 1 MB held 125,000 of
// them and kept the thread that paints the preview busy for minutes; one of 80 KB, 5 s.
void LeaveOutFloatingPointTables(cmsHPROFILE profile)
{
    for (const cmsTagSignature table : {cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag,
                                        cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag}) {
        // Found in the profile's list alone: the table itself is never read.
        if (cmsIsTag(profile, table))
            cmsWriteTag(profile, table, nullptr);
    }
}

// Only a profile that holds the tables it declares reaches the engine, which allocates them
// from their declared dimensions before it reads them.
ProfilePointer OpenProfile(const QByteArray& bytes)
{
    const QByteArray sound = ValidIccProfile::From(bytes).profile;
    if (sound.isEmpty())
        return ProfilePointer();
    ProfilePointer profile(cmsOpenProfileFromMem(sound.constData(), cmsUInt32Number(sound.size())));
    if (profile)
        LeaveOutFloatingPointTables(profile.get());
    return profile;
}

// What a transform between one profile and itself gives: the same colours, moved into the
// output's pixel format (further bytes untouched).
void CopyColourBytes(const unsigned char* input, const RgbPixelRows& inputRows, unsigned char* output,
                     const RgbPixelRows& outputRows, int width, int height)
{
    const int inputColour = inputRows.alphaFirst && inputRows.bytesPerPixel > 3 ? inputRows.bytesPerPixel - 3 : 0;
    const int outputColour = outputRows.alphaFirst && outputRows.bytesPerPixel > 3 ? outputRows.bytesPerPixel - 3 : 0;
    if (input == output && inputRows.bytesPerPixel == outputRows.bytesPerPixel && inputColour == outputColour
        && inputRows.rowBytes == outputRows.rowBytes)
        return;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = input + std::ptrdiff_t(y) * inputRows.rowBytes + inputColour;
        unsigned char* to = output + std::ptrdiff_t(y) * outputRows.rowBytes + outputColour;
        for (int x = 0; x < width; ++x, from += inputRows.bytesPerPixel, to += outputRows.bytesPerPixel) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

} // namespace

ColorTransformCache::ColorTransformCache()
{
    static std::once_flag quietOnce;
    std::call_once(quietOnce, [] { cmsSetLogErrorHandler(&IgnoreColorEngineMessage); });
}

ColorTransformCache::~ColorTransformCache() = default;

int ColorTransformCache::Size() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return int(transforms_.size());
}

std::shared_ptr<void> ColorTransformCache::Transform(const Key& key)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = transforms_.find(key);
    if (found != transforms_.end())
        return found->second;

    std::shared_ptr<void> transform;
    const ProfilePointer source = OpenProfile(std::get<0>(key));
    const ProfilePointer destination = OpenProfile(std::get<1>(key));
    if (source && destination) {
        cmsHTRANSFORM made = cmsCreateTransform(source.get(), std::get<2>(key), destination.get(), std::get<3>(key),
                                                INTENT_PERCEPTUAL, 0);
        if (made)
            transform.reset(made, &cmsDeleteTransform);
    }
    const qint64 keyBytes = qint64(std::get<0>(key).size()) + std::get<1>(key).size();
    if (transforms_.size() >= MaximumKeptTransforms || keptProfileBytes_ + keyBytes > MaximumKeptProfileBytes) {
        transforms_.clear();
        keptProfileBytes_ = 0;
    }
    transforms_.emplace(key, transform);
    keptProfileBytes_ += keyBytes;
    return transform;
}

bool ColorTransformCache::Convert(const QByteArray& sourceProfile, const QByteArray& destinationProfile,
                                  const unsigned char* input, const RgbPixelRows& inputRows, unsigned char* output,
                                  const RgbPixelRows& outputRows, int width, int height)
{
    if (width <= 0 || height <= 0)
        return true;
    const std::shared_ptr<void> transform =
        Transform(Key(sourceProfile, destinationProfile, LcmsFormat(inputRows), LcmsFormat(outputRows)));
    if (!transform)
        return false;
    if (sourceProfile == destinationProfile) {
        CopyColourBytes(input, inputRows, output, outputRows, width, height);
        return true;
    }
    cmsDoTransformLineStride(transform.get(), input, output, cmsUInt32Number(width), cmsUInt32Number(height),
                             cmsUInt32Number(inputRows.rowBytes), cmsUInt32Number(outputRows.rowBytes), 0, 0);
    return true;
}
