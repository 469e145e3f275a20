// The filter dialog's actions, shortcuts and tool bar.

#include <QAction>
#include <QComboBox>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include "bridge/GeneralFilter.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/toolbar/CustomButton.h"
#include "dialog/toolbar/ToolIcon.h"
#include "dialog/toolbar/ZoomLineEdit.h"

namespace {

constexpr int ToolIconSize = 24;
// The zoom box's list, in per cent of the photo's pixels; a typed level may lie between.
const char* const ZoomLevels[] = {"12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%", "1600%", "3200%"};
// The longest levels in the list, such as "12.5%" and "3200%", have five characters; seven leave
// room for a typed one like "1234.5%".
constexpr int ZoomBoxCharacters = 7;
// The split box's pictures, by split mode.
const char* const SplitModeIcons[] = {"split_none", "split_horizontal_AB", "split_vertical_BA", "split_horizontal_BA",
                                      "split_vertical_AB"};

} // namespace

// Creates the actions shown on the tool bar or in menus, and the shortcuts that work by key alone.
// It runs before the tool bar and the preview are built. The four zoom actions are not connected
// here, because the view they act on does not exist until CreatePreview, which connects them.
void FilterDialog::CreateActions()
{
    // The dialog is the parent of each action, so the action lives as long as the window,
    // whichever menus or bars show it.
    const auto action = [this](const QString& text, const QKeySequence& keys, const QString& toolTip) {
        auto* created = new QAction(text, this);
        created->setShortcut(keys);
        created->setToolTip(toolTip);
        return created;
    };
    oneToOneAction = action(tr("1:1"), QKeySequence(tr("CTRL+ALT+0")), tr("Zoom to the actual pixels."));
    fitAction = action(tr("Fit"), QKeySequence(tr("CTRL+0")), tr("Shrink the image to fit in the preview window."));
    // Zooming in and out gets no keys here: CreatePreview sets up separate shortcuts, as zooming
    // in answers to more than one key combination.
    zoomInAction = action(tr("Zoom In"), QKeySequence(), tr("Zoom into the image by one zoom step."));
    zoomInAction->setIcon(ToolIcon(QStringLiteral("magnifying_glass_zoom_in")));
    zoomOutAction = action(tr("Zoom Out"), QKeySequence(), tr("Zoom out by one zoom step."));
    zoomOutAction->setIcon(ToolIcon(QStringLiteral("magnifying_glass_zoom_out")));
    filterHelpAction = action(tr("Filter Help..."), QKeySequence::HelpContents, QString());
    connect(filterHelpAction, &QAction::triggered, this, &FilterDialog::Help);
    preferencesAction = action(tr("Preferences..."), QKeySequence(tr("Ctrl+K")), QString());
    connect(preferencesAction, &QAction::triggered, this, &FilterDialog::ShowPreferences);

    // The second text tells translators what the keys are for, so that a language can choose
    // different keys for each purpose. The slot is passed as a pointer to a dialog method without
    // arguments.
    const auto shortcut = [this](const char* keys, const char* disambiguation, Qt::ShortcutContext context,
                                 void (FilterDialog::*slot)()) {
        auto* created = new QShortcut(QKeySequence(tr(keys, disambiguation)), this);
        created->setContext(context);
        connect(created, &QShortcut::activated, this, slot);
        return created;
    };
    // Undo and redo work wherever the focus is in the window, a parameter field included,
    // but never in another window: Ctrl+Z in a dialog over it is that dialog's.
    undoShortcut = shortcut("Ctrl+Z", "Undo", Qt::WindowShortcut, &FilterDialog::Undo);
    redoShortcut = shortcut("Ctrl+Y", "Redo", Qt::WindowShortcut, &FilterDialog::Redo);
    neutralShortcut = shortcut("F5", "Load Neutral Settings", Qt::WindowShortcut, &FilterDialog::LoadNeutralSettings);
    // LoadLastSettings is overloaded, and RestoreDialogState calls the form that takes the last
    // mode. The cast picks the one without arguments, since the helper's parameter type alone
    // should not have to be relied on when this line is read.
    lastSettingsShortcut = shortcut("Ctrl+L", "Load Last Settings", Qt::WindowShortcut,
                                    static_cast<void (FilterDialog::*)()>(&FilterDialog::LoadLastSettings));
    saveShortcut = shortcut("Ctrl+S", "Save Current Setting", Qt::WindowShortcut, &FilterDialog::Save);
}

// Builds the bar from left to right and stores the widgets that other methods need, among them
// zoomButton, zoomEdit and splitModeCombo. CreateActions must have run. The bar is returned
// without a parent; it gets one when the caller's layout is installed in a window.
QToolBar* FilterDialog::CreateToolBar()
{
    auto* toolBar = new QToolBar(tr("ToolBar"));
    toolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The tools are no exclusive group: the tool slots check and uncheck each button.
    const auto toolButton = [toolBar](const char* icon, const QString& toolTip, bool checked) {
        auto* button = new CustomButton;
        button->setIcon(ToolIcon(QString::fromLatin1(icon)));
        button->setCheckable(true);
        button->setChecked(checked);
        button->setToolTip(toolTip);
        // A click on a tool leaves the keyboard focus where it was, for example in a parameter
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        toolBar->addWidget(button);
        return button;
    };
    // The hand starts out checked, but this is only the button's look; CreateLayout chooses the
    // actual tool at its end.
    handButton =
        toolButton("hand", tr("Switches to the Move tool; moves the image within the preview window."), true);
    connect(handButton, &CustomButton::clicked, this, &FilterDialog::setHandDrag);
    zoomButton = toolButton("magnifying_glass",
                            tr("Switches to the Zoom tool; zooms in or out of the preview window."), false);
    connect(zoomButton, &CustomButton::clicked, this, &FilterDialog::setZoomTool);
    // Only filters that start with the in-preview tool get this button. For the others
    // inPreviewButton is not set here, so code that uses it has to allow for that.
    if (CurrentGeneralFilter->filter->StartsWithInPreviewTool()) {
        inPreviewButton = toolButton("inpreview",
                                     tr("Switches to the Adjustment Tool; used to adjust the controls in the preview "
                                        "that are specific to this filter"),
                                     false);
        connect(inPreviewButton, &CustomButton::clicked, this, &FilterDialog::setInPreviewTool);
    }

    toolBar->addSeparator();
    toolBar->addAction(oneToOneAction);
    toolBar->addAction(fitAction);

    zoomCombo = new QComboBox;
    zoomEdit = new ZoomLineEdit;
    zoomEdit->setAlignment(Qt::AlignRight);
    // Setting a line edit makes the box editable and hands the edit over to it. The later
    // setEditable(true) then finds nothing to change and keeps this ZoomLineEdit instead of a
    // standard one.
    zoomCombo->setLineEdit(zoomEdit);
    // The activated signal comes only from a choice made by the user. A zoom level set by the
    // program does not raise it, so the preview's own reports are not sent back as new requests.
    connect(zoomCombo, QOverload<int>::of(&QComboBox::activated), zoomEdit, &ZoomLineEdit::textModified);
    zoomCombo->setMinimumContentsLength(ZoomBoxCharacters);
    zoomCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char* level : ZoomLevels)
        zoomCombo->addItem(QString::fromLatin1(level));
    zoomCombo->setEditable(true);
    // Without this, each level typed and confirmed with Enter would be added to the list as a new
    // entry.
    zoomCombo->setInsertPolicy(QComboBox::NoInsert);
    zoomCombo->setToolTip(tr("Type to set a new zoom level or choose one from the menu."));
    toolBar->addWidget(zoomCombo);

    toolBar->addSeparator();
    splitModeCombo = new QComboBox;
    // An entry's position is the split mode, and SaveDialogState stores that index. Reordering the
    // pictures would therefore change the meaning of saved values. The first entry loads
    // ":/icons/split_none_24_normal.png".
    for (const char* icon : SplitModeIcons)
        splitModeCombo->addItem(QIcon(QStringLiteral(":/icons/%1_24_normal.png").arg(QLatin1String(icon))), QString());
    // Connected after the entries are added: the first entry moves the index from -1 to 0, which
    // would call the slot before the preview exists.
    connect(splitModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterDialog::HandleSplitModeChange);
    splitModeCombo->setFocusPolicy(Qt::NoFocus);
    splitModeCombo->setToolTip(tr("Selects split mode for the preview"));
    toolBar->addWidget(splitModeCombo);

    auto* originalButton = new QToolButton(this);
    originalButton->setText(tr("Original"));
    originalButton->setToolTip(tr("Press to show original image"));
    // Two signals in place of a click make the button work while it is held: pressing shows the
    // original and letting go ends it.
    connect(originalButton, &QToolButton::pressed, this, &FilterDialog::originalPressed);
    connect(originalButton, &QToolButton::released, this, &FilterDialog::originalReleased);
    toolBar->addWidget(originalButton);

    toolBar->addSeparator();
    toolBar->addWidget(CreateHelpButton());
    toolBar->setIconSize(QSize(ToolIconSize, ToolIconSize));
    return toolBar;
}

void FilterDialog::originalPressed()
{
    // Without a preview area the press has no effect. The same check in originalReleased means the
    // two can be called in either state.
    if (previewArea)
        previewArea->SetShowOriginal(true);
}

void FilterDialog::originalReleased()
{
    if (previewArea)
        previewArea->SetShowOriginal(false);
}
