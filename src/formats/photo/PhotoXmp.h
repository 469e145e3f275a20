#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <limits>

#include "formats/xmp/XmpPacket.h"

class ImageDecoder;
class JpegMarkerScan;
class JpegXmp;

// The XMP of a photo file of any format, read from a descriptor already open on it (the toolkit never
// opens a file by its name, which may have been swapped for a pipe since it was looked
// at) and read within XmpBounds (XmpPacket). A JPEG's packet comes from its segments, with
// its extended packet; any other file's is the first packet found by its wrapper. What is
// refused is left out, with the reason; the rest is kept. The packets of one photo add at
// most XmpNamespaceLedger::MostNewPerPhoto namespaces to the toolkit's table between them.
class PhotoXmp
{
public:
    // Reads with pread: the descriptor's offset stays where it was. A JPEG whose
    // structure its scan refuses gives no XMP, with the reason in refused. Any other file
    // is searched for its packet in its first searchedBytes bytes (the picture a reader
    // read), so that a tail of gigabytes is never read.
    static PhotoXmp Read(int descriptor, qint64 searchedBytes = std::numeric_limits<qint64>::max());
    // The XMP of the file a decoder reads, from where its format keeps it (never by
    // searching the file): a JPEG's segments, a TIFF's XMP tag.
    static PhotoXmp Of(const ImageDecoder& decoder);
    // A JPEG's, from what its scan found.
    static PhotoXmp FromJpeg(const JpegMarkerScan& scan);
    // The packet a field of the file's structure holds (a TIFF's XMP tag).
    static PhotoXmp FromPacket(const QByteArray& text);

    // The APP1 payloads that carry packet in a JPEG: one standard packet when it fits a
    // segment, else the standard packet with the simple properties and extended chunks with
    // the rest (with the creator tool and the orientation kept in the standard packet
    // whatever happens). Empty when the toolkit cannot serialise the packet.
    static QList<QByteArray> JpegPayloads(XmpPacket packet);

    // The file holds XMP, whether or not all of it was taken.
    bool found = false;
    XmpPacket packet;
    // Why some or all of the file's XMP was left out, as a phrase ("its XMP metadata nests
    // more than 128 levels deep"), or the phrases of several joined by "; " (properties
    // beyond the bounds on their own are left out one by one, "its XMP property ..."); empty
    // when nothing was.
    QString refused;
    // The kinds of JPEG segment of its XMP a copy does not carry (extended XMP no main
    // packet points to), for the one phrase that names them with the decoder's; Read names
    // them in refused itself.
    QStringList segmentsNotCarried;
    // The orientation the file's own tags give (a JPEG's Exif block; a TIFF's directory,
    // which the decoder reads); 0 when they give none.
    int nativeOrientation = 0;

private:
    void ParseStandard(const QByteArray& text);
    // The standard packet with the extended one it names; answers the digest it names
    // (empty when none).
    QByteArray ParseJpegPackets(const JpegXmp& jpeg);
    void AddLeftOut(const QString& phrase);
    // Properties left out, a phrase each, those past a few only counted.
    void AddLeftOut(const QStringList& properties);

    // The namespaces the photo's packets added to the toolkit's table.
    int newNamespaces_ = 0;
};
