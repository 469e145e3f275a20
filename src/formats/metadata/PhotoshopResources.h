#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class IptcIim;

// A photo's Photoshop resources (a JPEG's APP13 segments, a TIFF's tag of them): a run of
// blocks, each a signature, a number, a name and its data, that an editor keeps beside the
// picture (a copyright flag and URL, the resolution, paths and their clipping path, slices,
// the IPTC-IIM metadata and its digest). A copy carries them whole, as the opaque blocks
// they are, with the IPTC-IIM and digest the copy writes itself, and without the
// thumbnails, which show the pixels before, or the copies of metadata the copy writes
// elsewhere, under whichever signature they lie.
class PhotoshopResources
{
public:
    struct Resource
    {
        QByteArray signature;
        quint16 number = 0;
        // The name as the file holds it: a length byte and the bytes, padded to an even count.
        QByteArray name;
        QByteArray data;
    };

    // The resources from the first byte on, each whole, up to the first that does not fit
    // (or the end); end tells where reading stopped. Where odd data lacks the byte that pads
    // it and the next resource begins in its place, that one is read from there.
    static std::vector<Resource> Read(const QByteArray& bytes, int& end);
    // The bytes of one resource, its data padded to an even count.
    static QByteArray Bytes(const Resource& resource);
    // Whether a resource is the program's own kind of that number (signature "8BIM").
    static bool Is(const Resource& resource, quint16 number);
    // Whether the resource is under a signature editors write ("8BIM" and a few older ones),
    // which other programs read; a copy leaves out the others.
    static bool Known(const Resource& resource);

    // Of resources read from a photo, those a copy carries besides its IPTC-IIM and digest,
    // one after another as a file holds them; empty for none.
    static QByteArray Kept(const QByteArray& resources);
    // What of them a copy leaves out, each as a phrase ("its Photoshop resources from the
    // first broken one on"): those under a signature other programs do not read, IPTC-IIM
    // datasets under an older signature (which the copy neither checks nor writes), those from
    // a broken one on, or past the bound where cut tells there were more than
    // IptcIim::MostResourceBytes. Where the IPTC-IIM metadata was looked for among them
    // (iptcAmong) and not found in what was read, the phrase names it too.
    static QStringList LeftOut(const QByteArray& resources, bool cut, bool iptcAmong);
    // What of a photo's metadata the file holds in places of its own, outside its resources.
    struct Own
    {
        bool xmp = false;
        bool exif = false;
        bool profile = false;
    };
    // The copies of metadata (XMP, Exif, ICC profile) among the resources that the photo holds
    // nowhere else, each once as a phrase: a copy leaves them behind, as it does every such
    // copy, and does not read them either, so there they are all the photo has of that kind.
    static QStringList CopiesOnlyLeftOut(const QByteArray& resources, const Own& own);
    // The phrase for resources a file holds where no reader finds them, alike.
    static QString LeftOutUnread(bool iptcAmong);
    // The APP13 payloads that carry kept and iptc's datasets and digest, each within a JPEG
    // segment (readers join the resources of several); none when both are empty.
    static QList<QByteArray> JpegPayloads(const QByteArray& kept, const IptcIim& iptc);
    // The value of a TIFF's tag of them: kept and the digest of iptc's datasets, which the
    // TIFF holds in a tag of their own, or, where it has none, the digest in toolkits (the
    // resources the XMP toolkit wrote for the IPTC-IIM it wrote itself).
    static QByteArray TiffValue(const QByteArray& kept, const IptcIim& iptc, const QByteArray& toolkits);

    static constexpr quint16 IptcResource = 0x0404;
    static constexpr quint16 DigestResource = 0x0425;
};
