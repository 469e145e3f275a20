// The filter dialog's saved state between runs and its window title.

#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QComboBox>

#include "application/BaseGraphicsApplication.h"
#include "bridge/GeneralFilter.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/core/SavedScreens.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

// Where the window opens when no saved place can be trusted.
const QSize DefaultWindowSize(800, 600);
const QPoint DefaultWindowPosition(100, 100);

// The keys live at different levels. The last mode and both splitters sit directly in the dialog's
// group and are shared by the filters. The last tab, split mode and last used settings sit in a
// subgroup named after the filter class. Screens and geometry go where WindowGeometryGroup says.
const QString LastModeKey = QStringLiteral("Last Mode");
const QString ScreensKey = QStringLiteral("screens");
const QString GeometryKey = QStringLiteral("geometry");
const QString SettingsSplitterKey = QStringLiteral("SettingsTabSplitter");
const QString MainSplitterKey = QStringLiteral("FilterAreaVsBatchSplitter");
const QString LastTabKey = QStringLiteral("last tab");
const QString SplitModeKey = QStringLiteral("split mode");
const QString LastUsedKey = QStringLiteral("last used");

} // namespace

// The window's layout is saved however the dialog ends. The last mode and the last used settings
// are written only when accepted is true, so cancelling leaves those of the earlier run in place.
void FilterDialog::SaveDialogState(bool accepted)
{
    if (accepted) {
        QSettings settings;
        settings.beginGroup(PreferenceKeys::FilterDialogGroup);
        settings.setValue(LastModeKey, FilterClassName());
    }
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    // This opens a QSettings object of its own, so the group it enters does not shift the keys
    // written below.
    SaveWindowGeometry();
    if (PartOfWindow(settingsSplitter))
        settings.setValue(SettingsSplitterKey, settingsSplitter->saveState());
    if (PartOfWindow(mainSplitter))
        settings.setValue(MainSplitterKey, mainSplitter->saveState());
    // From here on the keys belong to the filter class. The splitter states have to be written
    // before this line, or RestoreDialogState, which reads them one level up, would not find them.
    settings.beginGroup(FilterClassName());
    if (PartOfWindow(settingsTabs))
        settings.setValue(LastTabKey, settingsTabs->currentIndex());
    if (splitModeCombo)
        settings.setValue(SplitModeKey, splitModeCombo->currentIndex());
    if (accepted) {
        QString lastUsed;
        // The filter writes its settings as text into the string passed in, which is then stored
        // as one value.
        CurrentGeneralFilter->WriteSettingString(lastUsed);
        settings.setValue(LastUsedKey, lastUsed);
    }
}

// The windows share their saved layout (the product window runs the colour-film filter too):
// an area a window keeps without placing it (the product window's settings column) neither
// takes the state another window left for it nor overwrites that state.
bool FilterDialog::PartOfWindow(const QWidget* area) const
{
    // A widget that was never placed in this window has another top-level widget, possibly itself,
    // so the comparison fails. A null area gives false too, which lets callers pass members that
    // were not created.
    return area && area->window() == this;
}

// The name of the subgroup for the window's place and size. For an empty name both callers stay in
// the dialog's group itself.
QString FilterDialog::WindowGeometryGroup() const
{
    return FilterClassName();
}

void FilterDialog::SaveWindowGeometry()
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    if (!WindowGeometryGroup().isEmpty())
        settings.beginGroup(WindowGeometryGroup());
    // The screen areas are stored with the geometry, because RestoreWindowGeometry uses the
    // geometry only if these areas still fit the screens then present.
    settings.setValue(ScreensKey, WriteSavedScreens(CurrentAvailableScreenAreas()));
    settings.setValue(GeometryKey, saveGeometry());
}

void FilterDialog::RestoreWindowGeometry()
{
    // The defaults are set first, so they stand if the method returns early or if restoreGeometry
    // rejects the stored bytes.
    resize(DefaultWindowSize);
    move(DefaultWindowPosition);
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    if (!WindowGeometryGroup().isEmpty())
        settings.beginGroup(WindowGeometryGroup());
    // A screen unplugged or made smaller since: the saved place might be out of sight.
    if (!settings.contains(ScreensKey)
        || !SavedScreensStillFit(settings.value(ScreensKey).toByteArray(), CurrentAvailableScreenAreas()))
        return;
    if (settings.contains(GeometryKey))
        restoreGeometry(settings.value(GeometryKey).toByteArray());
}

// Reads back what SaveDialogState wrote, with the groups entered in the same order. The widgets
// must have been created before, and the settings must be loaded before the loop at the end copies
// them to the images.
void FilterDialog::RestoreDialogState(QString lastMode)
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    RestoreWindowGeometry();
    // On a first run the value is an empty byte array; restoreState refuses it and the splitter
    // keeps its sizes.
    if (PartOfWindow(settingsSplitter))
        settingsSplitter->restoreState(settings.value(SettingsSplitterKey).toByteArray());
    if (PartOfWindow(mainSplitter))
        mainSplitter->restoreState(settings.value(MainSplitterKey).toByteArray());
    settings.beginGroup(FilterClassName());
    if (PartOfWindow(settingsTabs))
        settingsTabs->setCurrentIndex(settings.value(LastTabKey, 0).toInt());
    if (splitModeCombo) {
        splitModeCombo->setCurrentIndex(settings.value(SplitModeKey, 0).toInt());
        // Called directly because the box signals only a change of index: a saved mode of 0 on a
        // box already at 0 would otherwise never be applied.
        HandleSplitModeChange();
    }

    IHostAdapter* host = Host();
    if (host->IsFlag30()) {
        // The host brought parameters of its own: they become the first undo step.
        ParameterMap& parameters = CurrentParameters();
        // The flag is read before the controls are filled and put back after the redraw, so
        // whatever those calls do to it does not last. It must be back before the title and the
        // undo step are made, as the title shows it.
        const bool modified = parameters.value(ParameterCodes::SettingModified).toBool();
        CopyCurrentParametersToControls();
        TriggerRedraw(RedrawFullUpdate);
        parameters.insert(ParameterCodes::SettingModified, modified);
        UpdateWindowTitle();
        AddStepToUndoStack();
        ShowCurrentSettingInTrees(modified);
    } else {
        LoadLastSettings(lastMode);
    }

    const QList<int> ids = host->GetImageIds();
    // The smaller of the two numbers ends the loop: a count of 3 with two ids handles two images.
    // The record is a copy, so the changed parameters reach the host only through SetImageRecord.
    for (int index = 0; index < host->GetImageCount() && index < ids.size(); ++index) {
        ImageRecord record = host->GetImageRecord(ids.at(index));
        record.parameters = CurrentParameters();
        host->SetImageRecord(ids.at(index), record);
    }
}

void FilterDialog::UpdateWindowTitle()
{
    // The finished title reads like "Publisher Product | Filter | Category | Name (modified)". The
    // three names are filled in by one call, so a percent sign with a digit inside a name is not
    // taken for a placeholder.
    QString title = tr("%1 %2 | %3")
                        .arg(BaseGraphicsApplication::PublisherName(), BaseGraphicsApplication::ProductName(),
                             BaseGraphicsApplication::FilterDisplayName(CurrentGeneralFilter->filter->filterType));
    const ParameterMap& parameters = CurrentParameters();
    for (int code : {ParameterCodes::SettingCategory, ParameterCodes::SettingName}) {
        const QString text = parameters.value(code).toString();
        // A setting without a category or name adds no separator either, so the title never ends
        // in an empty part.
        if (!text.isEmpty())
            title += QStringLiteral(" | ") + text;
    }
    if (parameters.value(ParameterCodes::SettingModified).toBool())
        title += tr(" (modified)");
    setWindowTitle(title);
}
