/*
 * Builds the preferences window group by group, fills its controls from the settings store and
 * writes them back when OK is pressed. The Create methods make the widgets and wire their signals;
 * LoadPreferences and SavePreferences then move values between the controls and the store, using
 * the same keys and groups. What is visible, greyed or drawn as an icon is worked out afresh in
 * UpdateUI from the controls and the current host. One number ties the transparency part together:
 * the stored style, the list index, the page of the stack and the entry in the table of icon fills
 * are all the same.
 */
#include "settings/preferences/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "controls/color/ColorControl.h"
#include "imaging/model/PixelLayout.h"
#include "output/host/IHostAdapter.h"
#include "parameters/PreferenceKeys.h"
#include "settings/preferences/MatteStyleIcon.h"

namespace {

// The keys the dialog gives its three colour controls.
constexpr int CheckerColor1Key = 1;
constexpr int CheckerColor2Key = 2;
constexpr int MatteColorKey = 3;

// Indexes of the style list; the preview reads the same numbers.
constexpr int CheckerboardStyle = 0;
// Must stay equal to both the entry's place in the style list and its page in the stack: one
// checkerboard page and three plain ones come first, so the custom matte is at 1 + 3 = 4.
constexpr int CustomMatteStyle = 4;

// The spin box clamps to these limits, so a stored size of 50 is shown as 30, and OK then stores
// 30.
constexpr int MinimumGridSize = 2;
constexpr int MaximumGridSize = 30;

// The message check's "Never", after which nothing asks before connecting.
constexpr int NeverCheckForMessages = 4;

// Three pages between the checkerboard and the custom matte show nothing: the black, grey
// and white mattes have no colour to choose.
constexpr int PlainMattePages = 3;

// The name of the earlier version whose user settings an import would bring in. This
// program has none.
const QString OldVersionName;

// The group of the preferences kept per filter, or nothing without a current filter.
QString PerFilterGroup()
{
    // Both the current filter and the object inside it can be null. The empty result tells
    // LoadPreferences to keep the defaults and SavePreferences to write nothing for the filter.
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->filter)
        return QString();
    // QSettings reads the slash as a step into a subgroup, yet the whole text counts as one
    // beginGroup and needs just one endGroup.
    return PreferenceKeys::FilterDialogGroup + QLatin1Char('/') + CurrentGeneralFilter->filter->ClassName();
}

// Whether a photo is open and has transparent areas, the only ones the preview shows the
// matte or the checkerboard through.
enum class Transparency
{
    NoPhoto,
    None,
    Some
};
// Asks the host anew on each call and keeps nothing, so the answer follows the photo that is open
// at that moment.
Transparency PhotoTransparency()
{
    IHostAdapter* host = CurrentHost();
    // The null test has to come first, as the rectangle is asked of the host itself. A host whose
    // image rectangle is empty counts as having no photo.
    if (!host || host->GetImageRect().IsEmpty())
        return Transparency::NoPhoto;
    // The layout's alpha flag decides; no pixel is looked at here.
    return host->GetPixelLayout(nullptr).hasAlpha ? Transparency::Some : Transparency::None;
}

// A colour control's inner margins, tighter than a layout's default.
void SetColorControlMargins(ColorControl* control)
{
    // The control must already have a layout, since layout() gives null for a widget without one.
    control->layout()->setContentsMargins(3, 1, 3, 1);
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // The widgets are created without a parent. The layouts hand them to the dialog or to their
    // group box once they are installed there, and that parent then deletes them.
    auto* groups = new QVBoxLayout;
    groups->addWidget(CreatePerformanceGroup());
    groups->addWidget(CreateTransparencyGroup());
    groups->addWidget(CreateTidewellGroup());
    groups->addWidget(CreateMiscellaneousGroup());

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(CreateButtons());

    // Every control receives each setBackgroundColor, and the key sent along tells which one is
    // meant. In the other direction, a changed colour leads to UpdateUI, because the icons in the
    // style list are painted with these colours.
    for (ColorControl* control : {checkerColor1, checkerColor2, matteColor}) {
        connect(this, &PreferencesDialog::setBackgroundColor, control, &ColorControl::SetValueWithKey);
        connect(control, &ColorControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }

    // Has to follow the connections above: the stored colours reach their controls only through
    // setBackgroundColor, and a signal emitted before anything is connected is lost. It also ends
    // in UpdateUI, which needs the widgets of all four groups to exist.
    LoadPreferences();
    // The window keeps to its layout's size hint, so it grows and shrinks by itself when UpdateUI
    // shows or hides a part, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(tr("Preferences"));
}

QGroupBox* PreferencesDialog::CreatePerformanceGroup()
{
    speedSlider = new QSlider(Qt::Horizontal);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    // 0 is the memory end and 100 the speed end; the ticks fall at 0, 25, 50, 75 and 100. A stored
    // value outside the range is clamped by the slider.
    speedSlider->setRange(0, 100);
    speedSlider->setTickInterval(25);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setToolTip(tr("Favor Memory or Speed"));

    progressiveCheck = new QCheckBox(tr("Use progressive preview"));
    progressiveCheck->setObjectName(QStringLiteral("progressiveCheck"));
    progressiveCheck->setToolTip(
        tr("Uncheck this box if you want to disable the progressive refinement in the preview"));

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(tr("Memory")));
    speedRow->addWidget(speedSlider);
    speedRow->addWidget(new QLabel(tr("Speed")));

    auto* group = new QGroupBox(tr("Performance"));
    auto* column = new QVBoxLayout(group);
    column->addLayout(speedRow);
    column->addWidget(progressiveCheck);
    return group;
}

QGroupBox* PreferencesDialog::CreateTransparencyGroup()
{
    const QString styleToolTip = tr("Changes the way the background is drawn on images with transparency");
    matteStyleCombo = new QComboBox;
    matteStyleCombo->setObjectName(QStringLiteral("matteStyleCombo"));
    // The order is the stored number: SavePreferences writes the bare index. Moving or inserting
    // an entry would change the meaning of stored settings and also upset the style constants, the
    // pages and the icon fills.
    matteStyleCombo->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    matteStyleCombo->setToolTip(styleToolTip);

    styleLabel = new QLabel(tr("Style: "));
    styleLabel->setToolTip(styleToolTip);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(matteStyleCombo);
    styleRow->addStretch();

    transparencyNote = new QLabel;
    transparencyNote->setObjectName(QStringLiteral("transparencyNote"));
    transparencyNote->setWordWrap(true);

    auto* group = new QGroupBox(tr("Transparency Settings"));
    auto* column = new QVBoxLayout(group);
    column->addLayout(styleRow);
    column->addWidget(transparencyNote);
    // The stack belongs to the group before it gets its pages: a stacked layout shows the
    // page it makes current, and a page without a parent would flash up as a window of
    // its own and take the activation from the window that opened the dialog.
    styleColorPages = new QStackedLayout;
    column->addLayout(styleColorPages);
    styleColorPages->addWidget(CheckerboardGroup());
    // Empty pages take up the indexes 1 to 3, so that a style's index can be used as its page
    // number without any conversion.
    for (int page = 0; page < PlainMattePages; ++page)
        styleColorPages->addWidget(new QWidget);
    styleColorPages->addWidget(MatteColorGroup());
    // Connected only now because the first entry put into an empty combo box makes index 0 current
    // and emits this signal. Had the connection been there when the list was filled, UpdateUI
    // would have run with the colour controls and the other groups' widgets still null.
    connect(matteStyleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The page is switched before UpdateUI, which then sets the visibility and greying of the
        // two colour groups to match the same index.
        styleColorPages->setCurrentIndex(index);
        UpdateUI();
    });
    return group;
}

// Creates the first page of the stack. Besides returning the group, it fills in the members
// through which LoadPreferences, SavePreferences and UpdateUI later reach the controls, so it must
// run before any of them.
QGroupBox* PreferencesDialog::CheckerboardGroup()
{
    checkerColor1 = new ColorControl(CheckerColor1Key, tr("Color 1"), tr("Color 1"), false);
    checkerColor1->setObjectName(QStringLiteral("checkerColor1"));
    checkerColor2 = new ColorControl(CheckerColor2Key, tr("Color 2"), tr("Color 2"), false);
    checkerColor2->setObjectName(QStringLiteral("checkerColor2"));
    SetColorControlMargins(checkerColor1);
    SetColorControlMargins(checkerColor2);

    const QString gridToolTip = tr("Size of squares in checkerboard pattern");
    // Has no connection to UpdateUI, since neither the icons nor the greying depend on the size;
    // the value is simply read when saving.
    gridSizeSpin = new QSpinBox;
    gridSizeSpin->setObjectName(QStringLiteral("gridSizeSpin"));
    gridSizeSpin->setRange(MinimumGridSize, MaximumGridSize);
    gridSizeSpin->setToolTip(gridToolTip);
    gridSizeSpin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* gridLabel = new QLabel(tr("Grid Size (pixels)"));
    gridLabel->setToolTip(gridToolTip);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(gridLabel);
    gridRow->addWidget(gridSizeSpin);
    gridRow->addStretch();

    auto* reset = new QPushButton(tr("Reset to Default"));
    reset->setObjectName(QStringLiteral("resetCheckerboardButton"));
    reset->setToolTip(tr("Reset the checkerboard parameters to the factory default"));
    reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(reset, &QPushButton::clicked, this, &PreferencesDialog::ResetCheckerboardToDefaults);

    checkerboardGroup = new QGroupBox(tr("Checkerboard"));
    checkerboardGroup->setObjectName(QStringLiteral("checkerboardGroup"));
    auto* grid = new QGridLayout(checkerboardGroup);
    grid->addWidget(checkerColor1, 0, 0);
    grid->addWidget(checkerColor2, 1, 0);
    grid->addLayout(gridRow, 0, 2);
    grid->addWidget(reset, 1, 2);
    // Column 1 holds nothing and serves as a gap of at least 30 pixels between the colours and the
    // size and reset controls.
    grid->setColumnMinimumWidth(1, 30);
    return checkerboardGroup;
}

// Creates the last page of the stack and sets matteColor and matteColorGroup, which UpdateUI uses
// without a null test.
QGroupBox* PreferencesDialog::MatteColorGroup()
{
    matteColor = new ColorControl(MatteColorKey, tr("Color"), tr("Custom Matte Color"), false);
    matteColor->setObjectName(QStringLiteral("matteColor"));
    SetColorControlMargins(matteColor);

    matteColorGroup = new QGroupBox(tr("Matte Color"));
    matteColorGroup->setObjectName(QStringLiteral("matteColorGroup"));
    auto* row = new QHBoxLayout(matteColorGroup);
    row->addWidget(matteColor);
    row->addStretch();
    return matteColorGroup;
}

QGroupBox* PreferencesDialog::CreateTidewellGroup()
{
    frequencyCombo = new QComboBox;
    frequencyCombo->setObjectName(QStringLiteral("frequencyCombo"));
    // The order is the stored number and the message check's interval table.
    frequencyCombo->addItems({tr("Daily"), tr("Weekly"), tr("Monthly"), tr("Every 6 months"), tr("Never")});
    promptCheck = new QCheckBox(tr("Ask me before making a network connection"));
    promptCheck->setObjectName(QStringLiteral("promptCheck"));

    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(new QLabel(tr("Message checking frequency: ")));
    frequencyRow->addWidget(frequencyCombo);
    // Made after the entries were added, for the same reason as with the style list: filling the
    // empty list emits the signal, and disableNewLayerCheck, which UpdateUI uses, is created only
    // in the next group.
    connect(frequencyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::UpdateUI);

    auto* group = new QGroupBox(tr("Tidewell"));
    group->setToolTip(tr("This program can use an internet connection to check\n for product updates and special offers."));
    auto* column = new QVBoxLayout(group);
    column->addLayout(frequencyRow);
    column->addWidget(promptCheck);
    return group;
}

QGroupBox* PreferencesDialog::CreateMiscellaneousGroup()
{
    disableNewLayerCheck = new QCheckBox(tr("Disable Output On New Layer"));
    disableNewLayerCheck->setObjectName(QStringLiteral("disableNewLayerCheck"));
    disableNewLayerCheck->setToolTip(tr("Disable the feature that renders the results of the filter on a new layer"));

    auto* run = new QPushButton(tr("Run"));
    run->setToolTip(tr("The user settings from the old version are imported automatically.\nUse this button if you "
                       "want to force the process to run again."));
    run->setObjectName(QStringLiteral("runImportButton"));
    connect(run, &QPushButton::clicked, this, &PreferencesDialog::OnRunImportClicked);
    // Stays empty until LoadPreferences chooses its text from the import flag.
    importStatusLabel = new QLabel;
    importStatusLabel->setObjectName(QStringLiteral("importStatusLabel"));
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(run);
    importRow->addWidget(importStatusLabel);

    auto* group = new QGroupBox(tr("Miscellaneous"));
    auto* column = new QVBoxLayout(group);
    column->addWidget(disableNewLayerCheck);
    column->addLayout(importRow);
    return group;
}

QBoxLayout* PreferencesDialog::CreateButtons()
{
    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    // Enter presses this button, so it saves and closes.
    ok->setDefault(true);
    ok->setToolTip(tr("Close the dialog and apply changes"));
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::OnOk);

    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setToolTip(tr("Close the dialog and discard changes"));
    // Goes straight to reject, without passing through SavePreferences, so the store keeps its old
    // values.
    connect(cancel, &QPushButton::clicked, this, &PreferencesDialog::reject);

    auto* column = new QVBoxLayout;
    column->addWidget(ok);
    column->addWidget(cancel);
    column->addStretch();
    return column;
}

// Each value falls back to its default when the key is missing. Groups are opened and closed in
// pairs: beginGroup puts its name before every key until endGroup, so a group left open would send
// the later reads to the wrong place.
void PreferencesDialog::LoadPreferences()
{
    QSettings settings;
    speedSlider->setValue(
        settings.value(PreferenceKeys::FavorSpeedFactor, PreferenceKeys::FavorSpeedFactorDefault).toInt());
    disableNewLayerCheck->setChecked(
        settings.value(PreferenceKeys::DisableOutputOnNewLayer, PreferenceKeys::DisableOutputOnNewLayerDefault)
            .toBool());

    settings.beginGroup(PreferenceKeys::TidewellGroup);
    frequencyCombo->setCurrentIndex(
        settings.value(PreferenceKeys::MessageCheckFrequency, PreferenceKeys::MessageCheckFrequencyDefault).toInt());
    promptCheck->setChecked(
        settings.value(PreferenceKeys::PromptBeforeConnecting, PreferenceKeys::PromptBeforeConnectingDefault).toBool());
    settings.endGroup();

    const QString perFilter = PerFilterGroup();
    // The defaults are set first and also serve as the fallback inside the group, so they hold
    // both without a current filter and when the filter has nothing stored yet.
    bool useProgressivePreview = PreferenceKeys::UseProgressivePreviewDefault;
    bool imported = PreferenceKeys::UserSettingsImportedDefault;
    if (!perFilter.isEmpty()) {
        settings.beginGroup(perFilter);
        useProgressivePreview = settings.value(PreferenceKeys::UseProgressivePreview, useProgressivePreview).toBool();
        imported = settings.value(PreferenceKeys::UserSettingsImported, imported).toBool();
        settings.endGroup();
    }
    progressiveCheck->setChecked(useProgressivePreview);
    // The flag only chooses the wording here; SavePreferences does not write it back.
    importStatusLabel->setText(
        imported ? OldVersionName
                       + tr(" user settings have already been imported.\nPress this button if you want to do it again.")
                 : tr("Please press the button to import \n") + OldVersionName + tr(" user settings."));

    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    // The colours travel as the stored texts and it is the controls that turn them into colours.
    // SavePreferences stores the controls' ToString in the same keys.
    emit setBackgroundColor(MatteColorKey,
                            settings.value(PreferenceKeys::CustomMatteColor, PreferenceKeys::CustomMatteColorDefault));
    emit setBackgroundColor(
        CheckerColor1Key,
        settings.value(PreferenceKeys::PreviewCheckerboardColor1, PreferenceKeys::PreviewCheckerboardColor1Default));
    emit setBackgroundColor(
        CheckerColor2Key,
        settings.value(PreferenceKeys::PreviewCheckerboardColor2, PreferenceKeys::PreviewCheckerboardColor2Default));
    matteStyleCombo->setCurrentIndex(
        settings.value(PreferenceKeys::PreviewMatte, PreferenceKeys::PreviewMatteDefault).toInt());
    gridSizeSpin->setValue(
        settings.value(PreferenceKeys::PreviewCheckerboardSize, PreferenceKeys::PreviewCheckerboardSizeDefault).toInt());
    settings.endGroup();

    // Called outright because a combo box signals only a change. A stored style of 0 is the index
    // the list already has after being filled, so setting it would trigger nothing, and the icons
    // and the greying would depend on some other control's signal.
    UpdateUI();
}

// Writes every control's value, changed or not, including those greyed at the moment. Other
// QSettings objects on the same store in this process see the new values at once, even before they
// are on disk.
void PreferencesDialog::SavePreferences()
{
    QSettings settings;
    settings.setValue(PreferenceKeys::FavorSpeedFactor, speedSlider->value());
    settings.setValue(PreferenceKeys::DisableOutputOnNewLayer, disableNewLayerCheck->isChecked());

    settings.beginGroup(PreferenceKeys::TidewellGroup);
    settings.setValue(PreferenceKeys::MessageCheckFrequency, frequencyCombo->currentIndex());
    settings.setValue(PreferenceKeys::PromptBeforeConnecting, promptCheck->isChecked());
    settings.endGroup();

    const QString perFilter = PerFilterGroup();
    // Without a current filter there is no group to write to, and a change to the progressive
    // preview box is dropped.
    if (!perFilter.isEmpty()) {
        settings.beginGroup(perFilter);
        settings.setValue(PreferenceKeys::UseProgressivePreview, progressiveCheck->isChecked());
        settings.endGroup();
    }

    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    settings.setValue(PreferenceKeys::CustomMatteColor, matteColor->GetColor().ToString());
    settings.setValue(PreferenceKeys::PreviewCheckerboardColor1, checkerColor1->GetColor().ToString());
    settings.setValue(PreferenceKeys::PreviewCheckerboardColor2, checkerColor2->GetColor().ToString());
    settings.setValue(PreferenceKeys::PreviewMatte, matteStyleCombo->currentIndex());
    settings.setValue(PreferenceKeys::PreviewCheckerboardSize, gridSizeSpin->value());
    settings.endGroup();
}

void PreferencesDialog::doUpdate() {}

// doUpdate also runs unseen when a film window opens; only the user's own press is
// answered. Without an answer the press would seem to do nothing at all.
void PreferencesDialog::OnRunImportClicked()
{
    doUpdate();
    HostDialogService::Current().ShowInformation(
        this, BaseGraphicsApplication::ProductName(),
        tr("There is no earlier version of %1 here whose user settings could be imported.")
            .arg(BaseGraphicsApplication::ProductName()));
}

void PreferencesDialog::OnOk()
{
    // Saved before closing, because accept() emits the accepted signal and lets exec() return;
    // code that then reads the store could otherwise still find the old values.
    SavePreferences();
    accept();
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    // Indexed by style: 0 takes the first checker colour, 1 to 3 the fixed mattes, 4 the custom
    // colour. The loop runs over the list's entries, so a new entry needs a fill here too, or the
    // loop would read past the end of the array.
    const QColor styleFills[] = {checkerColor1->GetColor().ToQColor(), Qt::black, Qt::gray, Qt::white,
                                 matteColor->GetColor().ToQColor()};
    // The size MatteStyleIcon paints, which keeps the one-pixel rings from being scaled.
    matteStyleCombo->setIconSize(QSize(16, 16));
    for (int style = 0; style < matteStyleCombo->count(); ++style) {
        // Only the checkerboard gets a second colour. The invalid QColor of the other styles makes
        // MatteStyleIcon leave the square in one plain fill.
        const QColor checker = style == CheckerboardStyle ? checkerColor2->GetColor().ToQColor() : QColor();
        matteStyleCombo->setItemIcon(style, QIcon(QPixmap::fromImage(MatteStyleIcon(styleFills[style], checker))));
    }
}

// Keeps no state of its own, so it can be called again at any time once all the widgets exist.
// With style 4 and a photo that has transparency, the matte group is shown and enabled and the
// checkerboard hidden; with style 2 both are hidden.
void PreferencesDialog::UpdateUI()
{
    FillBackgroundStyleImages();
    const int style = matteStyleCombo->currentIndex();
    const Transparency transparency = PhotoTransparency();
    const bool shown = transparency == Transparency::Some;
    styleLabel->setEnabled(shown);
    matteStyleCombo->setEnabled(shown);
    checkerboardGroup->setEnabled(shown && style == CheckerboardStyle);
    // Visibility depends on the style alone, enabling on the photo as well: with style 0 and no
    // photo the group stays in sight but greyed.
    checkerboardGroup->setVisible(style == CheckerboardStyle);
    matteColorGroup->setEnabled(shown && style == CustomMatteStyle);
    matteColorGroup->setVisible(style == CustomMatteStyle);
    // Without a word the greyed controls would look broken: what they wait for is a photo
    // with transparent areas, which a JPEG never has.
    transparencyNote->setVisible(!shown);
    transparencyNote->setText(transparency == Transparency::NoPhoto
                                  ? tr("These show only through the transparent areas of a photo, and no photo is open.")
                                  : tr("These show only through the transparent areas of a photo, and the photo open "
                                       "has none (a JPEG photo never has)."));

    // Greying leaves the tick as it is, so the answer returns unchanged when another frequency is
    // chosen.
    promptCheck->setEnabled(frequencyCombo->currentIndex() != NeverCheckForMessages);
    IHostAdapter* host = CurrentHost();
    // The null test guards the call: without a host the box is greyed, just as with a host that
    // cannot put its output on a new layer.
    disableNewLayerCheck->setEnabled(host && host->SupportsNewLayerOutput());
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    // The QString makes the variant hold a text, the form in which LoadPreferences passes its
    // defaults on to the controls.
    emit setBackgroundColor(CheckerColor1Key, QString(PreferenceKeys::PreviewCheckerboardColor1Default));
    emit setBackgroundColor(CheckerColor2Key, QString(PreferenceKeys::PreviewCheckerboardColor2Default));
    gridSizeSpin->setValue(PreferenceKeys::PreviewCheckerboardSizeDefault);
    UpdateUI();
}
