#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "formats/metadata/IptcIim.h"
#include "formats/tiff/TiffDirectoryScan.h"
#include "formats/xmp/XmpPacket.h"

// The metadata a TIFF keeps in tags of its first directory beside its picture, as a saved
// copy carries it: the description, camera, date, artist and copyright tags and the Exif
// and GPS directories (with the interoperability one), gathered into an Exif block such as
// a JPEG carries, and the IPTC-IIM metadata of its IPTC tag (or, where it has none, of its
// Photoshop resources). Read from the file with pread,
// every value whole and within MostExifBytes, never through libtiff; written
// into a TIFF file by the same rules, laid out anew. Maker notes stay behind: they point at
// places in their own file, which a copy laid out anew cannot keep.
class TiffMetadata
{
public:
    // From the file whose directories scan read (classic TIFF or BigTIFF).
    static TiffMetadata Read(int descriptor, const TiffDirectoryScan& scan);

    // What of an Exif block (a JPEG's, say) a TIFF leaves out, each as a phrase ("its maker
    // notes, ..."); empty when it carries it all.
    static QStringList LeftOutOfTiff(const QByteArray& exifBlock);

    // Adds the tags of exifBlock's first directory that a TIFF carries, its Exif and GPS
    // directories, iptc's datasets and the Photoshop resources (photoshopResources beside
    // iptc's, or the toolkit's) to the first directory of the classic TIFF file open as
    // descriptor (one just written, open for reading and writing), in place of the file's
    // own of those tags. The directory is written anew at the file's end, and the header
    // made to point at it. Throws
    // ImageCodecError (Failed) when the file cannot be read or written. The properties of
    // xmpKept are added to the file's XMP (those the toolkit takes out of what it writes).
    static void Write(int descriptor, const QByteArray& exifBlock, const IptcIim& iptc,
                      const QByteArray& photoshopResources, const XmpPacket& xmpKept = XmpPacket());

    // The most a TIFF copy carries of the Exif metadata: a TIFF has no bound of its own, a
    // JPEG's segment holds less (and the copy of a TIFF saved as a JPEG names that).
    static constexpr int MostExifBytes = 4 << 20;

    // "Exif\0\0" and a TIFF structure in the file's byte order; empty when the file has none
    // of those tags or they were left out.
    QByteArray exifBlock;
    IptcIim iptc;
    // The Photoshop resources a copy carries besides the IPTC-IIM metadata and its digest.
    QByteArray photoshopResources;
    // What was left out, each as a phrase ("some of its Exif entries are broken").
    QStringList leftOut;
};
