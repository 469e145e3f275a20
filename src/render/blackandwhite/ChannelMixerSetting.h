#pragma once

#include <QString>

// The "Channel Mixer" parameter: how much of each colour channel goes into the grey, in
// percent, and the mixer control's "Equalize Channels" switch, which the conversion does
// not use. A new setting holds the control's own start, a third of each channel, so a text
// that does not parse still gives a plain monochrome.
struct ChannelMixerSetting
{
    double red = 33.33;
    double green = 33.33;
    double blue = 33.33;
    bool equalize = true;
};

// Reads the parameter's text: four fields separated by single blanks, three numbers with a
// point as decimal separator whatever the user's language, and the switch, off only for
// exactly "0" (e.g. "33.33 33.33 33.33 1"). A field that is not a finite number reads as
// 0. A text with any other number of fields leaves the setting as it was.
void ParseChannelMixer(const QString& text, ChannelMixerSetting& setting);
