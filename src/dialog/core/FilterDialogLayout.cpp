// The filter dialog's window: the building blocks each window calls, and the whole window
// of the film dialogs.

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "bridge/GeneralFilter.h"
#include "dialog/core/CompactTabBarStyle.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/core/ScenePreviewArea.h"
#include "dialog/navigator/ThumbnailWidget.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/toolbar/CustomButton.h"
#include "dialog/toolbar/ZoomLineEdit.h"
#include "output/host/IHostAdapter.h"
#include "parameters/PreferenceKeys.h"
#include "settings/messages/TidewellWidget.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

// Room around the settings column and the filter area.
constexpr int WindowMargin = 5;
// The settings column is this much wider than the controls' panel: the tab frame and the
// page's vertical scroll bar.
constexpr int SettingsColumnExtraWidth = 30;
// Between the widgets of the "Settings" page and of every parameter page.
constexpr int SettingsColumnSpacing = 4;
constexpr int SettingsPageMargin = 8;
// The import of the user settings waits until the window has been shown.
constexpr int UserSettingsImportDelay = 200;

} // namespace

// The order of the steps matters, because later ones use what earlier ones store in members.
// CreateActions and CreateToolBar come first, as CreatePreview connects the zoom actions and the
// connections below need zoomEdit and zoomButton. The navigator must exist before CreatePreview,
// which hands it to the preview area. The starting tool is chosen last, once the tool buttons and
// the preview are in place.
void FilterDialog::CreateLayout()
{
    okButton = new QPushButton(tr("OK"));
    okButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(okButton, &QPushButton::clicked, this, &FilterDialog::OnOk);
    auto* cancelButton = new QPushButton(tr("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &FilterDialog::OnCancel);
    if (Host()->HasMultipleImages()) {
        okButton->setText(tr("Apply All"));
        okButton->setToolTip(tr("Applies the filter to all images with settings you have chosen."));
        cancelButton->setToolTip(tr("Cancels the filter and closes the preview window.  All previous work will be lost."));
        // As wide as the wider OK button.
        cancelButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        okButton->setToolTip(tr("Applies the filter with the current settings."));
        cancelButton->setToolTip(tr("Cancels the filter and closes the preview window."));
        cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    okButton->setDefault(true);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(okButton);
    buttonColumn->addWidget(cancelButton);

    // The tool bar puts oneToOneAction and fitAction on itself, so the actions have to be created
    // before it.
    CreateActions();
    QToolBar* toolBar = CreateToolBar();
    // Their keys work in the whole window, also while the tool bar or the help menu that
    // shows them is out of sight.
    addActions({oneToOneAction, fitAction, filterHelpAction, preferencesAction});

    // The tool bar sits at the bottom of its column, level with the navigator's foot.
    tidewellWidget = new TidewellWidget;
    auto* toolColumn = new QVBoxLayout;
    toolColumn->addWidget(tidewellWidget);
    toolColumn->addStretch();
    toolColumn->addWidget(toolBar);

    navigator = new ThumbnailWidget(Host());
    navigator->setToolTip(tr("Movable red box shows how much of your image is visible in the preview window."));

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(navigator);
    topRow->addLayout(toolColumn);
    // The stretch takes up the spare width, which keeps the navigator and the tools at the left
    // and pushes the buttons to the right edge.
    topRow->addStretch();
    topRow->addLayout(buttonColumn);
    topRow->setAlignment(buttonColumn, Qt::AlignHCenter | Qt::AlignTop);

    auto* filterArea = new QVBoxLayout;
    filterArea->addLayout(topRow);
    CreatePreview();
    // With stretch factor 1 against the top row's 0, the preview gets the extra height when the
    // window grows.
    filterArea->addWidget(previewView, 1);

    // The first two connections carry the preview's state outwards, to the navigator's frame and
    // the zoom box. The other three carry the user's wishes back to the view: a move in the
    // navigator, a double click on the zoom button and a level entered in the zoom box.
    connect(preview, &Preview::CurrentRectangleChanged, navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(preview, &Preview::CurrentZoomChanged, zoomEdit, &ZoomLineEdit::newZoomValue);
    connect(navigator, &ThumbnailWidget::viewRecentered, previewView, &PreviewView::recenterView);
    connect(zoomButton, &CustomButton::doubleClicked, previewView, &PreviewView::ZoomOneToOne);
    connect(zoomEdit, &ZoomLineEdit::NewZoomLevel, previewView, &PreviewView::setZoomLevel);

    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(WindowMargin, WindowMargin, WindowMargin, WindowMargin);
    mainRow->addWidget(CreateSettingsTabs());
    mainRow->addLayout(filterArea);

    CreateThumbnailsWidget();
    if (thumbnailStrip) {
        // A splitter holds widgets and not layouts, so the row with the settings and the filter
        // area is wrapped in a plain widget first. SaveDialogState stores the position of this
        // splitter's handle.
        mainSplitter = new QSplitter(Qt::Vertical, this);
        mainSplitter->setChildrenCollapsible(false);
        auto* filterPart = new QWidget(mainSplitter);
        filterPart->setLayout(mainRow);
        mainSplitter->addWidget(filterPart);
        mainSplitter->addWidget(thumbnailStrip);
        auto* windowLayout = new QVBoxLayout(this);
        // The row inside the splitter brings WindowMargin with it; a margin here as well would
        // indent it twice and would also set the photo strip off from the window's edge.
        windowLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->addWidget(mainSplitter);
        // Only the stand-alone program works on a batch of photos.
        thumbnailStrip->setVisible(Host()->IsStandalone());
    } else {
        // Without a photo strip the row is the window's own layout, and no mainSplitter is created
        // in this branch.
        setLayout(mainRow);
    }

    // The search goes through all levels below the tab widget, so layouts nested inside a page get
    // the same spacing. It has to follow CreateSettingsTabs, since a layout added afterwards would
    // keep its own spacing.
    for (QLayout* pageLayout : settingsTabs->findChildren<QLayout*>())
        pageLayout->setSpacing(SettingsColumnSpacing);

    tidewellWidget->CheckForMessages();

    // CreateToolBar makes the in-preview button under this same condition, so the tool selected
    // here has a button on the bar. Change the two places together.
    if (CurrentGeneralFilter->filter->StartsWithInPreviewTool())
        setInPreviewTool();
    else
        setHandDrag();
}

// Builds the preview and its view and connects them to the dialog. The zoom actions and the
// navigator must exist by now, as they are used here without a check.
void FilterDialog::CreatePreview()
{
    preview = new Preview(this, Host());
    // The dialog drives the filter run through signals: the two steps start work in the preview,
    // and rerunFilterComingSoon calls for the current rendering to be abandoned. In the other
    // direction the preview asks for a new run through UpdateView and reports when it has
    // finished.
    connect(this, &FilterDialog::FilterStep1, preview, &Preview::RunFilterStep1);
    connect(this, &FilterDialog::FilterStep2, preview, &Preview::RunFilterStep2);
    connect(this, &FilterDialog::rerunFilterComingSoon, preview, &Preview::abortRendering);
    connect(preview, &Preview::forcePipelineRerun, this, &FilterDialog::UpdateView);
    connect(preview, &Preview::PreviewProcessingDone, this, &FilterDialog::PreviewProcessingDone);

    previewView = new PreviewView(Host(), preview);

    connect(zoomInAction, &QAction::triggered, previewView, &PreviewView::ZoomIn);
    // These shortcuts are separate from zoomInAction and zoomOutAction, which CreateActions leaves
    // without keys. Giving the actions the same keys would make the key press ambiguous in Qt, and
    // then neither would be triggered.
    const auto zoomShortcut = [this](const QKeySequence& keys, void (PreviewView::*zoom)()) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, previewView, zoom);
    };
    // Ctrl+= besides the platform's own zoom-in keys: "+" needs Shift on many keyboards.
    zoomShortcut(QKeySequence(tr("Ctrl+=")), &PreviewView::ZoomIn);
    zoomShortcut(QKeySequence::ZoomIn, &PreviewView::ZoomIn);
    zoomShortcut(QKeySequence::ZoomOut, &PreviewView::ZoomOut);
    connect(zoomOutAction, &QAction::triggered, previewView, &PreviewView::ZoomOut);
    connect(fitAction, &QAction::triggered, previewView, &PreviewView::ZoomFit);
    connect(oneToOneAction, &QAction::triggered, previewView, &PreviewView::ZoomOneToOne);
    // A view with a new size or position needs its picture drawn again, so the dialog is told of
    // each such change.
    connect(previewView, &PreviewView::geometryChanged, this, &FilterDialog::TriggerRedraw);

    // The menu has no parent, so the unique_ptr member owns it and the view receives a bare
    // pointer. The four actions belong to the dialog; the menu merely shows them, and they run the
    // same connections as the tool bar and the keys.
    previewMenu = std::make_unique<QMenu>();
    previewMenu->addAction(fitAction);
    previewMenu->addAction(oneToOneAction);
    previewMenu->addAction(zoomInAction);
    previewMenu->addAction(zoomOutAction);
    previewView->SetContextMenu(previewMenu.get());

    SetPreviewArea(std::make_unique<ScenePreviewArea>(preview, previewView, navigator));
}

// Creates the tab widget and fills it. The "Settings" page is added empty and first, because
// CreateSettingsTrees looks for it at index 0. The tabs are fitted after both fill steps, when
// their number and texts are known.
QTabWidget* FilterDialog::CreateSettingsTabs()
{
    settingsTabs = new QTabWidget;
    // Equal lower and upper limits fix the width of the column. A control panel of 300, for
    // example, gives a column of 330 that stays so while the window is resized.
    settingsTabs->setMinimumWidth(GetControlPanelWidth() + SettingsColumnExtraWidth);
    settingsTabs->setMaximumWidth(GetControlPanelWidth() + SettingsColumnExtraWidth);
    settingsTabs->setUsesScrollButtons(false);
    settingsTabs->addTab(new QWidget, tr("Settings"));
    CreateSettingsTrees();
    CreateParameterControls();
    // Every tab in view at once.
    CompactTabBarStyle::FitTabs(settingsTabs);
    settingsTabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Connected after the pages are in: the first page added to an empty tab widget already
    // changes the current index, and the slot would then run on a half-built dialog.
    connect(settingsTabs, &QTabWidget::currentChanged, this, &FilterDialog::currentTabChanged);
    return settingsTabs;
}

// Fills the first tab page with the two trees, one above the other, and the save button. If there
// is no tab widget or it has no page yet, nothing is created and no connection is made.
void FilterDialog::CreateSettingsTrees()
{
    QWidget* page = settingsTabs ? settingsTabs->widget(0) : nullptr;
    if (!page)
        return;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(SettingsPageMargin, SettingsPageMargin, SettingsPageMargin, SettingsPageMargin);

    factorySettingsTree = new SettingsTreeWidget(false);
    factorySettingsTree->setToolTip(tr("Built-in settings for the current filter."));
    userSettingsTree = new SettingsTreeWidget(true);
    userSettingsTree->setToolTip(tr("Custom settings you have saved."));

    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    // The second group nests in the first, so the import mark is kept for each filter class
    // separately.
    settings.beginGroup(FilterClassName());
    if (!settings.value(PreferenceKeys::UserSettingsImported, PreferenceKeys::UserSettingsImportedDefault).toBool())
        QTimer::singleShot(UserSettingsImportDelay, this, &FilterDialog::runUserSettingsImport);

    // A request to save goes to the user tree alone, and that tree answers with SettingSaved. Undo
    // steps can come from either tree, so both are connected below.
    connect(this, &FilterDialog::SaveCurrentSettings, userSettingsTree, &SettingsTreeWidget::onSaveCurrentSetting);
    connect(userSettingsTree, &SettingsTreeWidget::SettingSaved, this, &FilterDialog::OnSettingSaved);
    for (SettingsTreeWidget* tree : {factorySettingsTree, userSettingsTree})
        connect(tree, &SettingsTreeWidget::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);

    auto* saveButton = new QPushButton(tr("Save"));
    saveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    saveButton->setToolTip(tr("Save the current filter settings for later use."));
    // The button calls the dialog and not the tree, so a save from here passes through the
    // dialog's own code first.
    connect(saveButton, &QPushButton::clicked, this, &FilterDialog::onSaveCurrentSettings);

    settingsSplitter = new QSplitter(Qt::Vertical, page);
    settingsSplitter->addWidget(factorySettingsTree);
    settingsSplitter->addWidget(userSettingsTree);
    // Neither tree can be dragged down to nothing, so a saved splitter position does not hide one
    // of them.
    settingsSplitter->setChildrenCollapsible(false);
    pageLayout->addWidget(settingsSplitter);
    pageLayout->addWidget(saveButton, 0, Qt::AlignHCenter);
}

void FilterDialog::currentTabChanged()
{
    // The signal's tab index is not needed, so the slot takes no argument; the visibility is
    // worked out anew at each change of tab.
    ManageinPreviewControlVisibility();
}
