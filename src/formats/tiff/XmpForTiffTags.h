#pragma once

#include "formats/xmp/XmpPacket.h"

// The XMP toolkit turns a packet's exif: properties into tags of the TIFF file it writes
// the packet into. Some shapes it cannot turn: a flash that is no structure of flags and
// numbers, components that are no list, a file source or scene type that is no integer;
// there it fails the whole file. A list of speed ratings it cuts to its first. Those
// properties are kept in the file's XMP instead, whole, and never handed to the toolkit.
class XmpForTiffTags
{
public:
    // Takes out of packet the properties the toolkit cannot turn into tags whole, and
    // answers them as a packet of their own.
    static XmpPacket TakeUntaggable(XmpPacket& packet);
    // Takes out of packet the properties holding an alternative of two items, one the
    // default language, and answers them as a packet of their own: the toolkit, writing a
    // TIFF's XMP, gives the other item the default's text (of "x-default" "Harbour" and "de"
    // "Hafen" it keeps "Harbour" twice), where the program's own writing keeps both.
    static XmpPacket TakeTwoLanguageAlternatives(XmpPacket& packet);
    // The properties of packet a TIFF copy keeps in its XMP as a JPEG copy does, whatever
    // the toolkit makes of them: it takes the exif: and tiff: properties out of the XMP it
    // writes, and those of a shape it has no tag for it drops. Those of tiff: that describe
    // the stored pixels (their size, samples, compression, resolution, orientation) are the
    // copy's own tags, never the photo's, and so is the toolkit's digest of them.
    static XmpPacket KeptBesideTags(const XmpPacket& packet);
};
