#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "render/layers/ResolveLayerFilePath.h"
#include "render/layers/SingleLayer.h"

class WorkShare;

// An ordered list of texture layers, bottom first, that travels through the program as
// the text of one parameter ('TFly', 'MEly' or 'LLly'). A plain value: copies share their
// layer objects. The fields are public because the layer control and the product dialog
// edit layers directly.
class LayerComposition
{
public:
    // The layer selected in the layer control, -1 when none. Rendering ignores it.
    int currentLayer = -1;
    std::vector<boost::shared_ptr<SingleLayer>> layers;
    // Relative texture names resolve against this folder; it ends with "/".
    QString texturesFolder;

    LayerComposition();

    // Drops every layer, forgets the current layer and looks the textures folder up again.
    void Clear();

    // Appends a default layer and makes it the current one.
    void AddLayer();

    // The layer at index; throws std::out_of_range for an index outside the list.
    boost::shared_ptr<SingleLayer>& GetLayer(int index);

    // "count*^*current*^*" then eight fields per layer; an empty composition is "0".
    QString ToString() const;

    // Parses a composition text in place. Layer objects are reused by position, so a layer
    // whose file name did not change keeps its loaded texture from one render to the next.
    // Never fails: whatever the text, the composition ends valid; a text longer than
    // MaxTextLength, or one that counts more than MaxLayerCount layers, empties it.
    void FromString(const QString& text);

    // The longest composition text read. A layer takes about 40 characters besides its
    // texture's name, which is at most a path of 4096; the factory settings' compositions
    // are under 200 characters. 65536 leaves room for dozens of layers named by long
    // paths, while a text of hundreds of megabytes is never split into fields.
    static constexpr int MaxTextLength = 65536;

    // The most layers a composition holds. Every layer is resampled over the whole picture
    // in every tile, so the count sets the render's time: a setting of a few kilobytes
    // could otherwise ask for thousands of layers and keep a render busy for minutes. The
    // factory settings use one or two and a double exposure one a chosen photo; the layer
    // control offers no new layer past this count, and a double exposure takes at most as
    // many photos.
    static constexpr int MaxLayerCount = 16;

    // Why FromString would empty a composition of this text for its size: a phrase such as
    // "it holds 17 layers, more than the 16 a setting may hold"; empty when it would not.
    static QString Refusal(const QString& text);

    // Whether another layer may be added.
    bool HasRoomForLayer() const;

    // Empties the composition unless it is empty with no current layer, or the current
    // layer lies inside the list.
    void Validate();

    // Loads the texture of every visible layer that has not loaded it yet. Relative names
    // resolve inside the textures folder; absolute paths are read only where allowed (the
    // multiple-exposure layers, which name the user's own photos). A layer whose file is
    // missing, may not be read or cannot be read gets a transparent substitute and is
    // switched off for this render, and LeftOut says why. Each file is read once however
    // many layers show it; those layers share its pixels. A texture's decoding stops soon
    // once cancel (null for none) is set, and its layer then fails without a reason. The
    // reads draw their memory from share, what the work's judgement granted for them, where
    // given (LoadTextureImage).
    void LoadTextures(LayerAbsolutePaths absolutePaths = LayerAbsolutePaths::Refused,
                      const std::atomic<bool>* cancel = nullptr, WorkShare* share = nullptr);
    // Lets go of every texture loaded (SingleLayer::LetGoOfTexture): the next LoadTextures
    // reads them again.
    void LetGoOfTextures();

    // What LoadTextures left out of what the composition's text asks for, each a phrase
    // once: the composition refused whole for its size (it is then empty), each file a
    // visible layer names that could not be read, and what of its own a file that was read
    // held but was passed over (its transparency, say). Empty when every visible layer has
    // its whole texture, and from FromString until the next LoadTextures.
    QStringList LeftOut() const { return leftOut; }
    // Those of LeftOut that name a texture that was read and is used, only without
    // something of its own its file holds: the layer is in the picture.
    QStringList ReadInPart() const { return readInPart; }

    // Blends the visible layers into a float working tile, bottom layer first, each
    // stretched over outputRect (see SingleLayer::FitToImage). Only reads the layers, so
    // the tile tasks of one render may call it at the same time.
    void FitLayersToImage(const IntRect& outputRect, Image<float>& tile) const;

    // The bytes the textures of the visible layers take as LoadTextures reads them, told
    // before it does (what a render will take is judged before it starts): each file once,
    // what reading it holds at most as the read will reserve it (TextureReadingBytes), or the
    // texture's own bytes where it is loaded. A file that cannot be read, or that the fixed
    // bounds on texture files refuse, takes nothing: its layer is left out.
    std::uint64_t TextureBytes(LayerAbsolutePaths absolutePaths = LayerAbsolutePaths::Refused) const;

private:
    // The kind field that precedes each layer's fields; single texture layers are the only
    // kind there is.
    static constexpr int SingleTextureLayerKind = 0;

    void ReadLayers(QStringList& fields, int count);
    // Adds what the layer's loaded texture was read without, once, to LeftOut and ReadInPart.
    void TellReadInPart(const SingleLayer& layer);

    // Why the last FromString emptied the composition for its text's size; empty otherwise.
    QString refusal;
    QStringList leftOut;
    QStringList readInPart;
};
