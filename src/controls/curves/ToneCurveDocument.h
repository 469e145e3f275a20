#pragma once

#include <QString>

class QIODevice;
struct ToneCurveData;

// The curve file (".f1c"): a small XML document holding the curve texts of the four
// channels, independent of any setting file:
//   <tone_curve>
//       <channel index="0">RGBCurve: 2 0 0 0 0 0 0 1 1</channel>  ... index 1 to 3
//   </tone_curve>
// Older files name the root characteristic_curve.

// The largest curve file read. A written one is under 4 KB (four channels of at most 25
// points); 64 KiB leaves room for files edited by hand and still reads in a moment, while
// a file of hundreds of megabytes is refused before it is read.
constexpr qint64 MaximumToneCurveDocumentBytes = 64 * 1024;

// The document of the record's four channels.
QString WriteToneCurveDocument(const ToneCurveData& data);

// Reads a document into data (whose channels must start defined, as a new record's do).
// False, with data possibly changed, unless the document is well-formed, no larger than
// MaximumToneCurveDocumentBytes, declares nothing of its own (see BoundedXmlReader) and
// holds one root and exactly one channel of each index, each with a whole curve text of
// its own channel: a file that would leave a channel to chance is refused as a whole.
bool ReadToneCurveDocument(QIODevice& device, ToneCurveData& data);
