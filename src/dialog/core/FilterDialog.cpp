#include "dialog/core/FilterDialog.h"

#include <QPointer>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <stdexcept>

#include "application/BaseGraphicsApplication.h"
#include "bridge/GeneralFilter.h"
#include "controls/ParameterControl.h"
#include "dialog/core/BatchThumbnailRenderer.h"
#include "dialog/core/PreviewKeyCommand.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/toolbar/CustomButton.h"
#include "filters/SettingXml.h"
#include "output/host/IHostAdapter.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "settings/trees/SettingsTreeWidget.h"

bool FilterDialog::firstTimerTick = true;

namespace {

// The heartbeat of the redraw schedule.
constexpr int RedrawInterval = 10;

Qt::WindowFlags DialogFlags()
{
    if (const auto* application = qobject_cast<const BaseGraphicsApplication*>(QCoreApplication::instance()))
        return application->DialogWindowFlags();
    return BaseGraphicsApplication::DefaultDialogWindowFlags;
}

bool ModifiedFlag(const ParameterMap& parameters)
{
    return parameters.value(ParameterCodes::SettingModified).toBool();
}

} // namespace

FilterDialog::FilterDialog(QWidget* parent) : RunnableFilterDialog(parent, DialogFlags())
{
    if (!CurrentGeneralFilter)
        throw std::logic_error("a filter dialog needs a live filter bridge");
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowIcon(BaseGraphicsApplication::ApplicationIcon());
    connect(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded, this, &FilterDialog::OnNewSettingLoaded);
    connect(&redrawTimer, &QTimer::timeout, this, &FilterDialog::RedrawTimerTimeout);
    redrawTimer.start(RedrawInterval);
    QCoreApplication::instance()->installEventFilter(this);
    placeholderImage.reset(new QImage(QStringLiteral(":/icons/transparent.png")));
}

FilterDialog::~FilterDialog()
{
    // Hidden while still whole: a parameter field losing the focus commits what was typed
    // into it, and that must not reach a dialog that is half destroyed.
    hide();
    // The product window never places the settings column, so nothing else would delete it.
    delete settingsTabs;
    // The view goes before the scene it shows.
    delete previewView;
    delete preview;
}

ParameterMap& FilterDialog::CurrentParameters()
{
    return CurrentGeneralFilter->currentParameters;
}

IHostAdapter* FilterDialog::Host()
{
    return CurrentGeneralFilter->host;
}

QString FilterDialog::FilterClassName()
{
    return CurrentGeneralFilter->filter->ClassName();
}

void FilterDialog::SetPreviewArea(std::unique_ptr<PreviewArea> area)
{
    previewArea = std::move(area);
}

// ---- Building the window ----

void FilterDialog::InitializeDialog()
{
    CreateLayout();
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    const QString lastMode = settings.value(QStringLiteral("Last Mode"), FilterClassName()).toString();
    settings.endGroup();
    RestoreDialogState(lastMode);
    UpdateWindowTitle();
}

// ---- Parameter flow ----

void FilterDialog::RegisterControl(ParameterControl* control)
{
    connect(control, &ParameterControl::ValueChanged, this, &FilterDialog::OnUIParameterChanged);
    connect(this, &FilterDialog::CurrentParametersChanged, control, &ParameterControl::SetValueWithKey);
    // Each control declares its own AddUndoStep(); one that records no steps has none.
    if (control->metaObject()->indexOfSignal("AddUndoStep()") >= 0)
        connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    for (int code : control->GetKeys())
        registeredControls.insert(code, control);
}

void FilterDialog::OnUIParameterChanged(int code, QVariant value)
{
    ParameterMap& parameters = CurrentParameters();
    if (!ModifiedFlag(parameters)) {
        // Values echoed back while the map is pushed out are no edits of the user's.
        if (!copyingToControls) {
            parameters.insert(ParameterCodes::SettingModified, true);
            for (SettingsTreeWidget* tree : {factorySettingsTree, userSettingsTree}) {
                if (tree)
                    tree->setCurrentItem(nullptr);
            }
        }
        UpdateWindowTitle();
    }
    parameters.insert(code, value);
    UpdateDependentControls(code, value);
    RestartAfterParameterChange();
    MarkSelectedImagesChanged();
    if (!copyingToControls)
        CurrentValuesChanged();
}

void FilterDialog::MarkSelectedImagesChanged()
{
    if (!thumbnailStrip)
        return;
    std::vector<int> imageIds;
    thumbnailStrip->InvalidateSelectedThumbnails(imageIds);
    for (int id : imageIds)
        Host()->SetImageParameters(id, CurrentParameters());
}

void FilterDialog::CopyCurrentParametersToControls()
{
    copyingToControls = true;
    // A copy: a control's echo must not change the map being walked.
    const ParameterMap parameters = CurrentParameters();
    for (auto entry = parameters.constBegin(); entry != parameters.constEnd(); ++entry) {
        emit CurrentParametersChanged(entry.key(), entry.value());
        UpdateDependentControls(entry.key(), entry.value());
    }
    copyingToControls = false;
}

void FilterDialog::UpdateDependentControls(int, QVariant) {}

void FilterDialog::UpdateForNewImage(int previousImage, int newImage)
{
    IHostAdapter* host = Host();
    std::function<void()> shown = std::move(afterNextImageChange);
    afterNextImageChange = nullptr;
    // The same photo again while another is on its way: that one is shown when it arrives.
    if (newImage == previousImage && loadingImage >= 0)
        return;
    loadingImage = newImage;
    if (previewView)
        previewView->setCursor(Qt::BusyCursor);
    QPointer<FilterDialog> self(this);
    host->ReadImageAhead(newImage, [self, newImage, shown] {
        if (!self)
            return;
        self->loadingImage = -1;
        if (self->previewView)
            self->previewView->unsetCursor();
        self->ShowNewImage(newImage);
        if (shown)
            shown();
    });
}

void FilterDialog::ShowNewImage(int newImage)
{
    IHostAdapter* host = Host();
    if (host->GetImageIds().contains(newImage)) {
        if (previewArea)
            previewArea->WaitForRenderingToStop();
        // The undo history in hand is that of the photo shown until now, whichever was
        // asked for in between.
        const int shownBefore = host->GetCurrentImageIndex();
        // A photo that fails leaves the one shown before current, as it was.
        if (host->SetCurrentImage(newImage, true)) {
            CurrentGeneralFilter->LoadSettingFile(host->GetImageParameters(newImage));
            CurrentParameters().insert(ParameterCodes::SettingModified, false);
            CopyCurrentParametersToControls();
            UpdateWindowTitle();
            TakeUpUndoHistoryOf(shownBefore, newImage);
        }
    }
    if (previewArea) {
        previewArea->ScheduleZoomFit();
        previewArea->ShowNewImageInNavigator();
    }
    RestartAfterViewChange();
}

void FilterDialog::OnNewSettingLoaded()
{
    CopyCurrentParametersToControls();
    RestartAfterParameterChange();
    CurrentParameters().insert(ParameterCodes::SettingModified, false);
    UpdateWindowTitle();
    MarkSelectedImagesChanged();
    CurrentValuesChanged();
}

void FilterDialog::onSaveCurrentSettings()
{
    // The user settings tree asks for a name and writes the file; the setting counts as
    // unmodified only once it did (OnSettingSaved), not when the user cancelled.
    emit SaveCurrentSettings();
}

void FilterDialog::OnSettingSaved()
{
    CurrentParameters().insert(ParameterCodes::SettingModified, false);
    UpdateWindowTitle();
}

void FilterDialog::OnOk()
{
    emit rerunFilterComingSoon();
    SaveDialogState(true);
    QDialog::accept();
}

void FilterDialog::OnCancel()
{
    emit rerunFilterComingSoon();
    reject();
}

void FilterDialog::reject()
{
    SaveDialogState(false);
    QDialog::reject();
}

void FilterDialog::done(int result)
{
    if (loadingImage >= 0) {
        Host()->CancelImageLoad();
        loadingImage = -1;
    }
    QDialog::done(result);
}

void FilterDialog::UpdatePreview()
{
    if (previewArea)
        previewArea->Repaint();
}

void FilterDialog::MaximumItemSizeChanged(int)
{
    if (thumbnailStrip)
        thumbnailStrip->InvalidateAllThumbnails();
}

void FilterDialog::ReloadSettingTrees()
{
    for (SettingsTreeWidget* tree : {userSettingsTree, factorySettingsTree}) {
        if (tree)
            tree->Reload();
    }
}

// ---- Redraw schedule ----

void FilterDialog::RestartAfterParameterChange()
{
    redraw.Restart();
    if (!redrawTimer.isActive())
        redrawTimer.start(RedrawInterval);
}

void FilterDialog::RestartAfterViewChange()
{
    if (redraw.IsStale())
        emit rerunFilterComingSoon();
    redraw.Restart();
}

void FilterDialog::TriggerRedraw(RedrawReason reason)
{
    switch (reason) {
    case RedrawTimerTick: {
        if (firstTimerTick) {
            firstTimerTick = false;
            const int current = Host()->GetCurrentImageIndex();
            UpdateForNewImage(current, current);
        }
        const RedrawSchedule::DueSteps due = redraw.TakeDueSteps();
        if (due.step1)
            emit FilterStep1();
        if (due.step2)
            emit FilterStep2();
        if (redraw.previewDone)
            RenderNextThumbnail();
        break;
    }
    case RedrawViewChanged:
        RestartAfterViewChange();
        break;
    case RedrawFullUpdate:
        RestartAfterParameterChange();
        break;
    }
}

void FilterDialog::UpdateView()
{
    TriggerRedraw(RedrawFullUpdate);
}

void FilterDialog::RedrawTimerTimeout()
{
    TriggerRedraw(RedrawTimerTick);
}

void FilterDialog::PreviewProcessingDone()
{
    // A render that ends before the last change's first step has gone out drew the values
    // from before that change: the preview of the change is still to come.
    if (redraw.step1Sent)
        redraw.previewDone = true;
}

bool FilterDialog::PreviewSettled() const
{
    IHostAdapter* host = CurrentGeneralFilter ? Host() : nullptr;
    const bool photoCurrent = !host || host->GetImageCount() == 0 || host->GetCurrentImageIndex() != -1;
    return photoCurrent && !IsLoadingImage() && redraw.step1Sent && redraw.step2Sent
           && (!preview || preview->ShowsFinishedPicture());
}

void FilterDialog::ForceReloadOfImages()
{
    RestartAfterViewChange();
    if (previewArea)
        previewArea->ShowNewImageInNavigator();
}

// ---- Undo stack and setting loads ----

void FilterDialog::AddStepToUndoStack()
{
    // Loading a step or pushing values out to the controls is never a step of its own.
    if (undoRedoInProgress || copyingToControls)
        return;
    undo.Add(CurrentParameters());
}

void FilterDialog::TakeUpUndoHistoryOf(int previousImage, int newImage)
{
    // The same photo loaded again keeps its history as it is.
    if (previousImage == newImage)
        return;
    // Undo gives a photo back its own earlier values, never those of the photo shown
    // before it.
    undoOfOtherPhotos.insert(previousImage, undo);
    undo = undoOfOtherPhotos.take(newImage);
    // Where the photo stands now, which may have changed while it was not shown (a change
    // made with it among the selected photos, say).
    undo.Resume(CurrentParameters());
}

void FilterDialog::Undo()
{
    if (const ParameterMap* step = undo.Undo())
        LoadUndoStep(*step);
    else
        QApplication::beep();
}

void FilterDialog::Redo()
{
    if (const ParameterMap* step = undo.Redo())
        LoadUndoStep(*step);
    else
        QApplication::beep();
}

void FilterDialog::LoadUndoStep(const ParameterMap& stepToLoad)
{
    const ParameterMap step = stepToLoad;
    undoRedoInProgress = true;
    const bool modified = ModifiedFlag(step);
    // Loading marks the setting unmodified; the step keeps the flag it was recorded with.
    CurrentGeneralFilter->LoadSetting(step);
    CurrentParameters().insert(ParameterCodes::SettingModified, modified);
    UpdateWindowTitle();
    ShowCurrentSettingInTrees(modified);
    undoRedoInProgress = false;
}

void FilterDialog::ShowCurrentSettingInTrees(bool modified)
{
    const ParameterMap& parameters = CurrentParameters();
    SettingsTreeWidget* tree =
        parameters.value(ParameterCodes::IsUserSetting).toBool() ? userSettingsTree : factorySettingsTree;
    if (tree)
        tree->ScheduleSelectSetting(parameters.value(ParameterCodes::SettingCategory).toString(),
                                    parameters.value(ParameterCodes::SettingName).toString(), !modified, modified);
}

void FilterDialog::LoadLastSettings()
{
    LoadLastSettings(FilterClassName());
}

void FilterDialog::LoadLastSettings(QString className)
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    settings.beginGroup(className);
    const QString lastUsed = settings.value(QStringLiteral("last used")).toString();
    if (lastUsed.isEmpty()) {
        LoadNeutralSettings();
    } else {
        // Codes the stored setting lacks take their defaults, not their current values.
        ParameterMap snapshot;
        CurrentGeneralFilter->filter->GetDefaultParameters(snapshot);
        SettingXml::ReadString(lastUsed, snapshot);
        const bool modified = ModifiedFlag(snapshot);
        CurrentGeneralFilter->LoadSetting(snapshot);
        CurrentParameters().insert(ParameterCodes::SettingModified, modified);
        ShowCurrentSettingInTrees(modified);
        // An unmodified setting gets its first step once its tree has loaded it again.
        if (modified)
            AddStepToUndoStack();
    }
    UpdateWindowTitle();
}

void FilterDialog::LoadNeutralSettings()
{
    const QString category = BaseGraphicsApplication::NeutralSettingCategory();
    const QString name = BaseGraphicsApplication::NeutralSettingName();
    if (factorySettingsTree && factorySettingsTree->ContainsSetting(category, name)) {
        // Only a change of selection loads: the neutral setting may be selected still while
        // the parameters moved on without touching the tree (the product window's random key).
        factorySettingsTree->setCurrentItem(nullptr);
        factorySettingsTree->ScheduleSelectSetting(category, name, true, false);
    }
    else {
        CopyCurrentParametersToControls();
    }
}

// ---- Tools and keys ----

void FilterDialog::SelectTool(ToolMode tool)
{
    // The buttons are no exclusive group: each is set, so the chosen one stays checked
    // even when it is clicked again.
    if (handButton)
        handButton->setChecked(tool == HandTool);
    if (zoomButton)
        zoomButton->setChecked(tool == ZoomTool);
    if (inPreviewButton)
        inPreviewButton->setChecked(tool == InPreviewTool);
    toolMode = tool;
    ManageinPreviewControlVisibility();
    if (previewArea)
        previewArea->UseTool(tool);
}

void FilterDialog::setHandDrag()
{
    SelectTool(HandTool);
}

void FilterDialog::setZoomTool()
{
    SelectTool(ZoomTool);
}

void FilterDialog::setInPreviewTool()
{
    SelectTool(InPreviewTool);
}

void FilterDialog::ManageinPreviewControlVisibility()
{
    if (previewArea)
        previewArea->SetInPreviewControlsVisible(toolMode == InPreviewTool);
}

void FilterDialog::HandleSplitModeChange()
{
    const int index = splitModeCombo ? splitModeCombo->currentIndex() : 0;
    if (previewArea) {
        previewArea->SetSplitMode(index >= 0 && index <= 4 ? index : 0);
        previewArea->Repaint();
    }
    RestartAfterParameterChange();
}

void FilterDialog::SetSpaceKeyDown(bool down)
{
    if (auto* application = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance()))
        application->spaceKeyDown = down;
}

// Enter in a field (a number, a name, a check box) only takes what was typed there. A
// dialog would press its default button with it: a value typed and entered would end the
// window and render every photo. OK, or Enter while a button has the focus (the button
// takes that key itself), ends it.
void FilterDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    RunnableFilterDialog::keyPressEvent(event);
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    KeyStroke stroke;
    stroke.press = event->type() == QEvent::KeyPress;
    stroke.key = key->key();
    stroke.modifiers = key->modifiers();
    stroke.autoRepeat = key->isAutoRepeat();
    stroke.receiver = ClassifyKeyReceiver(watched, previewArea ? previewArea->View() : nullptr, this);
    const PreviewKeyCommand command = PreviewKeyCommandFor(stroke);
    RunKeyCommand(command, key);
    return ConsumesKey(command);
}

void FilterDialog::StepThroughSettings(bool forward)
{
    if (!factorySettingsTree)
        return;
    if (forward)
        factorySettingsTree->movetoNextSetting();
    else
        factorySettingsTree->movetoPreviousSetting();
}

void FilterDialog::RunKeyCommand(PreviewKeyCommand command, QKeyEvent* event)
{
    switch (command) {
    case PreviewKeyCommand::Pass:
    case PreviewKeyCommand::Swallow:
        break;
    case PreviewKeyCommand::ShowOriginal:
        if (previewArea)
            previewArea->SetShowOriginal(true);
        SetSpaceKeyDown(true);
        if (previewArea)
            previewArea->SpacePressed();
        break;
    case PreviewKeyCommand::HideOriginal:
        SetSpaceKeyDown(false);
        if (previewArea) {
            previewArea->SetShowOriginal(false);
            previewArea->SpaceReleased();
        }
        break;
    case PreviewKeyCommand::SelectHandTool:
        setHandDrag();
        break;
    case PreviewKeyCommand::SelectZoomTool:
        setZoomTool();
        break;
    case PreviewKeyCommand::SelectInPreviewTool:
        setInPreviewTool();
        break;
    case PreviewKeyCommand::AlsoSendToView:
        if (QWidget* view = previewArea ? previewArea->View() : nullptr) {
            // A copy sent by the program, not by the user: the view's tools see the
            // modifier wherever the focus is.
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                           event->count());
            QCoreApplication::sendEvent(view, &copy);
        }
        break;
    case PreviewKeyCommand::NextSetting:
        StepThroughSettings(true);
        break;
    case PreviewKeyCommand::PreviousSetting:
        StepThroughSettings(false);
        break;
    case PreviewKeyCommand::SelectAllPhotos:
        if (thumbnailStrip)
            thumbnailStrip->SetAllSelected(true);
        break;
    case PreviewKeyCommand::SelectCurrentPhotoOnly:
        if (thumbnailStrip)
            thumbnailStrip->SelectCurrentOnly();
        break;
    }
}
