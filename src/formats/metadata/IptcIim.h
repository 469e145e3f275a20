#pragma once

#include <QByteArray>
#include <QString>

// A photo's IPTC-IIM metadata (keywords, caption, by-line, copyright, as news and stock
// photos carry them): a run of datasets, each a marker byte, its record and dataset numbers
// and a value of a length it gives. A JPEG keeps them in a resource of its APP13 Photoshop
// resources, beside a digest that tells XMP-aware readers whether the XMP was written
// from them; a TIFF in a tag of its own. They are taken only whole and well formed, within
// their bound, and carried byte for byte: readers compare them with that digest.
class IptcIim
{
public:
    // The most bytes of datasets kept: what one APP13 segment holds beside its header, the
    // resource's and the digest's (and a byte that pads the datasets to an even count), far
    // more than the keywords and caption of any photo.
    static constexpr int MostBytes = 0xFFFF - 2 - 14 - 12 - 28 - 1;
    // The most bytes of APP13 Photoshop resources read to find them (thumbnails, the
    // settings of the editor that wrote the file lie beside them).
    static constexpr int MostResourceBytes = 1 << 20;
    static constexpr int DigestLength = 16;

    // From a JPEG's Photoshop resources, the APP13 payloads after their header put together
    // in file order; cut tells that there were more than MostResourceBytes of them. None,
    // and nothing named, where the resources break or are cut before any datasets: their
    // own phrase names the datasets that may lie in what is lost.
    static IptcIim FromPhotoshopResources(const QByteArray& resources, bool cut);
    // From a TIFF's IPTC tag.
    static IptcIim FromDatasets(const QByteArray& datasets);
    // Of two places that may both hold the datasets (a TIFF's IPTC tag and its Photoshop
    // resources, or the tag twice), the first whole one, with the other's digest where the
    // two agree; where they differ, the other is named ("a second, differing copy").
    static IptcIim FirstOf(const IptcIim& first, const IptcIim& second);
    // None, left out as broken: a tag that holds datasets where no reader finds them.
    static IptcIim Broken();

    // Whether a JPEG's APP13 payload begins as Photoshop resources do.
    static bool StartsAsPhotoshopResources(const QByteArray& payload);
    // The header those payloads begin with.
    static QByteArray PhotoshopHeader();

    // The datasets, empty when the photo has none or they were left out.
    QByteArray datasets;
    // The digest the file gave them (an MD5 of the datasets as their writer saw them),
    // carried as it was; empty when it gave none.
    QByteArray digest;
    // Why they were left out, or what of them was (a second block beside the datasets
    // kept), as a phrase ("its IPTC-IIM metadata is broken"); empty when nothing was.
    QString leftOut;
};
