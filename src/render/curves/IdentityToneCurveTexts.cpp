/*
 * Derives the texts from a default-constructed ToneCurveSet, so they follow whatever format
 * ChannelToString writes instead of repeating it as literals.
 */
#include "render/curves/IdentityToneCurveTexts.h"

#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"

QStringList IdentityToneCurveTexts()
{
    const ToneCurveSet identity;
    ToneCurveData data;
    identity.GetData(data);
    QStringList texts;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        texts << data.ChannelToString(channel);
    return texts;
}
