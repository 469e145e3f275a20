#pragma once

#include <QString>

class ParameterMap;

// The tags that name what a photo was made with: the product, then in double quotes the
// film, mood and frame presets whose carousels were switched on for it, each quoted with
// its kind so that the service keeps it as one tag ("Portra Film").
QString FlickrPhotoTags(const ParameterMap& parameters);
