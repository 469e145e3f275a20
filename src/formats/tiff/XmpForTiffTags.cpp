#include "formats/tiff/XmpForTiffTags.h"

#include <QSet>
#include <algorithm>
#include <iterator>

namespace {

const char* const Exif = XmpPacket::ExifNamespace;

bool IsArray(const XmpElement& property)
{
    return std::any_of(property.children.begin(), property.children.end(), [](const XmpElement& child) {
        return child.name.Is(XmpElement::RdfNamespace, "Seq") || child.name.Is(XmpElement::RdfNamespace, "Bag")
               || child.name.Is(XmpElement::RdfNamespace, "Alt");
    });
}

bool IsInteger(const QByteArray& text)
{
    int value = 0;
    return XmpPacket::IntegerOf(text, value);
}

// As the toolkit reads a flag: no white space, any case.
bool IsFlag(const QByteArray& text)
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const QSet<QByteArray>* const flags = new QSet<QByteArray>{"true", "false", "t", "f", "1", "0"};
    return flags->contains(text.toLower());
}

bool IsSimpleInteger(const XmpElement& property)
{
    QByteArray value;
    return XmpPacket::ValueOf(property, value) && IsInteger(value);
}

// Whether a field of a flash is one the toolkit reads as a flag or a number, and then
// whether its value (null for no simple value) reads as one.
bool SoundFlashField(const XmpElement::Name& name, const QByteArray* value)
{
    static const char* const flags[] = {"Fired", "Function", "RedEyeMode"};
    static const char* const numbers[] = {"Return", "Mode"};
    const auto named = [&name](const char* field) { return name.Is(Exif, field); };
    if (std::any_of(std::begin(flags), std::end(flags), named))
        return value && IsFlag(*value);
    if (std::any_of(std::begin(numbers), std::end(numbers), named))
        return value && IsInteger(*value);
    return true;
}

// A structure whose flags and numbers the toolkit reads; other fields it passes by.
bool IsFlash(const XmpElement& flash)
{
    QByteArray value;
    if (XmpPacket::ValueOf(flash, value) || IsArray(flash))
        return false;
    for (const XmpElement::Attribute& field : flash.attributes)
        if (!SoundFlashField(field.name, &field.value))
            return false;
    return std::all_of(flash.children.begin(), flash.children.end(), [](const XmpElement& field) {
        QByteArray fieldValue;
        return SoundFlashField(field.name, XmpPacket::ValueOf(field, fieldValue) ? &fieldValue : nullptr);
    });
}

// One rating, or a list of one: of a longer list the toolkit's tag keeps the first alone.
bool IsOneRating(const XmpElement& ratings)
{
    if (!IsArray(ratings))
        return true;
    return std::all_of(ratings.children.begin(), ratings.children.end(),
                       [](const XmpElement& list) { return list.children.size() <= 1; });
}

// The properties the toolkit turns into tags that it may fail on or cut short, each with
// the shape it turns whole.
const struct
{
    const char* name;
    bool (*taggable)(const XmpElement& property);
} Checked[] = {
    {"Flash", IsFlash},
    {"ComponentsConfiguration", IsArray},
    {"FileSource", IsSimpleInteger},
    {"SceneType", IsSimpleInteger},
    {"ISOSpeedRatings", IsOneRating},
};

// The tiff: properties that describe how the file stores its pixels: a copy's are those of
// the pixels it writes. The digest is the toolkit's record of the tags it read them from.
const char* const OfTheStoredPixels[] = {
    "ImageWidth",       "ImageLength",       "BitsPerSample",    "Compression",         "PhotometricInterpretation",
    "SamplesPerPixel",  "PlanarConfiguration", "Orientation",    "XResolution",         "YResolution",
    "ResolutionUnit",   "YCbCrCoefficients", "YCbCrSubSampling", "YCbCrPositioning",    "ReferenceBlackWhite",
    "NativeDigest"};

bool IsDefaultLanguageItem(const XmpElement& item)
{
    return std::any_of(item.attributes.begin(), item.attributes.end(), [](const XmpElement::Attribute& attribute) {
        return attribute.name.Is(XmpElement::XmlNamespace, "lang") && attribute.value.toLower() == "x-default";
    });
}

bool OfOneText(const XmpElement& first, const XmpElement& second)
{
    QByteArray firstText;
    QByteArray secondText;
    return XmpPacket::ValueOf(first, firstText) && XmpPacket::ValueOf(second, secondText) && firstText == secondText;
}

// Whether the tree holds, at any depth, an alternative of two items of different texts, one
// of them the default language. Two of one text the toolkit keeps, and writes as the tags
// it makes of them (a description, a copyright).
bool HoldsTwoLanguageAlternative(const XmpElement& element)
{
    if (element.name.Is(XmpElement::RdfNamespace, "Alt") && element.children.size() == 2
        && std::any_of(element.children.begin(), element.children.end(), IsDefaultLanguageItem)
        && !OfOneText(element.children.front(), element.children.back()))
        return true;
    return std::any_of(element.children.begin(), element.children.end(), HoldsTwoLanguageAlternative);
}

} // namespace

XmpPacket XmpForTiffTags::TakeTwoLanguageAlternatives(XmpPacket& packet)
{
    XmpPacket taken;
    for (const XmpPacket::Property& property : packet.TopLevelProperties()) {
        const XmpElement* tree = packet.Find(property.namespaceUri.constData(), property.name.constData());
        if (tree && HoldsTwoLanguageAlternative(*tree))
            taken.Merge(packet.TakeOut(property.namespaceUri.constData(), property.name.constData()));
    }
    return taken;
}

XmpPacket XmpForTiffTags::TakeUntaggable(XmpPacket& packet)
{
    XmpPacket untaggable;
    for (const auto& checked : Checked) {
        const XmpElement* property = packet.Find(Exif, checked.name);
        if (property && !checked.taggable(*property))
            untaggable.Merge(packet.TakeOut(Exif, checked.name));
    }
    return untaggable;
}

XmpPacket XmpForTiffTags::KeptBesideTags(const XmpPacket& packet)
{
    XmpPacket kept = packet.OfNamespace(Exif);
    XmpPacket tiff = packet.OfNamespace(XmpPacket::TiffNamespace);
    for (const char* name : OfTheStoredPixels)
        tiff.Remove(XmpPacket::TiffNamespace, name);
    kept.Merge(tiff);
    return kept;
}
