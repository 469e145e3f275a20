#pragma once

#include <QString>

class ParameterMap;

// The caption an uploaded photo gets when captions are on: the photo's name without folder
// and last suffix, then the film, mood and frame presets it was rendered with ("OFF" for a
// part that is switched off), one line each.
QString PhotoCaption(const QString& inputPath, const ParameterMap& parameters);

// Whether the service may refuse a photo of this shape: one side three times the other,
// or more.
bool IsTooSkinny(int width, int height);
