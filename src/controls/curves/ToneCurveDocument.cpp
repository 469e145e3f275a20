/*
 * Writes the curve texts of a tone curve record as a small XML document and reads such a document
 * back. Writing asks the record for the text of one channel after another. Reading walks the
 * document token by token, checks each channel text and hands it to the record at once, so the
 * verdict on the whole document comes only with the return value, after the record has been
 * filled.
 */
#include "controls/curves/ToneCurveDocument.h"

#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <bitset>
#include <cmath>

#include "formats/xml/BoundedXmlReader.h"
#include "render/curves/ToneCurveData.h"

namespace {

const QString RootName = QStringLiteral("tone_curve");
const QString OlderRootName = QStringLiteral("characteristic_curve");
const QString ChannelName = QStringLiteral("channel");
const QString IndexName = QStringLiteral("index");
// One root and four channels.
constexpr int ExpectedElements = 1 + ToneCurveData::ChannelCount;
// Label, point count, then the four adjustments before the first pair.
constexpr int HeaderTokens = 6;

bool IsFiniteNumber(const QStringRef& token)
{
    // toFloat also takes words such as "nan" and "inf" as numbers, so ok alone would let them into
    // a curve.
    bool ok = false;
    const float value = token.toFloat(&ok);
    return ok && std::isfinite(value);
}

// Whether text is the curve text of that channel with every number it promises: its
// label, a point count of at least one, four adjustments and a pair for each point the
// record keeps.
bool IsCurveText(int channel, const QString& text)
{
    if (text.size() > ToneCurveData::MaxTextLength)
        return false;
    const QVector<QStringRef> tokens = text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < HeaderTokens || tokens[0] != ToneCurveData::ChannelLabel(channel))
        return false;
    bool isInteger = false;
    const int count = tokens[1].toInt(&isInteger);
    if (!isInteger || count < 1)
        return false;
    // A count of 2 needs 6 + 2 * 2 = 10 tokens, as in "RGBCurve: 2 0 0 0 0 0 0 1 1". Capping the
    // count first also keeps a huge one from overflowing the product. Tokens beyond the needed
    // ones are not looked at.
    const int needed = HeaderTokens + 2 * std::min(count, ToneCurveData::MaxPoints);
    if (tokens.size() < needed)
        return false;
    return std::all_of(tokens.begin() + 2, tokens.begin() + needed, IsFiniteNumber);
}

// The channel index an index attribute names, -1 for anything but "0" to "3".
int ChannelIndex(const QStringRef& attribute)
{
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel) {
        // Comparing texts instead of parsing a number turns away spellings like "01" or "+1"; a
        // missing attribute matches nothing either.
        if (attribute == QString::number(channel))
            return channel;
    }
    return -1;
}

} // namespace

QString WriteToneCurveDocument(const ToneCurveData& data)
{
    QString document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(RootName);
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel) {
        writer.writeStartElement(ChannelName);
        writer.writeAttribute(IndexName, QString::number(channel));
        writer.writeCharacters(data.ChannelToString(channel));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return document;
}

bool ReadToneCurveDocument(QIODevice& device, ToneCurveData& data)
{
    BoundedXmlReader reader(device, MaximumToneCurveDocumentBytes);
    int elements = 0;
    std::bitset<ToneCurveData::ChannelCount> seen;
    bool everyTextWhole = true;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == RootName || reader.name() == OlderRootName) {
            ++elements;
            continue;
        }
        if (reader.name() != ChannelName)
            continue;
        // The index has to be taken before the next readNext, which leaves the start tag and its
        // attributes behind.
        const int channel = ChannelIndex(reader.attributes().value(IndexName));
        if (channel < 0)
            continue;
        // An element without content is followed directly by its end tag; its text stays empty and
        // fails the check below.
        const QString text = reader.readNext() == QXmlStreamReader::Characters ? reader.text().toString() : QString();
        // A root with channels 0, 0, 1 and 2 also makes five elements, so the count alone would
        // not notice the repeated index. One failure keeps the flag false to the end.
        everyTextWhole = everyTextWhole && !seen[channel] && IsCurveText(channel, text);
        seen[channel] = true;
        data.ChannelFromString(channel, text);
        ++elements;
    }
    return !reader.hasError() && elements == ExpectedElements && everyTextWhole;
}
