#pragma once

#include <QLatin1String>
#include <cstddef>

// QLatin1String's constructor from a bare pointer measures the text with strlen, which
// only GCC evaluates at compile time; a literal's length is known without it, so every
// compiler takes these as constants.
template <std::size_t N>
constexpr QLatin1String PreferenceKey(const char (&text)[N])
{
    return QLatin1String(text, static_cast<int>(N) - 1);
}

// The names of the preferences and groups that several parts of the program share, with
// the default every reader passes. Defaults are never written back: a missing key reads
// as its default every time. Keys marked "per filter" live in the group FilterDialogGroup
// and then a sub-group named after the filter's class name.
struct PreferenceKeys
{
    // Groups.
    static constexpr QLatin1String TidewellGroup = PreferenceKey("Tidewell");
    static constexpr QLatin1String FilterDialogGroup = PreferenceKey("FilterDialog");
    static constexpr QLatin1String RssFeedGroup = PreferenceKey("RSSFeed");

    // Top level. 0 favours memory, 100 speed: the full-size render's tile edge grows with it.
    static constexpr QLatin1String FavorSpeedFactor = PreferenceKey("Favor Speed Factor");
    static constexpr int FavorSpeedFactorDefault = 50;
    static constexpr QLatin1String DisableOutputOnNewLayer = PreferenceKey("Disable Output On New Layer");
    static constexpr bool DisableOutputOnNewLayerDefault = false;
    // Only an outside edit of the store sets it.
    static constexpr QLatin1String ForceSrgbDefaultColorSpace = PreferenceKey("Force sRGB Default Color Space");
    static constexpr bool ForceSrgbDefaultColorSpaceDefault = false;

    // In TidewellGroup. The frequency is an index: daily, weekly, monthly, every 6 months, never.
    static constexpr QLatin1String MessageCheckFrequency = PreferenceKey("Message Check Frequency");
    static constexpr int MessageCheckFrequencyDefault = 1;
    static constexpr QLatin1String PromptBeforeConnecting = PreferenceKey("Prompt Before Connecting");
    static constexpr bool PromptBeforeConnectingDefault = false;

    // In FilterDialogGroup. Colours are colour texts; the matte is an index: none, black,
    // grey, white, custom.
    static constexpr QLatin1String CustomMatteColor = PreferenceKey("Custom Matte Color");
    static constexpr QLatin1String CustomMatteColorDefault = PreferenceKey("RGB: 0 255 255 ");
    static constexpr QLatin1String PreviewCheckerboardColor1 = PreferenceKey("Preview Checkerboard Color 1");
    static constexpr QLatin1String PreviewCheckerboardColor1Default = PreferenceKey("RGB: 204 204 204 ");
    static constexpr QLatin1String PreviewCheckerboardColor2 = PreferenceKey("Preview Checkerboard Color 2");
    static constexpr QLatin1String PreviewCheckerboardColor2Default = PreferenceKey("RGB: 255 255 255 ");
    static constexpr QLatin1String PreviewMatte = PreferenceKey("Preview Matte");
    static constexpr int PreviewMatteDefault = 0;
    static constexpr QLatin1String PreviewCheckerboardSize = PreferenceKey("Preview Checkerboard Size");
    static constexpr int PreviewCheckerboardSizeDefault = 8;

    // Per filter.
    static constexpr QLatin1String UserSettingsImported = PreferenceKey("User Settings Imported");
    static constexpr bool UserSettingsImportedDefault = false;
    static constexpr QLatin1String UseProgressivePreview = PreferenceKey("Use Progressive Preview");
    static constexpr bool UseProgressivePreviewDefault = true;
    static constexpr QLatin1String ExportFolder = PreferenceKey("Export Folder");
};
