#pragma once

// The product window's own entries in the settings store.
namespace ProductWindowSettings {

// Whether the camera was last maximised; no group.
constexpr const char* WindowsState = "WindowsState";
// The folder photos were last chosen from, to add them or for a double exposure; no group.
constexpr const char* BrowseFolder = "BrowseDir";
// Whether new photos start with a random combination of presets; in the group
// PreferenceKeys::FilterDialogGroup.
constexpr const char* RandomizeInitialParameters = "Randomize Initial Parameters";

} // namespace ProductWindowSettings
