#include "product/save/SaveDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "application/BreakableText.h"
#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "platform/DisplayPath.h"
#include "dialog/selection/OutputDialogParts.h"
#include "dialog/selection/SelectingFiles.h"
#include "parameters/PreferenceKeys.h"
#include "platform/FileNameRules.h"
#include "product/save/DefaultSaveFolder.h"
#include "product/save/SavePresetRule.h"

namespace {

// The dialog's entries in the settings store, per filter.
const char* const ProcessSelectionKey = "Process Selection";
const char* const SaveToOriginalFolderKey = "Save To Original Folder";
const char* const SaveFolderKey = "Save Folder";
const char* const SaveFileSuffixKey = "Save File Suffix";
const char* const SaveSizeIndexKey = "Save Size Index";
const char* const PresetKey = "Preset";

// The colour of a field's refusal: a dark red that stays readable on a light window.
constexpr QRgb RefusedTextColour = 0xffb00020;

// The output sizes: the long side in pixels, -1 for the photo's own size.
constexpr int OriginalSize = -1;
constexpr int LargeSize = 1600;
constexpr int MediumSize = 640;
constexpr int SmallSize = 320;

QString SettingsGroup()
{
    QString group = PreferenceKeys::FilterDialogGroup;
    if (CurrentGeneralFilter && CurrentGeneralFilter->filter)
        group += '/' + CurrentGeneralFilter->filter->ClassName();
    return group;
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

SaveDialog::SaveDialog(QWidget* parent, const QList<int>& selectedIds)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      RenderAndSaveToDiskDelegate(nullptr, QString(), QString()), selectedIds(selectedIds)
{
    // Nothing here reads a written file before the run ends: each is written while the
    // next photo renders.
    writeBehind = true;
    setWindowTitle(BaseGraphicsApplication::ProductName() + tr(": Save To Disk"));
    CreateControls();
    CreateLayout();
    ReadSettings();
    OnPresetChanged(presetCombo->currentIndex());
    OnSuffixChanged(suffixEdit->text());
}

SaveDialog::~SaveDialog() = default;

QString SaveDialog::DefaultSuffix()
{
    return tr("-") + BaseGraphicsApplication::ProductName();
}

void SaveDialog::CreateControls()
{
    selectingFiles = Named(new SelectingFiles(selectedIds.size()), "selectingFiles");

    presetCombo = Named(new QComboBox, "presetCombo");
    for (const QString& preset : SavePresetNames())
        presetCombo->addItem(tr(preset.toUtf8().constData()), preset);
    presetCombo->setSizePolicy(QSizePolicy::Maximum, presetCombo->sizePolicy().verticalPolicy());

    sameFolderRadio = Named(new QRadioButton(tr("Same folder as original image")), "sameFolderRadio");
    otherFolderRadio = Named(new QRadioButton, "otherFolderRadio");
    folderGroup = new QButtonGroup(this);
    folderGroup->addButton(sameFolderRadio);
    folderGroup->addButton(otherFolderRadio);
    otherFolderButton = Named(new QPushButton(tr("Other Folder")), "otherFolderButton");
    folderEdit = Named(new QLineEdit, "folderEdit");
    folderEdit->setReadOnly(true);
    folderEdit->setMinimumWidth(300);

    suffixEdit = Named(new QLineEdit, "suffixEdit");
    exampleLabel = Named(new QLabel, "exampleLabel");
    // A refusal is a sentence or two, an example as long as the suffix typed: either wraps
    // within the width the folder row gives, never widening the dialog past the screen.
    exampleLabel->setWordWrap(true);
    exampleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // What the user typed is shown as typed, never read as markup.
    exampleLabel->setTextFormat(Qt::PlainText);

    sizeCombo = Named(new QComboBox, "sizeCombo");
    sizeCombo->addItem(tr("Original"), OriginalSize);
    sizeCombo->addItem(tr("Large (1600 pixels long)"), LargeSize);
    sizeCombo->addItem(tr("Medium (640 pixels long)"), MediumSize);
    sizeCombo->addItem(tr("Small (320 pixels long)"), SmallSize);
    sizeCombo->setSizePolicy(QSizePolicy::Maximum, sizeCombo->sizePolicy().verticalPolicy());

    cancelButton = Named(new QPushButton(tr("Cancel")), "cancelButton");
    saveButton = Named(new QPushButton(tr("Save")), "saveButton");
    saveButton->setDefault(true);
    progressLabel = Named(new QLabel(tr("Progress:")), "progressLabel");
    progressBar = Named(new QProgressBar, "progressBar");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);

    connect(presetCombo, QOverload<int>::of(&QComboBox::activated), this, &SaveDialog::OnPresetChanged);
    connect(sameFolderRadio, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    connect(otherFolderRadio, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    connect(otherFolderButton, &QPushButton::clicked, this, &SaveDialog::OnBrowseClicked);
    connect(suffixEdit, &QLineEdit::textChanged, this, &SaveDialog::OnSuffixChanged);
    connect(cancelButton, &QPushButton::clicked, this, &SaveDialog::OnCancelClicked);
    connect(saveButton, &QPushButton::clicked, this, &SaveDialog::OnSaveClicked);
}

void SaveDialog::CreateLayout()
{
    const Qt::Alignment rightTop = Qt::AlignRight | Qt::AlignTop;
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(20);
    grid->addWidget(RowLabel(tr("Processing:"), rightTop), 0, 0);
    grid->addWidget(selectingFiles, 0, 1);
    grid->addWidget(RowLabel(tr("Preset:"), rightTop), 1, 0);
    grid->addWidget(presetCombo, 1, 1);

    auto* folders = new QVBoxLayout;
    folders->setSpacing(10);
    folders->addWidget(sameFolderRadio);
    auto* otherFolder = new QHBoxLayout;
    otherFolder->addWidget(otherFolderRadio);
    otherFolder->addWidget(otherFolderButton);
    otherFolder->addWidget(folderEdit);
    folders->addLayout(otherFolder);
    grid->addWidget(RowLabel(tr("Folder:"), rightTop), 2, 0);
    grid->addLayout(folders, 2, 1);

    auto* suffix = new QVBoxLayout;
    suffix->addWidget(suffixEdit);
    suffix->addWidget(exampleLabel);
    grid->addWidget(RowLabel(tr("Suffix:"), rightTop), 3, 0);
    grid->addLayout(suffix, 3, 1);
    grid->addWidget(RowLabel(tr("Size:"), Qt::AlignRight | Qt::AlignVCenter), 4, 0);
    grid->addWidget(sizeCombo, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    grid->addLayout(buttons, 5, 1);
    progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(progressLabel, 6, 0);
    grid->addWidget(progressBar, 6, 1);
    progressLabel->hide();
    progressBar->hide();

    QLabel* header = HeaderPicture(QStringLiteral(":/Disk-header.png"));
    auto* window = new QVBoxLayout(this);
    window->setSpacing(10);
    window->addWidget(header);
    window->addLayout(grid);
    window->setSizeConstraint(QLayout::SetFixedSize);
}

void SaveDialog::ReadSettings()
{
    QSettings settings;
    settings.beginGroup(SettingsGroup());
    selectingFiles->SetProcessSelection(settings.value(ProcessSelectionKey, true).toBool());
    const bool sameFolder = settings.value(SaveToOriginalFolderKey, false).toBool();
    sameFolderRadio->setChecked(sameFolder);
    otherFolderRadio->setChecked(!sameFolder);
    saveFolder = settings.value(SaveFolderKey, DefaultSaveFolder() + '/').toString();
    folderEdit->setText(DisplayPath(saveFolder));
    ownSuffix = settings.value(SaveFileSuffixKey, DefaultSuffix()).toString();
    suffixEdit->setText(ownSuffix);
    sizeCombo->setCurrentIndex(settings.value(SaveSizeIndexKey, 0).toInt());
    const int custom = presetCombo->findData(CustomSavePreset());
    const int preset = settings.value(PresetKey, custom).toInt();
    // A preset that replaces the originals is chosen anew each time, never found chosen,
    // where a habitual Enter would take it: a store from before this rule may hold one.
    const bool replaces = PresetRule(preset).ReplacesOriginals();
    presetCombo->setCurrentIndex(replaces ? custom : preset);
}

void SaveDialog::SaveSettings()
{
    QSettings settings;
    settings.beginGroup(SettingsGroup());
    settings.setValue(ProcessSelectionKey, !selectingFiles->allRadio->isChecked());
    // What a preset that replaces the originals fixes is no choice to come back: the next
    // opening offers the last preset that keeps them, as the user left it.
    if (PresetRule(presetCombo->currentIndex()).ReplacesOriginals())
        return;
    settings.setValue(SaveToOriginalFolderKey, sameFolderRadio->isChecked());
    settings.setValue(SaveFolderKey, saveFolder);
    // A suffix a catalog preset fixed is none of the user's: the one they typed stays for
    // the next time they choose their own.
    if (PresetRule(presetCombo->currentIndex()).controlsEnabled)
        settings.setValue(SaveFileSuffixKey, suffixEdit->text());
    settings.setValue(SaveSizeIndexKey, sizeCombo->currentIndex());
    settings.setValue(PresetKey, presetCombo->currentIndex());
}

void SaveDialog::OnRadioButtonToggled(bool)
{
    folderEdit->setEnabled(!sameFolderRadio->isChecked());
}

void SaveDialog::OnBrowseClicked(bool)
{
    // Reaching for another folder is choosing it, even when the chooser is then cancelled.
    otherFolderRadio->setChecked(true);
    const QString chosen =
        HostDialogService::Current().GetExistingDirectory(this, tr("Browse For Folder"), saveFolder);
    if (chosen.isEmpty())
        return;
    saveFolder = QDir::fromNativeSeparators(chosen) + '/';
    folderEdit->setText(DisplayPath(saveFolder));
}

void SaveDialog::OnCancelClicked(bool)
{
    if (IsRunning())
        cancelRequested = true;
    else
        QDialog::reject();
}

void SaveDialog::reject()
{
    OnCancelClicked(false);
}

void SaveDialog::OnPresetChanged(int index)
{
    const SavePresetRule rule = PresetRule(index);
    if (rule.sameFolder)
        sameFolderRadio->setChecked(true);
    if (rule.suffix == SavePresetRule::Suffix::Empty)
        suffixEdit->clear();
    else if (rule.suffix == SavePresetRule::Suffix::Default)
        suffixEdit->setText(DefaultSuffix());
    else if (rule.suffix == SavePresetRule::Suffix::Own)
        suffixEdit->setText(ownSuffix);
    if (rule.originalSize)
        sizeCombo->setCurrentIndex(0);
    for (QWidget* control : PresetControls())
        control->setEnabled(rule.controlsEnabled);
}

SavePresetRule SaveDialog::PresetRule(int index) const
{
    return SavePresetRuleFor(presetCombo->itemData(index).toString());
}

QList<QWidget*> SaveDialog::PresetControls() const
{
    return {sameFolderRadio, otherFolderRadio, otherFolderButton, suffixEdit, sizeCombo};
}

void SaveDialog::OnSuffixChanged(const QString& text)
{
    // The field says why where the suffix is typed, and Save waits for one that can be part
    // of a file name: a separator would lead the files into another folder.
    const QString refused = WhyNotInFileName(text);
    QPalette palette = exampleLabel->palette();
    palette.setColor(QPalette::WindowText, refused.isEmpty() ? QPalette().color(QPalette::WindowText)
                                                             : QColor(RefusedTextColour));
    exampleLabel->setPalette(palette);
    // A long suffix wraps in the label, as any long name does.
    exampleLabel->setText(BreakableText(refused.isEmpty() ? tr("Example: Photo%1.jpg").arg(text)
                                                          : tr("The suffix is a part of each file name. %1").arg(refused)));
    if (!IsRunning())
        saveButton->setEnabled(refused.isEmpty());
}

bool SaveDialog::SuffixRefused() const
{
    return !WhyNotInFileName(suffixEdit->text()).isEmpty();
}
