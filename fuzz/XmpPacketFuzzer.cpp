// A photo's XMP packet as the loader reads it and a save writes it again. An input is the
// packet's text, or, starting with the byte 1, a recipe for a large one, so that small
// inputs reach packets at every bound: a count (three bytes, big-endian), then, each ended
// by a NUL byte, the text before, a part written count times (every '#' in it the number of
// its repetition), a part written as many times after those (closing what they opened) and
// the text after. Every input must be read or refused within the time scripts/fuzz.sh
// allows one; a packet read reads back from its own text with the same properties.

#include <QList>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "FuzzInput.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpPacket.h"

namespace {

constexpr char RecipeMark = 1;

// The text a recipe makes, never much longer than the bounds allow a text to be.
QByteArray FromRecipe(const QByteArray& recipe)
{
    const QList<QByteArray> parts = recipe.mid(4).split('\0');
    if (recipe.size() < 4 || parts.size() < 4)
        return recipe;
    const int count = (uchar(recipe[1]) << 16) | (uchar(recipe[2]) << 8) | uchar(recipe[3]);
    QByteArray text = parts[0];
    for (const QByteArray& repeated : {parts[1], parts[2]}) {
        const QList<QByteArray> pieces = repeated.split('#');
        const int most = repeated.isEmpty() ? 0 : int((XmpBounds::MostBytes - text.size()) / repeated.size() + 1);
        const int times = std::max(0, std::min(count, most));
        if (pieces.size() == 1) {
            text += repeated.repeated(times);
            continue;
        }
        for (int i = 0; i < times; ++i) {
            const QByteArray number = QByteArray::number(i);
            for (int p = 0; p < pieces.size(); ++p)
                text += p == 0 ? pieces[p] : number + pieces[p];
        }
    }
    return text + parts[3];
}

using Names = std::vector<std::tuple<QByteArray, QByteArray, bool>>;

Names TopLevelNames(const XmpPacket& packet)
{
    Names names;
    for (const XmpPacket::Property& property : packet.TopLevelProperties())
        names.emplace_back(property.namespaceUri, property.name, property.composite);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    const QByteArray text = input.startsWith(RecipeMark) ? FromRecipe(input) : input;
    XmpPacket packet;
    QString refused;
    QStringList leftOut;
    int newNamespaces = 0;
    const bool read = packet.Parse(text, refused, leftOut, newNamespaces);
    RequireFuzz(read == refused.isEmpty());
    if (!read)
        return 0;
    // What a save does with it.
    XmpPacket saved = packet;
    saved.SetText(XmpPacket::BasicNamespace, "CreatorTool", "Caskel Ombrel");
    saved.SetInt(XmpPacket::TiffNamespace, "Orientation", 1);
    PhotoXmp::JpegPayloads(saved);
    if (!packet.BeyondBounds().isEmpty())
        return 0;
    XmpPacket again;
    RequireFuzz(again.Parse(packet.Serialise(), refused, leftOut, newNamespaces));
    RequireFuzz(TopLevelNames(again) == TopLevelNames(packet));
    return 0;
}
