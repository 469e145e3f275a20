/*
 * Checks the tag text FlickrPhotoTags builds from a parameter map: the word Ombrel, then a quoted
 * tag for each of the three presets whose switch is on.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"
#include "sharing/flickr/FlickrPhotoTags.h"

namespace {

TEST(FlickrPhotoTagsTest, NamesTheProductAndEachSwitchedOnPreset)
{
    using namespace ParameterCodes;
    // The three names are stored whatever the switches say, so a tag missing from the result is
    // due to its switch and not to a missing name.
    const auto presets = [](bool film, bool mood, bool frame) {
        ParameterMap parameters;
        parameters.insert(FilmControlEnabled, film);
        parameters.insert(LensControlEnabled, mood);
        parameters.insert(FrameControlEnabled, frame);
        parameters.insert(FilmPartialSettingName, QStringLiteral("Velvia 50"));
        parameters.insert(LensPartialSettingName, QStringLiteral("Dusk"));
        parameters.insert(FramePartialSettingName, QStringLiteral("Polaroid"));
        return parameters;
    };
    struct Case
    {
        const char* name;
        ParameterMap parameters;
        // The quotes belong to the expected text: Flickr splits tags at spaces, so without them
        // Velvia 50 Film would become three tags.
        const char* tags;
    } cases[] = {
        {"all three on", presets(true, true, true), "Ombrel \"Velvia 50 Film\" \"Dusk Mood\" \"Polaroid Frame\""},
        {"film off: no film tag whatever its name", presets(false, true, false), "Ombrel \"Dusk Mood\""},
        {"nothing stored", ParameterMap(), "Ombrel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlickrPhotoTags(c.parameters), QString::fromUtf8(c.tags)) << c.name;
}

} // namespace
