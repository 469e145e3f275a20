#pragma once

#include "dialog/core/FilterDialog.h"

// A film window as a host makes it, with its insides open to the tests. Build it with
// InitializeDialog(), as the filter bridge does.
template <typename Dialog>
class OpenFilmWindow : public Dialog
{
public:
    OpenFilmWindow() : Dialog(nullptr) {}

    using FilterDialog::factorySettingsTree;
    using FilterDialog::filterHelpAction;
    using FilterDialog::fitAction;
    using FilterDialog::handButton;
    using FilterDialog::inPreviewButton;
    using FilterDialog::mainSplitter;
    using FilterDialog::navigator;
    using FilterDialog::newLayerCheckbox;
    using FilterDialog::okButton;
    using FilterDialog::oneToOneAction;
    using FilterDialog::preferencesAction;
    using FilterDialog::preview;
    using FilterDialog::previewMenu;
    using FilterDialog::previewView;
    using FilterDialog::registeredControls;
    using FilterDialog::settingsSplitter;
    using FilterDialog::settingsTabs;
    using FilterDialog::splitModeCombo;
    using FilterDialog::thumbnailStrip;
    using FilterDialog::tidewellWidget;
    using FilterDialog::toolMode;
    using FilterDialog::userSettingsTree;
    using FilterDialog::zoomButton;
    using FilterDialog::zoomCombo;
    using FilterDialog::zoomEdit;
    using FilterDialog::zoomInAction;
    using FilterDialog::zoomOutAction;
};
