#pragma once

#include <functional>

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "bridge/RunnableFilterDialog.h"
#include "dialog/preview/RedrawReason.h"
#include "dialog/core/ParameterUndoStack.h"
#include "dialog/core/PreviewArea.h"
#include "dialog/core/RedrawSchedule.h"
#include "dialog/core/ToolMode.h"

class BatchThumbnailRenderer;
class CheckboxControl;
class CustomButton;
class Filter;
class IHostAdapter;
class MultipleThumbnailsWidget;
class ParameterControl;
class ParameterMap;
struct DependentRule;
struct PanelPage;
class Preview;
class PreviewView;
class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QShortcut;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class SettingsTreeWidget;
class TabWidget;
class ThumbnailWidget;
class TidewellWidget;
class ZoomLineEdit;
enum class PreviewKeyCommand;

// The modal window in which the user edits a filter's parameters and watches the preview.
//
// The parameters themselves live in the filter bridge's current map (CurrentGeneralFilter);
// the dialog keeps no copy. Controls report edits into it (OnUIParameterChanged); the map
// goes out to the controls only after a setting load, an undo or redo and a photo switch
// (CopyCurrentParametersToControls). Its "Setting has been modified" entry is the modified
// flag of the current setting, shown in the title. The dialog keeps an undo stack of whole
// maps, tells its preview when to compute (the redraw schedule) and remembers its window
// and last setting between runs.
//
// The film dialogs and the product dialog derive from it: they build their windows with
// the building blocks here and replace the virtual operations they need. Everything runs
// on the GUI thread.
class FilterDialog : public RunnableFilterDialog
{
    Q_OBJECT

public:
    // Builds no widgets yet (InitializeDialog does); needs a live filter bridge.
    explicit FilterDialog(QWidget* parent);
    ~FilterDialog() override;

    // Builds the window (CreateLayout), restores the saved state and the starting
    // parameters ("Last Mode", RestoreDialogState) and sets the title.
    void InitializeDialog() override;

    // Wires a parameter control to the dialog and files it under each of its codes; a
    // later control for the same code replaces the earlier one in the file, while both
    // keep hearing every value pushed out.
    void RegisterControl(ParameterControl* control);

    // Copies the whole current map into the record of every photo selected in the strip
    // and queues their thumbnails: a change reaches exactly the photos selected while it
    // is made.
    void MarkSelectedImagesChanged();

    // Building blocks of the windows. Each makes one area and wires it to the dialog,
    // without placing it: the film windows place them all (CreateLayout), the product
    // window only some. Each runs once, CreateActions before CreateToolBar and CreatePreview.

    // The zoom, help and preferences actions and the shortcuts of undo, redo, the neutral
    // and the last setting and saving; the shortcuts work in every window that calls
    // this, whether or not it shows a tool bar.
    void CreateActions();
    // The tool bar: the three tools, 1:1 and Fit, the zoom box, the split box, "Original"
    // and the help button. Returned without a parent.
    QToolBar* CreateToolBar();
    // The help button with its menu; returned without a parent.
    QToolButton* CreateHelpButton();
    // The preview scene and the view that shows it (made without a parent), the zoom
    // shortcuts and the view's context menu.
    void CreatePreview();
    // The left column: a "Settings" page with the two settings trees, then the filter's
    // parameter pages. Made without a parent; the window that places it adopts it.
    QTabWidget* CreateSettingsTabs();
    void CreateSettingsTrees();
    // Hands the dialog the preview part of its window (scene, view, navigator).
    void SetPreviewArea(std::unique_ptr<PreviewArea> area);
    // The strip of the host's photos (thumbnailStrip) and the filter that renders their
    // thumbnails; the window that shows the strip places it.
    void CreateThumbnailsWidget();

    // Building blocks of the parameter pages, for CreateParameterControls: one column of
    // controls per page, grouped in boxes, the page scrolling vertically in its tab.
    // A new page, appended as a tab of the settings column.
    TabWidget* AddParameterPage(const QString& title);
    // A titled box at the end of the page's column.
    QGroupBox* AddGroupBox(const QString& title, TabWidget* page);
    // Register the control and append it to the page's column or to the group box.
    ParameterControl* AddControlToPage(ParameterControl* control, TabWidget* page);
    ParameterControl* AddControlToGroup(ParameterControl* control, QWidget* group);
    // What every film panel shows first: "Output On New Layer" and, when the filter has
    // it, "Overall Intensity".
    void AddCommonControls(TabWidget* page);
    // Appends the pages of a panel table, its texts translated in context.
    void BuildParameterPanel(const std::vector<PanelPage>& pages, const char* context);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The window of the film dialogs; the product dialog replaces it.
    virtual void CreateLayout();
    // The filter's parameter pages; none here.
    virtual void CreateParameterControls() {}
    // Stores the window and splitter layout, the tab and split mode; when accepted also
    // the filter that ran and its parameters.
    virtual void SaveDialogState(bool accepted);
    // Restores what SaveDialogState stored and decides the starting parameters: the
    // host's own when it supplies them, else the last setting used in lastMode.
    virtual void RestoreDialogState(QString lastMode);
    // Keeps controls that depend on a code in step with it; nothing here.
    virtual void UpdateDependentControls(int code, QVariant value);
    // Publisher, product and filter, then the setting's category and name, and whether
    // it was modified.
    virtual void UpdateWindowTitle();
    virtual int GetControlPanelWidth() { return 300; }
    virtual int GetControlWidth() { return GetControlPanelWidth() * 8 / 10; }
    // Renders at most one pending thumbnail; the redraw schedule calls it on every tick
    // once the preview is complete.
    virtual void RenderNextThumbnail();
    // The parameters a photo added without any starts with: a copy of the current ones.
    virtual void GetThumbnailParameters(QMap<int, QVariant>& parameters);
    // The current values were changed: a setting, an undo step or the last setting was
    // loaded, or a control was edited. Not when a photo is shown with its own values, nor
    // for the echoes of values pushed out to the controls.
    virtual void CurrentValuesChanged() {}
    // Period and comma: the next or previous built-in setting after the one selected.
    virtual void StepThroughSettings(bool forward);

    void SaveWindowGeometry();
    // Whether area is placed in this window; only such areas save and restore their layout.
    bool PartOfWindow(const QWidget* area) const;
    // 800 x 600 at (100, 100), or where the window was when its screens are all still there.
    void RestoreWindowGeometry();
    // The group below "FilterDialog" that keeps this window's place and size: the film
    // windows keep theirs per filter, so that a film window, wide for its panels, never
    // hands its shape to the camera, nor one film window to the other.
    virtual QString WindowGeometryGroup() const;

    // Set until the first heartbeat of any filter dialog of the process, which makes the
    // host's current photo the dialog's.
    static bool firstTimerTick;
    // Whether a photo is being read to be shown.
    bool IsLoadingImage() const { return loadingImage >= 0; }
    // Whether the window shows its final picture of the current photo: the photo is read
    // and current, no redraw step is due, and the preview shows its finished picture.
    bool PreviewSettled() const;

signals:
    void CurrentParametersChanged(int code, QVariant value);
    void SaveCurrentSettings();
    // Compute the fast preview now; finish it; what is being computed is out of date.
    void FilterStep1();
    void FilterStep2();
    void rerunFilterComingSoon();

public slots:
    // Escape, closing the window and Cancel: keeps the layout, not the parameters.
    void reject() override;
    // However the window closes, a photo still being read is not needed any more.
    void done(int result) override;
    virtual void ManageinPreviewControlVisibility();
    // Another settings tab: the in-preview controls may have to show or hide.
    virtual void currentTabChanged();
    virtual void CopyCurrentParametersToControls();
    // Makes newImage the photo edited, with its own stored parameters, once the host has
    // read it in the background; meanwhile the photo shown before stays, and a photo chosen
    // meanwhile replaces this one. When it cannot be loaded, previousImage stays.
    virtual void UpdateForNewImage(int previousImage, int newImage);

    // The host added these photos: each gets a strip item (and, when it has none, the
    // current parameters), and the first one is shown.
    void filesAdded(QList<int> ids);
    // The host was given photos it lists already, and no new one: the first is shown and
    // selected alone, as a photo just added would be.
    void filesListedAlready(QList<int> ids);

    void OnOk();
    void OnCancel();
    void OnNewSettingLoaded();
    void onSaveCurrentSettings();
    // The user settings tree wrote the current parameters to a file.
    void OnSettingSaved();
    void UpdatePreview();
    void OnUIParameterChanged(int code, QVariant value);
    void MaximumItemSizeChanged(int size);
    void ReloadSettingTrees();

    void TriggerRedraw(RedrawReason reason);
    void UpdateView();
    void PreviewProcessingDone();
    void ForceReloadOfImages();
    void RedrawTimerTimeout();

    void AddStepToUndoStack();
    void Undo();
    void Redo();
    void LoadLastSettings(QString className);
    void LoadLastSettings();
    void LoadNeutralSettings();

    void setHandDrag();
    void setZoomTool();
    void setInPreviewTool();
    void HandleSplitModeChange();
    // The "Original" button held down: the unfiltered photo shows.
    void originalPressed();
    void originalReleased();

    // The help menu and its relatives.
    void OnHelpMenuBrevaneHomePage();
    void OnHelpMenuVideoTutorials();
    void OnHelpMenuProductHomePage();
    void OnHelpMenuOnlineForum();
    void OnHelpMenuSupportWebPage();
    void OnHelpMenuOpenTidewellMessages();
    void OnHelpMenuAbout();
    // Opens the product manual in the user's PDF viewer.
    void Help();
    // The preferences dialog; the preview and the redraw take up what it changed.
    void ShowPreferences();
    // Brings in the user settings of an earlier version, once per filter.
    void runUserSettingsImport();
    // Saves the current parameters as a user setting (Ctrl+S).
    void Save();

protected:
    static ParameterMap& CurrentParameters();
    static IHostAdapter* Host();
    static QString FilterClassName();

    // Makes newImage current now that the host has read it (or failed to) and shows it
    // with its parameters.
    virtual void ShowNewImage(int newImage);
    // Shows the first of ids that loads, stopping at a photo chosen before that stays.
    void ShowFirstLoadable(QList<int> ids);

    // The two restarts of the redraw schedule: after new parameters (the timer is started
    // should it have stopped), and after a change of view or photo (cancelling what the
    // preview computes unless the last change was very recent).
    void RestartAfterParameterChange();
    void RestartAfterViewChange();

    // Renders the strip's next pending thumbnail with the photo's own parameters (the
    // stand-alone host only).
    void RenderThumbnail();

    void SelectTool(ToolMode tool);
    // Makes newImage's undo history the one in use, keeping previousImage's, and records
    // where newImage stands as its newest step.
    void TakeUpUndoHistoryOf(int previousImage, int newImage);
    // Loads an undo step and restores the modified flag it was recorded with.
    void LoadUndoStep(const ParameterMap& step);
    // Points the settings tree of the current setting at it, 100 ms from now: an unmodified
    // setting is selected and loaded again, a modified one only scrolled to.
    void ShowCurrentSettingInTrees(bool modified);
    void RunKeyCommand(PreviewKeyCommand command, QKeyEvent* event);
    void SetSpaceKeyDown(bool down);

    // Enables and disables the controls that depend on code as the rules say, then makes
    // sure some widget has the keyboard focus, so that the window's shortcuts keep working.
    void UpdateDependentControlsFrom(const std::vector<DependentRule>& rules, int code, const QVariant& value);
    // Opens a web page of the help menu; where no browser shows it, offers its address.
    void OpenHelpPage(const QString& address);
    // "Unable to open '<address>'.": for the manual where it was not installed.
    void WarnUnableToOpen(const QString& address);

    // The window; every member stays null until the building block that makes it ran.
    // The settings column belongs to no widget until a layout takes it, which the product
    // window never does: the destructor deletes it.
    QTabWidget* settingsTabs = nullptr;
    Preview* preview = nullptr;
    QSplitter* mainSplitter = nullptr;
    PreviewView* previewView = nullptr;
    TidewellWidget* tidewellWidget = nullptr;
    SettingsTreeWidget* factorySettingsTree = nullptr;
    SettingsTreeWidget* userSettingsTree = nullptr;
    QSplitter* settingsSplitter = nullptr;
    ThumbnailWidget* navigator = nullptr;
    // The view's context menu; belongs to no widget.
    std::unique_ptr<QMenu> previewMenu;
    QPushButton* okButton = nullptr;
    std::unique_ptr<PreviewArea> previewArea;
    // Set once the panel's first page has it.
    CheckboxControl* newLayerCheckbox = nullptr;

    // The tool bar, its actions and the dialog's shortcuts.
    QAction* filterHelpAction = nullptr;
    QAction* preferencesAction = nullptr;
    CustomButton* handButton = nullptr;
    CustomButton* zoomButton = nullptr;
    CustomButton* inPreviewButton = nullptr;
    QAction* oneToOneAction = nullptr;
    QAction* fitAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QShortcut* undoShortcut = nullptr;
    QShortcut* redoShortcut = nullptr;
    QShortcut* neutralShortcut = nullptr;
    QShortcut* lastSettingsShortcut = nullptr;
    QShortcut* saveShortcut = nullptr;
    ZoomLineEdit* zoomEdit = nullptr;
    // The photo the host is reading to be shown next; -1 while none is.
    int loadingImage = -1;
    // Runs once the next UpdateForNewImage has shown its photo or failed.
    std::function<void()> afterNextImageChange;
    QComboBox* splitModeCombo = nullptr;
    QComboBox* zoomCombo = nullptr;
    ToolMode toolMode = HandTool;

    MultipleThumbnailsWidget* thumbnailStrip = nullptr;
    // Renders only thumbnails, so that they never touch the preview's filter.
    boost::shared_ptr<Filter> thumbnailFilter;
    std::unique_ptr<BatchThumbnailRenderer> batchThumbnails;
    // What new strip items show until their thumbnail is drawn.
    boost::shared_ptr<QImage> placeholderImage;
    QMap<int, ParameterControl*> registeredControls;
    QTimer redrawTimer;
    RedrawSchedule redraw;
    bool copyingToControls = false;
    // The history of the photo shown; the other photos' histories by photo id.
    ParameterUndoStack undo;
    QMap<int, ParameterUndoStack> undoOfOtherPhotos;
    bool undoRedoInProgress = false;
};
