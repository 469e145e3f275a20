#include "render/layers/SingleLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/color/ColorModel.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "render/layers/BlendLayerPiece.h"
#include "render/layers/ExpandGrayToRgb.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/MakeSubstituteTexture.h"

namespace {

// Layer texts use the C locale and QString::arg's shortest six-digit form, so 1.0 is "1"
// and 0.25 is "0.25".
QString FloatField(float value)
{
    return QStringLiteral("%1").arg(static_cast<double>(value));
}

int IntField(const QString& field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? value : 0;
}

// Layer texts come from setting files: "nan" and "inf" are numbers to QString but would
// poison every blended pixel, so they read as 0 like any other unreadable field.
float FloatFieldValue(const QString& field)
{
    bool ok = false;
    const float value = field.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace

void SingleLayer::SetTextureFile(const QString& file)
{
    if (file == textureFile)
        return;
    textureFile = file;
    textureLoaded = false;
    failure.clear();
    readInPart.clear();
    lastingFailure = FileVersion();
}

void SingleLayer::AppendToStringList(QStringList& list) const
{
    list << textureFile << QString::number(blendMode) << QString::number(resizeMode) << FloatField(opacity)
         << QString(visible ? QStringLiteral("1") : QStringLiteral("0")) << FloatField(reserved1) << FloatField(reserved2);
}

void SingleLayer::FromStringList(QStringList& list)
{
    if (list.size() < FieldCount)
        return;
    SetTextureFile(list.at(0));
    blendMode = IntField(list.at(1));
    resizeMode = IntField(list.at(2));
    opacity = FloatFieldValue(list.at(3));
    visible = IntField(list.at(4)) != 0;
    reserved1 = FloatFieldValue(list.at(5));
    reserved2 = FloatFieldValue(list.at(6));
    list.erase(list.begin(), list.begin() + FieldCount);
}

void SingleLayer::LoadTexture(const QString& path, const std::atomic<bool>* cancel, WorkShare* share)
{
    if (textureLoaded)
        return;
    // A render reads its layers before every tile, and a preview renders at every step of
    // a slider: a file known to fail is not decoded again until it changes.
    if (lastingFailure.exists && !failure.isEmpty() && FileVersion::Of(path) == lastingFailure) {
        LeaveOut(failure);
        return;
    }
    TextureFailure read;
    if (LoadTextureImage(texture, path, cancel, &read, share) == BVResult::Success) {
        textureLoaded = true;
        failure.clear();
        readInPart = read.readInPart;
        lastingFailure = FileVersion();
        return;
    }
    lastingFailure = read.lasting ? read.version : FileVersion();
    LeaveOut(read.why);
}

void SingleLayer::LetGoOfTexture()
{
    if (!textureLoaded)
        return;
    texture.reset();
    textureLoaded = false;
}

void SingleLayer::LeaveOut(const QString& why)
{
    texture = MakeSubstituteTexture();
    visible = false;
    textureLoaded = false;
    failure = why;
    readInPart.clear();
}

void SingleLayer::TakeTextureOf(const SingleLayer& reader)
{
    texture = reader.texture;
    textureLoaded = reader.textureLoaded;
    visible = reader.textureLoaded;
    failure = reader.failure;
    readInPart = reader.readInPart;
}

bool SingleLayer::IsTurnedFor(const IntRect& outputRect) const
{
    if (resizeMode == NoRotate)
        return false;
    const IntRect& bounds = texture->Bounds();
    const float imageAspect = static_cast<float>(outputRect.Width()) / static_cast<float>(outputRect.Height());
    const float textureAspect = static_cast<float>(bounds.Width()) / static_cast<float>(bounds.Height());
    // A square on either side never differs in orientation.
    return (imageAspect > 1.0f && textureAspect < 1.0f) || (imageAspect < 1.0f && textureAspect > 1.0f);
}

void SingleLayer::FitToImage(const IntRect& outputRect, Image<float>& tile) const
{
    const IntRect& tileRect = tile.Bounds();
    // A mode outside the four would blend nothing; nothing to resample for it either.
    const bool knownMode = blendMode >= Normal && blendMode <= Overlay;
    if (!texture || texture->Bounds().IsEmpty() || tileRect.IsEmpty() || outputRect.IsEmpty() || !knownMode)
        return;

    const bool turned = IsTurnedFor(outputRect);
    // Turned, the piece is the tile expressed in the texture's frame, and the texture is
    // stretched over the image's height by its width.
    const IntRect pieceRect = turned ? IntRect(tileRect.top, outputRect.right - tileRect.right, tileRect.bottom,
                                               outputRect.right - tileRect.left)
                                     : tileRect;
    const IntRect targetRect =
        turned ? IntRect(outputRect.top, outputRect.left, outputRect.bottom, outputRect.right) : outputRect;

    Image<unsigned char> piece(texture->layout, pieceRect);
    ImageResize::ResizeImage<unsigned char>(piece, *texture, texture->Bounds(), targetRect,
                                            ResizeMethod::LanczosLobe);

    const Image<unsigned char>* blended = &piece;
    std::unique_ptr<Image<unsigned char>> widened;
    if (piece.layout.colourModel == GrayModel && tile.layout.colourModel == RgbModel) {
        PixelLayout rgb = tile.layout;
        rgb.hasAlpha = piece.layout.hasAlpha;
        rgb.alphaLast = 1;
        widened = std::make_unique<Image<unsigned char>>(rgb, pieceRect);
        ExpandGrayToRgb(piece, *widened);
        blended = widened.get();
    }
    // Only colour samples both pixels have are blended, whatever the layouts.
    const int channels = std::min(blended->layout.colourChannels, tile.layout.colourChannels);
    BlendLayerPiece(*blended, tile, channels, opacity, blendMode, turned);
}
