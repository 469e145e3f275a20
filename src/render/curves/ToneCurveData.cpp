#include "render/curves/ToneCurveData.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Label, count and the four adjustments come before the first pair.
constexpr int HeaderTokens = 6;

// printf's "%g" (six significant digits) without the process locale: Qt applications
// take the user's locale at start, which could turn the decimal point into a comma.
QString FormatNumber(float value)
{
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(value),
                                      std::chars_format::general, 6);
    return QString::fromLatin1(text.data(), static_cast<int>(result.ptr - text.data()));
}

// A token that is not a finite number reads as 0: curve texts come from setting files,
// and a NaN input would break the ordering of a channel's points.
float ParseNumber(const QStringRef& token)
{
    const float value = token.toFloat();
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

ToneCurveData::ToneCurveData()
{
    for (int channel = 0; channel < ChannelCount; ++channel) {
        std::fill(&points[channel][0][0], &points[channel][0][0] + MaxPoints * 2, 0.0f);
        points[channel][1][0] = 1.0f;
        points[channel][1][1] = 1.0f;
        count[channel] = 2;
        midtones[channel] = contrast[channel] = shadows[channel] = highlights[channel] = 0.0f;
    }
}

const QString& ToneCurveData::ChannelLabel(int channel)
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const QString* const labels = new QString[ChannelCount]{
        QStringLiteral("RGBCurve:"), QStringLiteral("RedCurve:"), QStringLiteral("GreenCurve:"), QStringLiteral("BlueCurve:")};
    return labels[channel];
}

QString ToneCurveData::ChannelToString(int channel) const
{
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(ChannelLabel(channel))
                       .arg(count[channel])
                       .arg(FormatNumber(midtones[channel]), FormatNumber(contrast[channel]),
                            FormatNumber(shadows[channel]), FormatNumber(highlights[channel]));
    const int pairs = std::min(count[channel], MaxPoints);
    for (int i = 0; i < pairs; ++i)
        text += QStringLiteral(" %1 %2").arg(FormatNumber(points[channel][i][0]), FormatNumber(points[channel][i][1]));
    return text;
}

void ToneCurveData::ChannelFromString(int channel, const QString& text)
{
    if (text.size() > MaxTextLength)
        return;
    const QVector<QStringRef> tokens = text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < HeaderTokens || tokens[0] != ChannelLabel(channel))
        return;
    bool isInteger = false;
    const int declaredCount = tokens[1].toInt(&isInteger);
    // Without points the channel could not be evaluated: keep what it held.
    if (!isInteger || declaredCount <= 0)
        return;

    count[channel] = std::min(declaredCount, MaxPoints);
    midtones[channel] = ParseNumber(tokens[2]);
    contrast[channel] = ParseNumber(tokens[3]);
    shadows[channel] = ParseNumber(tokens[4]);
    highlights[channel] = ParseNumber(tokens[5]);
    for (int i = 0; i < count[channel]; ++i) {
        const int inputToken = HeaderTokens + 2 * i;
        if (inputToken + 1 >= tokens.size())
            break;
        points[channel][i][0] = ParseNumber(tokens[inputToken]);
        points[channel][i][1] = ParseNumber(tokens[inputToken + 1]);
    }
}
