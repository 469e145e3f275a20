// The product window's changes of whole effects: carousel choices, the random effect, the
// double exposure and the start parameters of new photos.

#include <QAction>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <vector>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/intake/PhotoFileDialogFilter.h"
#include "bridge/GeneralFilter.h"
#include "controls/buttons/myPushButton.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "output/host/IHostAdapter.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/ProductWindowSettings.h"
#include "product/effects/DoubleExposureLayers.h"
#include "product/effects/GiveRandomEffects.h"
#include "settings/trees/SettingsTreeWidget.h"

void OmbrelDialog::LoadSetting(QTreeWidgetItem* item)
{
    {
        // Selecting would load the preset once and the explicit load below a second time,
        // leaving two undo steps for one choice; the explicit load also covers a preset
        // that was selected already.
        const QSignalBlocker quiet(factorySettingsTree);
        factorySettingsTree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    }
    factorySettingsTree->NewItemSelected();
}

void OmbrelDialog::LoadNeutralSettingKeepingSwitches()
{
    QTreeWidgetItem* neutral = FindSettingItem(factorySettingsTree, BaseGraphicsApplication::NeutralSettingName(),
                                               BaseGraphicsApplication::NeutralSettingCategory());
    if (!neutral || !carousels) {
        LoadNeutralSettings();
        return;
    }
    // Loaded at once as a carousel choice is, not a moment later through the tree: the
    // switches are put back inside the load, before its undo step is taken.
    keepSwitchesOnLoad = true;
    LoadSetting(neutral);
    keepSwitchesOnLoad = false;
}

void OmbrelDialog::StepThroughSettings(bool forward)
{
    if (carousels && factorySettingsTree) {
        if (QTreeWidgetItem* shown = carousels->ShownPresetBeside(factorySettingsTree->currentItem())) {
            const QSignalBlocker quiet(factorySettingsTree);
            factorySettingsTree->setCurrentItem(shown, 0, QItemSelectionModel::ClearAndSelect);
        }
    }
    ColorFilmDialog::StepThroughSettings(forward);
}

void OmbrelDialog::OnRandomClicked(bool)
{
    IHostAdapter* host = Host();
    if (host->GetImageCount() == 0)
        return;
    std::vector<int> ids;
    if (thumbnailStrip)
        thumbnailStrip->InvalidateSelectedThumbnails(ids);
    else
        ids.push_back(host->GetCurrentImageIndex());
    const ParameterMap current = GiveRandomEffects(*host, ids, [this] { return carousels->GetRandomParameters(); });
    CurrentGeneralFilter->LoadSettingFile(current);
    CopyCurrentParametersToControls();
    UpdateWindowTitle();
    TriggerRedraw(RedrawViewChanged);
    // A draw the user does not like is taken back with undo, as a chosen preset is.
    AddStepToUndoStack();
    // The draw reaches the current values without a setting load.
    CurrentValuesChanged();
}

void OmbrelDialog::OnDoubleExposureClicked(bool)
{
    myPushButton* button = buttons[CameraButtons::DoubleExposure];
    // The click has already lit the key; without a photo there is no exposure to show.
    if (Host()->GetImageCount() == 0) {
        button->setChecked(false);
        return;
    }
    if (button->isChecked()) {
        const QString folder = QSettings().value(QLatin1String(ProductWindowSettings::BrowseFolder)).toString();
        const QStringList photos = HostDialogService::Current().GetOpenFileNames(
            this, tr("Double Exposure"), folder, PhotoFileDialogFilter());
        if (photos.isEmpty()) {
            button->setChecked(false);
        } else {
            QSettings().setValue(QLatin1String(ProductWindowSettings::BrowseFolder), QFileInfo(photos.first()).absolutePath());
            OnUIParameterChanged(ParameterCodes::MultipleExposureLayers, DoubleExposureLayers(photos));
        }
    } else {
        OnUIParameterChanged(ParameterCodes::MultipleExposureLayers, NoDoubleExposure());
    }
    // A step of its own, so that undo takes back this change and not the one before it too
    // (a cancelled choice changed nothing and adds none).
    AddStepToUndoStack();
    unsavedChanges = true;
}

void OmbrelDialog::CopyCurrentParametersToControls()
{
    // Parameters that name a preset a carousel does not offer (the neutral setting names
    // none) get one of its presets before they go out: the carousel shows it, so it must be
    // what the preview and the photo's saved copy show. Loaded here, as part of the change
    // that brought the name, it is no load of its own started while the values go out.
    if (carousels && keepSwitchesOnLoad)
        carousels->KeepSwitches(CurrentParameters());
    if (carousels && carousels->LoadPresetsForUnknownNames(CurrentParameters()))
        StoreParametersOfShownPhoto();
    ColorFilmDialog::CopyCurrentParametersToControls();
    const QString layers = CurrentParameters().value(ParameterCodes::MultipleExposureLayers).toString();
    if (myPushButton* button = buttons[CameraButtons::DoubleExposure])
        button->setChecked(ShowsDoubleExposure(layers));
}

void OmbrelDialog::StoreParametersOfShownPhoto()
{
    const int shown = Host()->GetCurrentImageIndex();
    if (shown < 0)
        return;
    Host()->SetImageParameters(shown, CurrentParameters());
    if (thumbnailStrip)
        thumbnailStrip->InvalidateThumbnail(shown);
}

void OmbrelDialog::GetThumbnailParameters(QMap<int, QVariant>& parameters)
{
    ColorFilmDialog::GetThumbnailParameters(parameters);
    if (randomizeAction && randomizeAction->isChecked() && carousels)
        parameters = carousels->GetRandomParameters();
    parameters.insert(ParameterCodes::MultipleExposureLayers, NoDoubleExposure());
}

void OmbrelDialog::OnRandomizeEffectsForNewImages()
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    settings.setValue(QLatin1String(ProductWindowSettings::RandomizeInitialParameters), randomizeAction->isChecked());
}
