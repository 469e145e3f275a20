#pragma once

#include <QString>

// The flat record of a four-channel tone-curve set: per channel up to 25 control points
// and the four adjustments. Sets are exported into it and imported from it, and one
// channel of it travels as the text of one curve parameter.
struct ToneCurveData
{
    static constexpr int ChannelCount = 4;
    static constexpr int MaxPoints = 25;
    // The longest channel text read. A written text is at most about 720 characters (the
    // label, the count and 54 numbers of at most 13 characters); a longer one was not
    // written by a curve editor, and splitting a text of hundreds of megabytes into its
    // tokens would take gigabytes.
    static constexpr int MaxTextLength = 4096;

    // Every channel starts as the identity curve (0, 0)-(1, 1) without adjustments, so a
    // channel whose text is missing or unreadable stays neutral.
    ToneCurveData();

    // Channel labels: "RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:".
    static const QString& ChannelLabel(int channel);

    // "<label> <count> <midtones> <contrast> <shadows> <highlights>" then count pairs
    // "<input> <output>", single spaces, numbers as printf's %g in the C locale.
    QString ChannelToString(int channel) const;

    // Parses one channel's text into this record. A text longer than MaxTextLength, without
    // the channel's label, or without a positive count and the four adjustments, leaves
    // the channel as it was.
    // A count above MaxPoints is cut to MaxPoints; pairs the text does not supply keep
    // what the record held.
    void ChannelFromString(int channel, const QString& text);

    float points[ChannelCount][MaxPoints][2];
    int count[ChannelCount];
    float midtones[ChannelCount];
    float contrast[ChannelCount];
    float shadows[ChannelCount];
    float highlights[ChannelCount];
};
