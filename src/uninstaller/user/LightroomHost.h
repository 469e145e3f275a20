#pragma once

#include <QString>

// Adobe Lightroom as a host of the maker's plug-ins: the products install an
// external-editor preset into its presets folder in the user's application data.
// Lightroom has no Linux version, so the folder is normally absent and nothing is found.
class LightroomHost
{
public:
    // Where the presets folder lies in the user's application data.
    static QString PresetsSubfolder() { return QStringLiteral("Adobe/Lightroom/External Editor Presets"); }
};
