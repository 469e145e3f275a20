#include "render/layers/LayerComposition.h"

#include <QObject>
#include <QStringList>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <map>
#include <set>

#include "imaging/model/BVImageBuffer.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/TexturesFolder.h"

namespace {

// Fields are joined without quoting, so no field, file names included, may contain it.
QString Separator()
{
    return QStringLiteral("*^*");
}

// Unreadable number fields count as 0; a missing field reads as the given fallback.
int TakeIntField(QStringList& fields, int missing)
{
    if (fields.isEmpty())
        return missing;
    bool ok = false;
    const int value = fields.takeFirst().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

LayerComposition::LayerComposition()
{
    Clear();
}

void LayerComposition::Clear()
{
    layers.clear();
    currentLayer = -1;
    texturesFolder = TexturesFolder();
    refusal.clear();
    leftOut.clear();
    readInPart.clear();
}

void LayerComposition::AddLayer()
{
    layers.push_back(boost::make_shared<SingleLayer>());
    currentLayer = static_cast<int>(layers.size()) - 1;
}

bool LayerComposition::HasRoomForLayer() const
{
    return layers.size() < static_cast<std::size_t>(MaxLayerCount);
}

boost::shared_ptr<SingleLayer>& LayerComposition::GetLayer(int index)
{
    return layers.at(static_cast<std::size_t>(index));
}

QString LayerComposition::ToString() const
{
    if (layers.empty())
        return QStringLiteral("0");
    QStringList fields;
    fields << QString::number(layers.size()) << QString::number(currentLayer);
    for (const boost::shared_ptr<SingleLayer>& layer : layers) {
        fields << QString::number(SingleTextureLayerKind);
        layer->AppendToStringList(fields);
    }
    return fields.join(Separator());
}

QString LayerComposition::Refusal(const QString& text)
{
    if (text.size() > MaxTextLength)
        return QObject::tr("its text is longer than the %1 characters a setting may hold").arg(MaxTextLength);
    QStringList fields = text.section(Separator(), 0, 0).split(Separator());
    const int count = TakeIntField(fields, 0);
    if (count > MaxLayerCount)
        return QObject::tr("it holds %1 layers, more than the %2 a setting may hold").arg(count).arg(MaxLayerCount);
    return QString();
}

void LayerComposition::FromString(const QString& text)
{
    leftOut.clear();
    readInPart.clear();
    const QString whole = Refusal(text);
    if (text.size() > MaxTextLength) {
        Clear();
        refusal = whole;
        return;
    }
    QStringList fields = text.split(Separator(), Qt::KeepEmptyParts);
    const int count = TakeIntField(fields, 0);
    if (count < 1 || count > MaxLayerCount) {
        Clear();
    } else {
        if (layers.size() > static_cast<std::size_t>(count))
            layers.resize(static_cast<std::size_t>(count));
        // A text that stops after the count has no current layer; -1 lets Validate empty it.
        currentLayer = TakeIntField(fields, -1);
        ReadLayers(fields, count);
    }
    Validate();
    refusal = whole;
}

void LayerComposition::ReadLayers(QStringList& fields, int count)
{
    for (int i = 0; i < count && !fields.isEmpty(); ++i) {
        // No other kind exists; a text that holds one is not ours to guess at, so reading
        // stops and Validate decides what is left.
        if (TakeIntField(fields, 0) != SingleTextureLayerKind)
            return;
        const auto position = static_cast<std::size_t>(i);
        if (position == layers.size())
            layers.push_back(boost::make_shared<SingleLayer>());
        layers[position]->FromStringList(fields);
    }
}

void LayerComposition::Validate()
{
    const bool emptyAndUnselected = layers.empty() && currentLayer < 0;
    const bool currentInside = currentLayer >= 0 && static_cast<std::size_t>(currentLayer) < layers.size();
    if (!emptyAndUnselected && !currentInside)
        Clear();
}

void LayerComposition::LoadTextures(LayerAbsolutePaths absolutePaths, const std::atomic<bool>* cancel,
                                    WorkShare* share)
{
    leftOut.clear();
    readInPart.clear();
    if (!refusal.isEmpty())
        leftOut << QObject::tr("a list of its layers was left out: %1").arg(refusal);
    // A copy keeps every layer alive while it loads, whatever happens to the list.
    const std::vector<boost::shared_ptr<SingleLayer>> visibleCandidates = layers;
    // The texture each file gave in this load, or the layer that failed to read it, so
    // that no file is decoded twice.
    std::map<QString, boost::shared_ptr<SingleLayer>> readers;
    for (const boost::shared_ptr<SingleLayer>& layer : visibleCandidates) {
        if (layer->visible && layer->textureLoaded)
            readers.emplace(ResolveLayerFilePath(texturesFolder, layer->textureFile, absolutePaths), layer);
    }
    // The layers left out for a name that reads nothing, by that name.
    std::map<QString, boost::shared_ptr<SingleLayer>> unread;
    for (const boost::shared_ptr<SingleLayer>& layer : visibleCandidates) {
        // A texture kept from an earlier load is still read without what it was read
        // without: every render that uses it tells so.
        if (layer->visible && layer->textureLoaded)
            TellReadInPart(*layer);
        if (!layer->visible || layer->textureLoaded)
            continue;
        const QString path = ResolveLayerFilePath(texturesFolder, layer->textureFile, absolutePaths);
        std::map<QString, boost::shared_ptr<SingleLayer>>& outcomes = path.isEmpty() ? unread : readers;
        const QString key = path.isEmpty() ? layer->textureFile : path;
        const auto outcome = outcomes.find(key);
        if (outcome != outcomes.end())
            layer->TakeTextureOf(*outcome->second);
        else if (path.isEmpty())
            layer->LeaveOut(WhyLayerFileIsNotRead(texturesFolder, layer->textureFile, absolutePaths));
        else
            layer->LoadTexture(path, cancel, share);
        outcomes.emplace(key, layer);
        if (!layer->failure.isEmpty() && !leftOut.contains(layer->failure))
            leftOut << layer->failure;
        TellReadInPart(*layer);
    }
}

void LayerComposition::LetGoOfTextures()
{
    for (const boost::shared_ptr<SingleLayer>& layer : layers)
        layer->LetGoOfTexture();
}

void LayerComposition::TellReadInPart(const SingleLayer& layer)
{
    if (layer.readInPart.isEmpty() || readInPart.contains(layer.readInPart))
        return;
    leftOut << layer.readInPart;
    readInPart << layer.readInPart;
}

void LayerComposition::FitLayersToImage(const IntRect& outputRect, Image<float>& tile) const
{
    const std::vector<boost::shared_ptr<SingleLayer>> bottomFirst = layers;
    for (const boost::shared_ptr<SingleLayer>& layer : bottomFirst) {
        if (layer->visible)
            layer->FitToImage(outputRect, tile);
    }
}

std::uint64_t LayerComposition::TextureBytes(LayerAbsolutePaths absolutePaths) const
{
    std::uint64_t bytes = 0;
    std::set<QString> counted;
    for (const boost::shared_ptr<SingleLayer>& layer : layers) {
        if (!layer || !layer->visible)
            continue;
        if (layer->textureLoaded && layer->texture) {
            const BVImageBuffer& pixels = layer->texture->buffer;
            bytes += static_cast<std::uint64_t>(pixels.rowBytes) * static_cast<std::uint64_t>(pixels.bounds.Height());
            continue;
        }
        const QString path = ResolveLayerFilePath(texturesFolder, layer->textureFile, absolutePaths);
        if (!path.isEmpty() && counted.insert(path).second)
            bytes += TextureReadingBytes(path);
    }
    return bytes;
}
