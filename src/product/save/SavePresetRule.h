#pragma once

#include <QString>
#include <QStringList>

// What choosing a save preset does to the folder, suffix and size controls. The catalog
// presets fix all three to what their program expects to find; "Custom" leaves them to
// the user.
struct SavePresetRule
{
    enum class Suffix
    {
        Unchanged,
        Empty,
        Default,
        // The suffix last saved with under a preset that leaves it to the user, else the default.
        Own
    };

    // Checks "same folder as original image".
    bool sameFolder = false;
    Suffix suffix = Suffix::Unchanged;
    // Picks the first size, the photo's own.
    bool originalSize = false;
    // Whether the user may change folder, suffix and size.
    bool controlsEnabled = false;

    // Whether each saved photo takes the place of its original: same folder, no suffix.
    bool ReplacesOriginals() const { return sameFolder && suffix == Suffix::Empty; }
};

// The untranslated preset names, in the order the dialog lists them; the index is what the
// settings store keeps.
QStringList SavePresetNames();
// The name of the preset that leaves every choice to the user.
QString CustomSavePreset();
// The rule of a preset name; an unknown name (no preset chosen) changes nothing and locks
// the controls.
SavePresetRule SavePresetRuleFor(const QString& preset);
