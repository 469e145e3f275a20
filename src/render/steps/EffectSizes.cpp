#include "render/steps/EffectSizes.h"

#include <algorithm>
#include <cmath>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

namespace {

// Room for the resampling filter's reach at the tile's edge.
constexpr int FilterMargin = 12;
// The scaled picture's size and its centring offset are whole pixels: a source position
// can lie up to about a pixel off the exact scaling about the centre.
constexpr int RoundingMargin = 1;

// The Gaussians are recursive filters whose tails fall off far slower than a Gaussian's:
// at four radii, the edge continued by its border pixels still moves a tile's outer
// samples by a part in a thousand, enough to flip a truncated 8-bit sample where tiles
// meet. Twelve radii make every tiling and thread count give the same bytes.
constexpr double RadiiOfMargin = 12.0;
// Beyond this a margin could not be allocated anyway; it keeps the conversion to int
// defined whatever a setting file held.
constexpr double LargestMargin = 1.0e6;

// Half the sum of width and height in single precision: the measure of the picture that
// the lens, sharpening and halation radii are fractions of.
float MeanSide(const IntRect& rect)
{
    return static_cast<float>((rect.right - rect.left) + (rect.bottom - rect.top)) * 0.5f;
}

// Film width in millimetres. A format code the program does not know (a damaged setting
// file) is taken as the default 35 mm film rather than a width of 0, whose grain size
// would be infinite.
double FilmWidthInMillimetres(int format)
{
    switch (format) {
    case ParameterCodes::FilmFormatMedium:
        return 56.0;
    case ParameterCodes::FilmFormatLarge:
        return 101.6;
    default:
        return 24.0;
    }
}

float BaseGrainSize(const ParameterMap& parameters, const IntRect& imageRect)
{
    if (!GetBoolParameter(parameters, ParameterCodes::AutomaticGrainSize))
        return static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::AbsoluteGrainSize));
    const double film = FilmWidthInMillimetres(GetIntParameter(parameters, ParameterCodes::FilmFormat));
    const int shorterSide = std::min(imageRect.right - imageRect.left, imageRect.bottom - imageRect.top);
    // 2.5 pixels per 125th of the film width along the shorter side, never below 1.5.
    const double relative = GetDoubleParameter(parameters, ParameterCodes::RelativeGrainSize);
    return std::max(1.5f, static_cast<float>(relative * 2.5 * (shorterSide / film / 125.0)));
}

// (4/9) / (4/3 - r) - 1/3 for r = radius / 100: 0 at radius 0, 1 at radius 100, held in
// 0..1 (beyond 133.33 the curve turns negative and gives 0).
double LensCurve(double radius)
{
    const double b = 0.44444444444444453 / (1.3333333333333335 - radius * 0.01) - 0.33333333333333337;
    return b < 0.0 ? 0.0 : std::min(1.0, b);
}

} // namespace

double GetImageResizeFactor(const ParameterMap& parameters)
{
    if (!parameters.contains(ParameterCodes::ImageResize))
        return ImageResizeDefault;
    return std::clamp(GetDoubleParameter(parameters, ParameterCodes::ImageResize), ImageResizeMinimum,
                      ImageResizeMaximum);
}

int GetImageResizeMargin(const ParameterMap& parameters, const IntRect& rect)
{
    // A pixel at distance d from the centre of the picture shows the source at d / f from
    // the centre. Enlarging (f > 1), that is (1 - 1/f) d toward the centre, up to half the
    // longer side from it. Reducing, only pixels within f times half the side still show
    // picture; they read (1/f - 1) d outward, at most (1 - f) times half the side. Both
    // reaches are half the longer side times 1 - min(f, 1/f); the held-in-range factor
    // keeps it finite.
    const double factor = GetImageResizeFactor(parameters);
    const double share = 1.0 - std::min(factor, 1.0 / factor);
    if (!(share > 1e-7))
        return FilterMargin;
    const int longerSide = std::max(rect.right - rect.left, rect.bottom - rect.top);
    return FilterMargin + RoundingMargin + static_cast<int>(std::ceil(longerSide * 0.5 * share));
}

float GetGrainSizeInPixels(const ParameterMap& parameters, double scale, float* fraction, const IntRect& imageRect)
{
    const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
    // 0.39999998 is the stored single-precision factor, a hair below 0.4.
    const float size = (push * 0.39999998f + 1.0f) * BaseGrainSize(parameters, imageRect) / static_cast<float>(scale);
    *fraction = std::min(1.0f, size);
    return std::max(1.0f, size);
}

float GetBlurStrength(const ParameterMap& parameters)
{
    const float opacity = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::BlurOpacity) * 0.01);
    const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
    return std::clamp(opacity + push * 0.6f, 0.0f, 1.0f);
}

float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    if (GetBlurStrength(parameters) <= 0.0f)
        return 0.0f;
    const float opacity = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::BlurOpacity) * 0.01);
    const double b = LensCurve(GetDoubleParameter(parameters, ParameterCodes::BlurRadius));
    // At most a twentieth of the mean side.
    const float lens = static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 0.05 * b);
    float fraction = 0.0f;
    // Push processing alone softens by 0.4 grain sizes; full opacity takes the lens blur.
    const float grain = GetGrainSizeInPixels(parameters, 1.0, &fraction, imageRect) * 0.4f;
    return grain + opacity * (lens - grain);
}

float GetSharpenRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    if (!(GetDoubleParameter(parameters, ParameterCodes::SharpenAmount) > 0.0))
        return 0.0f;
    const double radius = GetDoubleParameter(parameters, ParameterCodes::SharpenRadius);
    return static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 2.5e-5 * radius);
}

float GetHalationRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect)
{
    if (!(GetDoubleParameter(parameters, ParameterCodes::HalationOpacity) > 0.0))
        return 0.0f;
    const double spread = GetDoubleParameter(parameters, ParameterCodes::HalationSpread);
    const float radius = static_cast<float>(static_cast<double>(MeanSide(imageRect)) * 0.0002 * spread);
    return radius > 1.0f ? radius : 1.0f;
}

int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale)
{
    // A preview renders at a fraction of the photo's size: a margin in full-resolution
    // pixels there would make every tile read many times its own area. The radii are
    // taken as the steps take them, at the render's scale and never below their least.
    const double reduction = inverseScale > 1.0 ? inverseScale : 1.0;
    const auto atRenderScale = [&](float radius, double least) {
        return radius > 0.0f ? std::max(radius / reduction, least) : 0.0;
    };
    const double blur = atRenderScale(GetBlurRadiusInPixels(parameters, imageRect), SmallestBlurSigma);
    const double sharpen = atRenderScale(GetSharpenRadiusInPixels(parameters, imageRect), SmallestSharpenSigma);
    const double halation = atRenderScale(GetHalationRadiusInPixels(parameters, imageRect), 0.0);
    const double margin = std::ceil((blur + sharpen + halation) * RadiiOfMargin);
    // Written so that a NaN fails the test and gives no margin.
    return margin > 0.0 ? static_cast<int>(std::min(margin, LargestMargin)) : 0;
}

int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect,
                          double inverseScale)
{
    return 2 + GetImageResizeMargin(parameters, scaledFilterRect) + LensEffectMargin(parameters, imageRect, inverseScale);
}

int BlackAndWhiteRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale)
{
    return 2 + LensEffectMargin(parameters, imageRect, inverseScale);
}
