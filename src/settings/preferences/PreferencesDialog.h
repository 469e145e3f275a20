#pragma once

#include <QDialog>
#include <QVariant>

class ColorControl;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;
class QStackedLayout;

// The film dialogs' "Preferences" window: the render's speed-or-memory trade-off, the
// progressive preview, how the preview draws transparent areas, the message check's
// frequency and question, and the switch against output on a new layer. It edits the
// shared preferences of PreferenceKeys in the default settings store, writing them only
// on OK; every part that uses a value reads the store again when it needs it.
//
// The progressive preview and the import flag are kept per filter, under the current
// filter's class name; without a current filter they show their defaults and are not
// written.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // Builds the window and loads the stored preferences; the caller runs exec().
    explicit PreferencesDialog(QWidget* parent);

    void LoadPreferences();
    void SavePreferences();

signals:
    // Announces user settings brought in by an import, so that the user tree re-reads its
    // folder. There is no earlier version of this program to import from, so nothing
    // emits it yet.
    void newUserSettingsAdded();
    // Shows a colour text in the colour control of that key: 1 and 2 the checkerboard
    // colours, 3 the custom matte.
    void setBackgroundColor(int key, const QVariant& colorText);

public slots:
    // Imports user settings of an earlier version: there is none, so it does nothing.
    void doUpdate();
    void OnOk();
    void OnRunImportClicked();
    // Redraws the style list's icons from the current colours.
    void FillBackgroundStyleImages();
    // Redraws the icons and shows the colour group the chosen style uses. Controls that
    // change nothing now are greyed: the style and its colours while the photo open has no
    // transparent areas (the only ones they show through), the question before a message
    // check while there are none, the new-layer switch where the host has no layers.
    void UpdateUI();
    // Puts the checkerboard colours and size back to their defaults; stored only on OK.
    void ResetCheckerboardToDefaults();

private:
    QGroupBox* CreatePerformanceGroup();
    QGroupBox* CreateTransparencyGroup();
    QGroupBox* CheckerboardGroup();
    QGroupBox* MatteColorGroup();
    QGroupBox* CreateTidewellGroup();
    QGroupBox* CreateMiscellaneousGroup();
    QBoxLayout* CreateButtons();

    QSlider* speedSlider = nullptr;
    QCheckBox* progressiveCheck = nullptr;
    QCheckBox* disableNewLayerCheck = nullptr;
    QCheckBox* promptCheck = nullptr;
    QComboBox* frequencyCombo = nullptr;
    QComboBox* matteStyleCombo = nullptr;
    QSpinBox* gridSizeSpin = nullptr;
    ColorControl* checkerColor1 = nullptr;
    ColorControl* checkerColor2 = nullptr;
    ColorControl* matteColor = nullptr;
    QLabel* importStatusLabel = nullptr;
    QLabel* styleLabel = nullptr;
    // Says why the transparency settings are greyed.
    QLabel* transparencyNote = nullptr;
    QGroupBox* checkerboardGroup = nullptr;
    QGroupBox* matteColorGroup = nullptr;
    QStackedLayout* styleColorPages = nullptr;
};
