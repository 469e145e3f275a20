#include "formats/photo/PhotoXmp.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/jpeg/JpegDecoder.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/jpeg/JpegXmp.h"
#include "formats/metadata/TiffBlock.h"
#include "formats/metadata/TiffTag.h"
#include "formats/tiff/TiffDecoder.h"
#include "formats/xmp/XmpBounds.h"

namespace {

bool IsJpeg(int descriptor)
{
    unsigned char head[3] = {};
    return ::pread(descriptor, head, sizeof head, 0) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The orientation in the first directory of an Exif block; 0 when it has none.
int ExifOrientation(QByteArray block)
{
    if (!StartsAsExifBlock(block.constData(), std::size_t(block.size())))
        return 0;
    TiffBlock tiff(reinterpret_cast<unsigned char*>(block.data()) + ExifHeaderLength,
                   std::size_t(block.size()) - ExifHeaderLength);
    if (!tiff.ReadByteOrder() || !tiff.Fits(4, 4))
        return 0;
    for (const std::size_t entry : tiff.Entries(tiff.Long(4))) {
        std::uint32_t value = 0;
        if (tiff.Tag(entry) == TiffTag::Orientation && tiff.UnsignedValue(entry, value))
            return int(std::min<std::uint32_t>(value, 0xFFFF));
    }
    return 0;
}

// The first packet between its wrapper's start and end within the first searchedBytes
// bytes, read a megabyte at a time; empty when there is none. A packet longer than the
// bound is cut there, for the bound to refuse.
QByteArray ScanForPacket(int descriptor, qint64 searchedBytes)
{
    const QByteArray begin = QByteArrayLiteral("<?xpacket begin=");
    const QByteArray end = QByteArrayLiteral("<?xpacket end=");
    constexpr int Step = 1 << 20;
    std::vector<char> chunk(Step);
    QByteArray window;
    int packetAt = -1;
    // Where the end marker may start that earlier reads did not show whole.
    int searchFrom = 0;
    for (qint64 offset = 0;;) {
        const auto wanted = static_cast<std::size_t>(std::min<qint64>(Step, searchedBytes - offset));
        const ssize_t got = wanted > 0 ? ::pread(descriptor, chunk.data(), wanted, offset) : 0;
        if (got <= 0)
            return QByteArray();
        offset += got;
        window.append(chunk.data(), int(got));
        if (packetAt < 0) {
            packetAt = window.indexOf(begin);
            if (packetAt < 0) {
                // What might be the start of the wrapper's first words is kept.
                window = window.right(begin.size() - 1);
                continue;
            }
            window = window.mid(packetAt);
            packetAt = 0;
        }
        const int endAt = window.indexOf(end, searchFrom);
        const int closeAt = endAt < 0 ? -1 : window.indexOf("?>", endAt);
        if (closeAt >= 0)
            return window.left(closeAt + 2);
        searchFrom = endAt >= 0 ? endAt : std::max(0, window.size() - end.size() + 1);
        if (window.size() > XmpBounds::MostBytes)
            return window;
    }
}

// The longest name a program gives itself as the creator tool.
constexpr int LongestCreatorTool = 256;

// The packet with what a save adds to it (ImageIO): the creator tool, the orientation and,
// where a JPEG's packet takes more than one segment, the note that names the rest.
XmpPacket AsSaved(XmpPacket packet)
{
    packet.SetText(XmpPacket::BasicNamespace, "CreatorTool", QByteArray(LongestCreatorTool, 'x'));
    packet.SetInt(XmpPacket::TiffNamespace, "Orientation", 1);
    packet.SetText(JpegXmp::NoteNamespace, JpegXmp::HasExtendedXmp, QByteArray(JpegXmp::DigestLength, '0'));
    return packet;
}

// A packet is kept only where it lies within the bounds with what a save adds, so that a
// saved copy reads back with its metadata: properties beyond them on their own are left
// out (named in leftOut), and why the rest would still not read back is answered (empty
// when it would).
QString FitForSaving(XmpPacket& packet, QStringList& leftOut)
{
    const QString beyond = AsSaved(packet).BeyondBounds();
    if (beyond.isEmpty())
        return beyond;
    static const int room = AsSaved(XmpPacket()).Items() - XmpPacket().Items();
    const QStringList properties = packet.LeaveOutPropertiesBeyondBounds(room);
    if (properties.isEmpty())
        return beyond;
    leftOut += properties;
    return AsSaved(packet).BeyondBounds();
}

} // namespace

PhotoXmp PhotoXmp::Read(int descriptor, qint64 searchedBytes)
{
    PhotoXmp read;
    if (!IsJpeg(descriptor)) {
        read.ParseStandard(ScanForPacket(descriptor, searchedBytes));
        return read;
    }
    try {
        read = FromJpeg(JpegMarkerScan::ReadMetadata(descriptor, nullptr));
        if (!read.segmentsNotCarried.isEmpty())
            read.AddLeftOut(JpegMarkerScan::NotCarried(read.segmentsNotCarried));
        return read;
    } catch (const ImageCodecError& error) {
        read.found = true;
        read.refused = QString::fromUtf8(error.what());
        return read;
    }
}

PhotoXmp PhotoXmp::Of(const ImageDecoder& decoder)
{
    if (const auto* jpeg = dynamic_cast<const JpegDecoder*>(&decoder))
        return FromJpeg(jpeg->Markers());
    if (const auto* tiff = dynamic_cast<const TiffDecoder*>(&decoder))
        return FromPacket(tiff->XmpText());
    return PhotoXmp();
}

PhotoXmp PhotoXmp::FromJpeg(const JpegMarkerScan& scan)
{
    PhotoXmp read;
    read.nativeOrientation = ExifOrientation(scan.exifBlock);
    const QByteArray digest = read.ParseJpegPackets(scan.xmp);
    if (scan.xmp.laterStandardPackets)
        read.AddLeftOut(QStringLiteral("its standard XMP packets after the first"));
    if (scan.xmp.HoldsChunksApartFrom(digest)) {
        read.found = true;
        read.segmentsNotCarried << QStringLiteral("APP1 extended XMP no main packet points to");
    }
    return read;
}

QByteArray PhotoXmp::ParseJpegPackets(const JpegXmp& jpeg)
{
    ParseStandard(jpeg.standard);
    QByteArray digest;
    if (!packet.GetText(JpegXmp::NoteNamespace, JpegXmp::HasExtendedXmp, digest))
        return QByteArray();
    // The note only points at the rest; it is no metadata of the photo.
    packet.Remove(JpegXmp::NoteNamespace, JpegXmp::HasExtendedXmp);
    QString why;
    const QByteArray text = jpeg.Extended(digest, why);
    XmpPacket merged = packet;
    XmpPacket extended;
    QStringList properties;
    if (!text.isEmpty() && extended.Parse(text, why, properties, newNamespaces_)) {
        merged.Merge(extended);
        why = FitForSaving(merged, properties);
    }
    if (!why.isEmpty()) {
        AddLeftOut(why.replace(QLatin1String("its XMP"), QLatin1String("its extended XMP")));
        return digest;
    }
    packet = std::move(merged);
    AddLeftOut(properties);
    return digest;
}

PhotoXmp PhotoXmp::FromPacket(const QByteArray& text)
{
    PhotoXmp read;
    read.ParseStandard(text);
    return read;
}

void PhotoXmp::ParseStandard(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    found = true;
    QString why;
    QStringList properties;
    if (packet.Parse(text, why, properties, newNamespaces_))
        why = FitForSaving(packet, properties);
    if (!why.isEmpty()) {
        packet = XmpPacket();
        AddLeftOut(why);
        return;
    }
    AddLeftOut(properties);
}

void PhotoXmp::AddLeftOut(const QString& phrase)
{
    refused = refused.isEmpty() ? phrase : refused + QStringLiteral("; ") + phrase;
}

void PhotoXmp::AddLeftOut(const QStringList& properties)
{
    for (const QString& property : XmpBounds::Summarised(properties))
        AddLeftOut(property);
}

QList<QByteArray> PhotoXmp::JpegPayloads(XmpPacket packet)
{
    const QByteArray whole = packet.SerialiseWrapped();
    if (whole.isEmpty())
        return {};
    if (whole.size() <= JpegXmp::MostStandardBytes)
        return JpegXmp::Payloads(whole, QByteArray());
    // Structures and arrays are what grows; the simple values stay where every reader sees
    // them, unless even they do not fit, when only the creator tool and the orientation do.
    // The packet itself becomes the extended one: a copy of a large packet costs a parse.
    const std::vector<XmpPacket::Property> properties = packet.TopLevelProperties();
    XmpPacket standard;
    for (const XmpPacket::Property& property : properties) {
        QByteArray value;
        if (!property.composite && packet.GetText(property.namespaceUri.constData(), property.name.constData(), value))
            standard.SetText(property.namespaceUri.constData(), property.name.constData(), value);
    }
    // The digest's place is held while measuring.
    standard.SetText(JpegXmp::NoteNamespace, JpegXmp::HasExtendedXmp, QByteArray(32, '0'));
    const bool simpleValuesFit = standard.SerialiseWrapped().size() <= JpegXmp::MostStandardBytes;
    if (!simpleValuesFit) {
        standard = XmpPacket();
        const std::pair<const char*, const char*> kept[] = {{XmpPacket::BasicNamespace, "CreatorTool"},
                                                             {XmpPacket::TiffNamespace, "Orientation"}};
        for (const auto& [namespaceUri, name] : kept) {
            QByteArray value;
            if (packet.GetText(namespaceUri, name, value))
                standard.SetText(namespaceUri, name, value);
        }
    }
    for (const XmpPacket::Property& property : properties) {
        if (standard.Has(property.namespaceUri.constData(), property.name.constData()))
            packet.Remove(property.namespaceUri.constData(), property.name.constData());
    }
    const QByteArray extendedText = packet.Serialise();
    standard.SetText(JpegXmp::NoteNamespace, JpegXmp::HasExtendedXmp, JpegXmp::Digest(extendedText));
    const QByteArray standardText = standard.SerialiseWrapped();
    if (extendedText.isEmpty() || standardText.isEmpty() || standardText.size() > JpegXmp::MostStandardBytes)
        return {};
    return JpegXmp::Payloads(standardText, extendedText);
}
