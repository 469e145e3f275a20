// The metadata a photo carries from its file into a saved copy: its XMP packet with the
// creator tool and orientation, its colour profile, Exif block, IPTC-IIM metadata and
// comments, each checked, and a phrase for what is left out.
#include "imaging/io/ImageIO.h"

#include <memory>
#include <utility>
#include <unistd.h>

#include "formats/codec/ImageCodecError.h"
#include "formats/codec/ImageDecoder.h"
#include "formats/codec/OpenRegularFile.h"
#include "formats/jpeg/JpegEncoder.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/metadata/ValidExif.h"
#include "formats/metadata/ValidIccProfile.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/tiff/TiffMetadata.h"
#include "platform/ProgramEnvironment.h"

namespace {

// Names the program that read or wrote the packet; left alone while the program has not
// said who it is.
void StampCreatorTool(XmpPacket& packet)
{
    const QByteArray tool = CreatorTool();
    if (!tool.isEmpty())
        packet.SetText(XmpPacket::BasicNamespace, "CreatorTool", tool);
}

void AddRefusal(QString& refused, const QString& more)
{
    refused = refused.isEmpty() ? more : refused + QStringLiteral("; ") + more;
}

} // namespace

// Exif knows the orientations 1 to 8. Any other code says nothing about how the pixels
// lie, so they are taken as stored, upright, and a written file says so.
int ImageIO::KnownOrientationOrUpright(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

void ImageIO::TakeColourProfile(const ImageDecoder& decoder, bool savedAsJpeg, QString& refused)
{
    const ValidIccProfile profile = ValidIccProfile::From(decoder.ColourProfile());
    SetColorProfile(profile.profile);
    if (decoder.ColourProfileIncomplete())
        AddRefusal(refused, QStringLiteral("its ICC profile is incomplete"));
    if (!profile.leftOut.isEmpty())
        AddRefusal(refused, profile.leftOut);
    // The photo is saved under its own name's format: said now, with the rest that its
    // saved copy will lack.
    if (savedAsJpeg && !JpegEncoder::CanHoldColourProfile(profileBytes))
        AddRefusal(refused, QStringLiteral("its ICC profile of %1 MB is larger than a JPEG file can hold")
                                .arg((profileBytes.size() + (1 << 19)) >> 20));
}

void ImageIO::TakeOtherMetadata(const ImageDecoder& decoder, const QStringList& xmpSegments, bool savedAsJpeg,
                                QString& refused)
{
    const ValidExif exif = ValidExif::From(decoder.ExifBlock());
    exifBlock = exif.block;
    if (!exif.leftOut.isEmpty())
        AddRefusal(refused, exif.leftOut);
    // A TIFF's Exif metadata may be larger than the segment a JPEG copy keeps it in.
    if (savedAsJpeg && !JpegEncoder::CanHoldExifBlock(exifBlock)) {
        AddRefusal(refused, QStringLiteral("its Exif metadata, larger than the 63 KB an Exif block holds"));
        exifBlock.clear();
    }
    iptc = decoder.Iptc();
    photoshopResources = decoder.PhotoshopResourcesKept();
    comments = decoder.Comments();
    for (const QString& leftOut : decoder.MetadataLeftOut())
        AddRefusal(refused, leftOut);
    // The kinds of segment left behind, the XMP reader's with the decoder's, in one phrase.
    const QStringList segments = decoder.SegmentsNotCarried() + xmpSegments;
    if (!segments.isEmpty())
        AddRefusal(refused, JpegMarkerScan::NotCarried(segments));
    if (savedAsJpeg)
        return;
    if (!comments.isEmpty())
        AddRefusal(refused, QStringLiteral("its comments, for which a TIFF has no place"));
    for (const QString& leftOut : TiffMetadata::LeftOutOfTiff(exifBlock))
        AddRefusal(refused, leftOut);
}

bool ImageIO::ReadMetadata(const QString& path, XmpPacket& metadata, int& orientation)
{
    orientation = 1;
    int descriptor = -1;
    try {
        descriptor = OpenRegularFile(path);
    } catch (const ImageCodecError&) {
        return false;
    }
    PhotoXmp read = PhotoXmp::Read(descriptor);
    ::close(descriptor);
    return TakeMetadata(read, metadata, orientation);
}

bool ImageIO::TakeMetadata(PhotoXmp& read, XmpPacket& metadata, int& orientation)
{
    orientation = 1;
    if (read.found)
        metadata = std::move(read.packet);
    int value = 1;
    if (read.nativeOrientation != 0) {
        // As the packet has always shown it: writers keep it in the file's own tags alone.
        metadata.SetInt(XmpPacket::TiffNamespace, "Orientation", read.nativeOrientation);
        orientation = KnownOrientationOrUpright(read.nativeOrientation);
    } else if (metadata.GetInt(XmpPacket::TiffNamespace, "Orientation", value)) {
        orientation = KnownOrientationOrUpright(value);
    } else if (metadata.Has(XmpPacket::TiffNamespace, "Orientation")) {
        return false; // present but not an integer
    }
    StampCreatorTool(metadata);
    return true;
}

void ImageIO::StampForSaving(XmpPacket& packet) const
{
    StampCreatorTool(packet);
    packet.SetInt(XmpPacket::TiffNamespace, "Orientation", KnownOrientationOrUpright(orientation));
}
