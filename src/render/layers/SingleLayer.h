#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "platform/FileVersion.h"

class WorkShare;

// One texture layer of a layer composition: a paper texture, a frame, a light leak or a
// photo of a double exposure, with how it is fitted and blended. Always held through
// boost::shared_ptr, so a render keeps a layer alive while an editor replaces it.
class SingleLayer
{
public:
    // Blend modes as the layer control lists them.
    enum BlendMode
    {
        Normal = 0,
        Multiply = 1,
        Screen = 2,
        Overlay = 3,
    };
    // Resize modes: whether the texture may be turned to match the photo's orientation.
    enum ResizeMode
    {
        Unconstrained = 0,
        NoRotate = 1,
    };

    // Number of text fields a layer writes after its kind field.
    static constexpr int FieldCount = 7;

    int blendMode = Normal;
    int resizeMode = Unconstrained;
    float opacity = 1.0f;
    bool visible = false;
    // Carried through the text form unchanged; nothing reads them.
    float reserved1 = 0.0f;
    float reserved2 = 0.0f;
    // Relative to the composition's textures folder, or an absolute path with "/".
    QString textureFile;
    // True while the loaded texture belongs to the current textureFile.
    bool textureLoaded = false;
    // The texture last loaded; it stays until the next load replaces it.
    boost::shared_ptr<Image<unsigned char>> texture;
    // Why the last load of textureFile left the layer out, a phrase naming the file ("the
    // texture 'cut.png' cannot be read: ..."); empty when it loaded, was not tried or was
    // cancelled.
    QString failure;
    // What of its own the loaded texture's file holds but was passed over, a phrase naming
    // the file (TextureFailure::readInPart); empty when it was read whole or not loaded.
    QString readInPart;

    // A new name invalidates the loaded texture and the failure; the same name keeps them.
    void SetTextureFile(const QString& file);

    // Appends the seven fields: file, blend mode, resize mode, opacity, visible flag and
    // the two reserved numbers.
    void AppendToStringList(QStringList& list) const;

    // Reads the seven fields from the front of the list and removes them. With fewer
    // than seven fields left nothing is read or removed.
    void FromStringList(QStringList& list);

    // Reads the texture from path unless it is already loaded (LoadTextureImage; the
    // decoding stops soon once cancel, null for none, is set). A file that cannot be read
    // leaves the layer out (LeaveOut) with the reason in failure, so the render can go on
    // without it; the next render tries again, unless the same version of the file was
    // found damaged or refused for what it holds, which no new try changes. share: as
    // LoadTextureImage's.
    void LoadTexture(const QString& path, const std::atomic<bool>* cancel = nullptr, WorkShare* share = nullptr);

    // Lets go of the texture loaded, keeping what the layer is: the next LoadTexture reads
    // it again. A texture that could not be read stays left out as it was.
    void LetGoOfTexture();

    // Leaves the layer out of this render: a fully transparent substitute, invisible and
    // not loaded, with why as its failure.
    void LeaveOut(const QString& why);

    // Takes the outcome of another layer's load of the same file: its texture when it
    // read one, the same transparent substitute, switch-off and failure when it did not.
    void TakeTextureOf(const SingleLayer& reader);

    // Blends the texture into a float working tile. The texture is stretched over the
    // whole of outputRect (the image at render scale), turned a quarter turn when texture
    // and image have opposite orientations unless the resize mode forbids it, and only
    // the texels under the tile are resampled, so tiles of one image join without seams.
    void FitToImage(const IntRect& outputRect, Image<float>& tile) const;

private:
    // Whether the texture is laid on an image of outputRect's shape a quarter turn
    // clockwise.
    bool IsTurnedFor(const IntRect& outputRect) const;

    // The version of textureFile whose failure lasts as long as the file stays unchanged;
    // one that does not exist where no failure lasts.
    FileVersion lastingFailure;
};
