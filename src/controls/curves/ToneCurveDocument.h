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

// The document of the record's four channels.
QString WriteToneCurveDocument(const ToneCurveData& data);

// Reads a document into data (whose channels must start defined, as a new record's do).
// False, with data possibly changed, unless the document is well-formed and holds one
// root and exactly one channel of each index, each with a whole curve text of its own
// channel: a file that would leave a channel to chance is refused as a whole.
bool ReadToneCurveDocument(QIODevice& device, ToneCurveData& data);
