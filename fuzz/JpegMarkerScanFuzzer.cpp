// The pass over a JPEG's segments that runs before libjpeg reads anything: whatever the
// file, it ends within its bound of segments, keeps only what it says it keeps, the IPTC-IIM
// metadata and the other Photoshop resources a copy carries fit the segments it gives them, and what it gives the XMP
// toolkit lies within the bounds (a packet merge included).

#include <QFile>
#include <cstdint>

#include "FuzzInput.h"
#include "formats/codec/ImageCodecError.h"
#include "formats/metadata/IptcIim.h"
#include "formats/metadata/PhotoshopResources.h"
#include "formats/jpeg/JpegMarkerScan.h"
#include "formats/photo/PhotoXmp.h"
#include "formats/metadata/TiffBlock.h"

namespace {

// Whether the resources a copy carries go into JPEG segments each within its bound.
bool FitsInSegments(const JpegMarkerScan& scan, const IptcIim& iptc)
{
    const QByteArray kept = PhotoshopResources::Kept(scan.photoshopResources);
    for (const QByteArray& payload : PhotoshopResources::JpegPayloads(kept, iptc))
        if (payload.size() > 0xFFFF - 2 || !IptcIim::StartsAsPhotoshopResources(payload))
            return false;
    // A resource of odd data whose writer left out the byte that pads it is kept with that
    // byte: one more a resource at the most.
    int end = 0;
    int padded = 0;
    for (const PhotoshopResources::Resource& resource : PhotoshopResources::Read(scan.photoshopResources, end))
        padded += resource.data.size() % 2;
    return kept.size() <= scan.photoshopResources.size() + padded;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile file(WriteFuzzFile(data, size, QStringLiteral(".jpg")));
    RequireFuzz(file.open(QIODevice::ReadOnly));
    try {
        const JpegMarkerScan scan = JpegMarkerScan::Read(file.handle(), nullptr);
        RequireFuzz(scan.codedBytes >= 0 && scan.codedBytes <= static_cast<qint64>(size));
        RequireFuzz(scan.exifBlock.isEmpty()
                    || StartsAsExifBlock(scan.exifBlock.constData(), static_cast<std::size_t>(scan.exifBlock.size())));
        RequireFuzz(scan.colourProfile.size() <= 255 * (0xFFFF - 2 - 14));
        RequireFuzz(scan.photoshopResources.size() <= IptcIim::MostResourceBytes);
        const IptcIim iptc = IptcIim::FromPhotoshopResources(scan.photoshopResources, scan.photoshopResourcesCut);
        RequireFuzz(iptc.datasets.size() <= IptcIim::MostBytes && FitsInSegments(scan, iptc));
        PhotoXmp::FromJpeg(scan);
    } catch (const ImageCodecError& error) {
        RequireFuzz(error.kind() == ImageCodecError::Kind::TooLarge);
    }
    return 0;
}
