#pragma once

#include <QLatin1String>

// The names of the preferences and groups that several parts of the program share, with
// the default every reader passes. Defaults are never written back: a missing key reads
// as its default every time. Keys marked "per filter" live in the group FilterDialogGroup
// and then a sub-group named after the filter's class name.
struct PreferenceKeys
{
    // Groups.
    static constexpr QLatin1String TidewellGroup{"Tidewell"};
    static constexpr QLatin1String FilterDialogGroup{"FilterDialog"};
    static constexpr QLatin1String RssFeedGroup{"RSSFeed"};

    // Top level. 0 favours memory, 100 speed: the full-size render's tile edge grows with it.
    static constexpr QLatin1String FavorSpeedFactor{"Favor Speed Factor"};
    static constexpr int FavorSpeedFactorDefault = 50;
    static constexpr QLatin1String DisableOutputOnNewLayer{"Disable Output On New Layer"};
    static constexpr bool DisableOutputOnNewLayerDefault = false;
    // Only an outside edit of the store sets it.
    static constexpr QLatin1String ForceSrgbDefaultColorSpace{"Force sRGB Default Color Space"};
    static constexpr bool ForceSrgbDefaultColorSpaceDefault = false;

    // In TidewellGroup. The frequency is an index: daily, weekly, monthly, every 6 months, never.
    static constexpr QLatin1String MessageCheckFrequency{"Message Check Frequency"};
    static constexpr int MessageCheckFrequencyDefault = 1;
    static constexpr QLatin1String PromptBeforeConnecting{"Prompt Before Connecting"};
    static constexpr bool PromptBeforeConnectingDefault = false;

    // In FilterDialogGroup. Colours are colour texts; the matte is an index: none, black,
    // grey, white, custom.
    static constexpr QLatin1String CustomMatteColor{"Custom Matte Color"};
    static constexpr QLatin1String CustomMatteColorDefault{"RGB: 0 255 255 "};
    static constexpr QLatin1String PreviewCheckerboardColor1{"Preview Checkerboard Color 1"};
    static constexpr QLatin1String PreviewCheckerboardColor1Default{"RGB: 204 204 204 "};
    static constexpr QLatin1String PreviewCheckerboardColor2{"Preview Checkerboard Color 2"};
    static constexpr QLatin1String PreviewCheckerboardColor2Default{"RGB: 255 255 255 "};
    static constexpr QLatin1String PreviewMatte{"Preview Matte"};
    static constexpr int PreviewMatteDefault = 0;
    static constexpr QLatin1String PreviewCheckerboardSize{"Preview Checkerboard Size"};
    static constexpr int PreviewCheckerboardSizeDefault = 8;

    // Per filter.
    static constexpr QLatin1String UserSettingsImported{"User Settings Imported"};
    static constexpr bool UserSettingsImportedDefault = false;
    static constexpr QLatin1String UseProgressivePreview{"Use Progressive Preview"};
    static constexpr bool UseProgressivePreviewDefault = true;
    static constexpr QLatin1String ExportFolder{"Export Folder"};
};
