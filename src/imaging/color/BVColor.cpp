/*
 * Holds a colour as a model code with four values and turns it into other models, 8-bit or float
 * samples, and text. ToQColor goes through ToRgb8, which like ToFloats relies on ConvertedTo,
 * where the installed converter is called. ToString and FromString share the model words, so a
 * change to one must be matched in the other.
 */
#include "imaging/color/BVColor.h"

#include <QColor>
#include <QTextStream>

#include <algorithm>
#include <iterator>

#include "imaging/color/ColorConverter.h"
#include "imaging/color/ColorModel.h"

namespace {

// The words that open the text form, in ColorModel order.
const char* const ModelWords[] = {"RGB:", "HSB:", "CMYK:", "Lab:", "Gray:"};
constexpr int ModelCount = static_cast<int>(std::size(ModelWords));

// The match is exact, with case and colon: "RGB" or "rgb:" gives -1.
int ModelFromWord(const QString& word)
{
    for (int model = 0; model < ModelCount; ++model) {
        if (word == QLatin1String(ModelWords[model]))
            return model;
    }
    return -1;
}

// Wraps rather than saturates: 256 becomes 0 and -1 becomes 255.
unsigned char LowByte(qint16 value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

} // namespace

BVColor::BVColor(const QColor& color) : BVColor(color.red(), color.green(), color.blue()) {}

BVColor::BVColor(int red, int green, int blue)
    : values{static_cast<qint16>(red & 0xFF), static_cast<qint16>(green & 0xFF), static_cast<qint16>(blue & 0xFF), 0}
{
}

BVColor::BVColor(int model, qint16 value0, qint16 value1, qint16 value2, qint16 value3)
    : model(model), values{value0, value1, value2, value3}
{
}

// Unknown model codes count as three channels.
int BVColor::ChannelCount(int model)
{
    if (model == CmykModel)
        return 4;
    if (model == GrayModel)
        return 1;
    return 3;
}

BVColor BVColor::ConvertedTo(int targetModel) const
{
    BVColor result(targetModel, 0, 0, 0, 0);
    // The pointer is fetched once, so the test and the call use the same converter even if another
    // is installed meanwhile.
    if (const ColorConverter converter = GetColorConverter())
        converter(model, values, targetModel, result.values);
    else if (targetModel == model)
        std::copy(std::begin(values), std::end(values), result.values);
    return result;
}

QColor BVColor::ToQColor() const
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    ToRgb8(red, green, blue);
    return QColor(red, green, blue, 255);
}

void BVColor::ToRgb8(unsigned char& red, unsigned char& green, unsigned char& blue) const
{
    const BVColor rgb = ConvertedTo(RgbModel);
    red = LowByte(rgb.values[0]);
    green = LowByte(rgb.values[1]);
    blue = LowByte(rgb.values[2]);
}

void BVColor::ToFloats(Pixel<float>& pixel) const
{
    const BVColor converted = ConvertedTo(pixel.layout.colourModel);
    // The cap at four keeps a layout with more colour channels from reading past values; its
    // further samples stay as they were.
    const int channels = std::min(pixel.layout.colourChannels, static_cast<int>(std::size(values)));
    float* colourSamples = pixel.samples + pixel.layout.FirstColourIndex();
    for (int channel = 0; channel < channels; ++channel)
        colourSamples[channel] = LowByte(converted.values[channel]) / 255.0f;
}

QString BVColor::ToString() const
{
    QString text;
    // An unknown model gets no word, so its text starts with a number and FromString will not
    // accept it.
    if (model >= 0 && model < ModelCount)
        text = QLatin1String(ModelWords[model]) + QLatin1Char(' ');
    for (int channel = 0; channel < ChannelCount(model); ++channel)
        text += QString::number(values[channel]) + QLatin1Char(' ');
    return text;
}

void BVColor::FromString(const QString& text)
{
    QString source = text;
    QTextStream stream(&source, QIODevice::ReadOnly);
    QString word;
    stream >> word;
    const int parsedModel = ModelFromWord(word);
    if (parsedModel < 0)
        return;
    // Set before the loop, because ChannelCount reads it. "Gray: 7" read into a default colour
    // leaves the values 7, 192, 192, 0.
    model = parsedModel;
    for (int channel = 0; channel < ChannelCount(model); ++channel) {
        // The stream yields 0 for a missing or unreadable number.
        qint16 value = 0;
        stream >> value;
        values[channel] = value;
    }
}

// All four values count, even those the model does not use.
bool BVColor::operator==(const BVColor& other) const
{
    return model == other.model && std::equal(std::begin(values), std::end(values), std::begin(other.values));
}
