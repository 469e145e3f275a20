#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "product/dialog/OutputDialogs.h"
#include "product/save/SavePresetRule.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SelectingFiles;

// The save-to-disk window: which photos (all, or those selected in the strip), a preset
// suited to a photo-catalog program or "Custom", the output folder, a suffix for the file
// names and the output size. Save renders the photos one after another at full size with
// the dialog as the batch's delegate: it asks before any existing file is replaced, shows
// the progress, takes Cancel and lists every photo that could not be saved. It closes
// only when every chosen photo was written (accepted) or the user cancelled (rejected).
//
// The choices are kept per filter in the settings store, written when Save is pressed.
// Controls carry object names after their members, for tests. GUI thread.
class SaveDialog : public QDialog, public RenderAndSaveToDiskDelegate
{
    Q_OBJECT

public:
    // selectedIds: the photos selected in the strip when the dialog opens.
    SaveDialog(QWidget* parent, const QList<int>& selectedIds);
    ~SaveDialog() override;

    // Runs the dialog modally on the stack: the save key's entry among the output dialogs.
    static OutputDialogs::Outcome Run(QWidget* parent, const QList<int>& selectedIds);

    // "-" and the product's name: what a kept copy's name gets by default.
    static QString DefaultSuffix();

    void SaveSettings();

    // The batch's questions.
    bool IsAborted() override;
    void SetProgress(double fraction) override;
    bool BeginRendering(const QStringList& files) override;
    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override;
    int GetOutputSize() override;
    void EndRendering(QString& messages) override;

public slots:
    void OnSaveClicked(bool);
    void OnRadioButtonToggled(bool);
    void OnBrowseClicked(bool);
    void OnCancelClicked(bool);
    void OnPresetChanged(int index);
    void OnSuffixChanged(const QString& text);
    // Escape and closing the window cancel a running save instead of hiding it.
    void reject() override;

private:
    // Building the window, in the constructor's order.
    void CreateControls();
    void CreateLayout();
    void ReadSettings();

    // The controls a preset fixes.
    QList<QWidget*> PresetControls() const;
    // The rule of the preset at index of the list.
    SavePresetRule PresetRule(int index) const;
    // Whether a save is running: its progress row shows.
    bool IsRunning() const;
    // Locks the choices while a save runs and frees them afterwards.
    void SetRunning(bool running);
    // Asks whether photos whose files changed since they were added are saved from their
    // files as they are now or left out, naming in the same question those whose files are
    // gone, which are left out; false when the user cancels or no photo is left. True when
    // every file is as it was.
    bool MaySaveChangedPhotos(const QStringList& files);
    // Asks whether the existing outputs may be replaced; true when none exists.
    bool MayOverwrite(const QStringList& files);
    // Whether a file can be made in the chosen folder; if not, says why, naming the folder.
    bool MayWriteInto(const QString& folder);
    // Says which photos cannot be saved and why (RefusedPhotos) before any is rendered,
    // and asks whether the others are; false when none can be or the user declines.
    bool MaySaveDespiteRefusals(const QStringList& files);
    // Whether the suffix typed cannot be part of a file name: Save then stays disabled.
    bool SuffixRefused() const;
    void ShowSummary(const QString& messages);
    // How many photos the save wrote, and where: the first words of every summary.
    QString WrittenSentence() const;
    // What a cancelled save wrote, where, and which of its photos it did not write.
    QString CancelledSummary() const;

    QList<int> selectedIds;
    // Every photo a save of this window wrote, whichever of its runs did.
    QList<int> savedIds;
    SelectingFiles* selectingFiles = nullptr;
    QComboBox* presetCombo = nullptr;
    QButtonGroup* folderGroup = nullptr;
    QRadioButton* sameFolderRadio = nullptr;
    QRadioButton* otherFolderRadio = nullptr;
    QPushButton* otherFolderButton = nullptr;
    QLineEdit* folderEdit = nullptr;
    // "/" separators and a trailing "/".
    QString saveFolder;
    QLineEdit* suffixEdit = nullptr;
    // The suffix stored from the last save under a preset that leaves it to the user.
    QString ownSuffix;
    QLabel* exampleLabel = nullptr;
    QComboBox* sizeCombo = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* saveButton = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    bool cancelRequested = false;
};
