// The save itself: the batch render with the dialog as its delegate.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "dialog/selection/AskAboutChangedPhotos.h"
#include "dialog/selection/SelectingFiles.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/WrittenSentence.h"
#include "output/host/IHostAdapter.h"
#include "platform/DisplayPath.h"
#include "platform/OpenFolder.h"
#include "platform/SameFile.h"
#include "product/save/DefaultSaveFolder.h"
#include "product/save/SaveDialog.h"
#include "product/save/SaveSummaryWindow.h"

namespace {

// Each photo counts as this many steps of the progress bar.
constexpr int ProgressPerPhoto = 100;

} // namespace

OutputDialogs::Outcome SaveDialog::Run(QWidget* parent, const QList<int>& selectedIds)
{
    SaveDialog dialog(parent, selectedIds);
    OutputDialogs::Outcome outcome;
    outcome.accepted = dialog.exec() == QDialog::Accepted;
    outcome.coveredAllPhotos = dialog.selectingFiles->allRadio->isChecked() && dialog.LastBatchTookEveryPhoto();
    outcome.processedIds = dialog.savedIds;
    return outcome;
}

void SaveDialog::OnSaveClicked(bool)
{
    IHostAdapter* host = CurrentHost();
    if (!host || host->GetImageCount() == 0 || SuffixRefused())
        return;
    SaveSettings();
    // The folder without its trailing "/": output names add their own.
    outputFolder = sameFolderRadio->isChecked() ? QString() : QDir::cleanPath(saveFolder);
    if (!outputFolder.isEmpty()) {
        MakeDefaultSaveFolderIfMissing(outputFolder);
        if (!MayWriteInto(outputFolder))
            return;
    }
    suffix = suffixEdit->text();
    SetRunning(true);
    const QList<int> ids = selectingFiles->allRadio->isChecked() ? host->GetImageIds() : selectedIds;
    const BVResult result = RenderAndSaveToDisk(host, this, ids, CurrentGeneralFilter->filter->filterType);
    for (const int id : WrittenPhotoIds()) {
        if (!savedIds.contains(id))
            savedIds << id;
    }
    SetRunning(false);
    // The last render's result alone would call a save good whose earlier photos failed:
    // the window closes as done only when every chosen photo was written.
    if (result == BVResult::Success && WrittenCount() == ids.size())
        accept();
    else if (cancelRequested)
        QDialog::reject();
}

bool SaveDialog::MayWriteInto(const QString& folder)
{
    // Judged as the save judges each photo's place: a folder that is read-only, gone or
    // full would otherwise fail photo by photo after each render.
    const QString refused = WhyFolderRefused(OpenFolder(folder));
    if (refused.isEmpty())
        return true;
    HostDialogService::Current().ShowWarning(
        this, BaseGraphicsApplication::ProductName(),
        tr("%1 No photo can be saved there: choose another folder.").arg(refused));
    return false;
}

bool SaveDialog::MaySaveDespiteRefusals(const QStringList& files)
{
    const QMap<int, QString> refused = RefusedPhotos();
    if (refused.isEmpty())
        return true;
    // A few lines say enough to act on; the summary after the save lists every one.
    constexpr int MostListed = 10;
    QStringList lines;
    for (const QString& line : refused) {
        if (lines.size() == MostListed) {
            lines << tr("… and %n more.", nullptr, refused.size() - MostListed);
            break;
        }
        lines << line.trimmed();
    }
    if (refused.size() == files.size()) {
        HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName(),
                                                 tr("No photo can be saved:\n\n%1").arg(lines.join('\n')));
        return false;
    }
    return HostDialogService::Current().AskWarning(
               this, tr("Photos That Cannot Be Saved"),
               tr("These photos cannot be saved:\n\n%1\n\nSave the other photos?").arg(lines.join('\n')),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool SaveDialog::IsRunning() const
{
    return !progressLabel->isHidden();
}

void SaveDialog::SetRunning(bool running)
{
    progressLabel->setVisible(running);
    progressBar->setVisible(running);
    // Afterwards the preset's fields are as locked as before: freed under a catalog preset,
    // they would be saved with under its name, which no longer told what is written.
    const bool presetFreesThem = PresetRule(presetCombo->currentIndex()).controlsEnabled;
    for (QWidget* control : PresetControls())
        control->setEnabled(!running && presetFreesThem);
    // The choice of photos is read again as the run ends: it tells whether every photo was saved.
    for (QWidget* control : QList<QWidget*>{presetCombo, selectingFiles})
        control->setEnabled(!running);
    saveButton->setEnabled(!running && !SuffixRefused());
    if (!running)
        saveButton->setDefault(true);
}

bool SaveDialog::IsAborted()
{
    // A TERM or an INT stops the save as Cancel does: the program ends once the batch has
    // removed its unfinished file, not after the rest of the photos.
    return cancelRequested || RenderAndSaveToDiskDelegate::IsAborted();
}

void SaveDialog::SetProgress(double fraction)
{
    const double done = std::clamp(fraction, 0.0, 1.0);
    const int withinPhoto = static_cast<int>(std::floor(ProgressPerPhoto * done + 0.5));
    progressBar->setValue(ProgressPerPhoto * currentIndex + withinPhoto);
}

bool SaveDialog::BeginRendering(const QStringList& files)
{
    RenderAndSaveToDiskDelegate::BeginRendering(files);
    if (!MaySaveDespiteRefusals(files) || !MaySaveChangedPhotos(files) || !MayOverwrite(files))
        return false;
    progressBar->setRange(0, ProgressPerPhoto * files.size());
    progressBar->setValue(0);
    return true;
}

bool SaveDialog::MaySaveChangedPhotos(const QStringList& files)
{
    return AskAboutChangedPhotos(this, *this, files, ChangedPhotosAction::Save);
}

bool SaveDialog::MayOverwrite(const QStringList& files)
{
    // Every preset asks, not only "Custom": the catalog presets write next to the photos,
    // two of them under the photos' own names, and would otherwise replace the originals
    // unasked. The list holds every file the save replaces, numbered names among them:
    // the same photos saved again take the names they took before.
    const QList<OutputPlace> existing = GetExistingOutputFiles();
    if (existing.isEmpty())
        return true;
    QSet<QString> originals;
    for (const QString& file : files)
        originals.insert(EntryIdentity(file));
    QStringList entries;
    bool replacesOriginals = false;
    for (const OutputPlace& output : existing) {
        const QString entry = DisplayPath(output.ShownPath());
        const bool original = originals.contains(output.Identity());
        replacesOriginals |= original;
        entries << (original ? tr("%1 (original photo)").arg(entry) : entry);
    }
    QString listed = entries.join(tr("\n"));
    // A folder is never overwritten: its photo is saved under another name.
    QStringList folders;
    for (const QString& folder : GetOutputFoldersInTheWay(files))
        folders << DisplayPath(folder);
    if (!folders.isEmpty())
        listed += tr("\n\nThese folders have the names of photos to save, which are saved under numbered names "
                     "beside them instead:\n\n%1")
                      .arg(folders.join(tr("\n")));
    QString question =
        tr("These existing files will be overwritten:\n\n%1\n\nDo you want to continue?").arg(listed);
    // Said before the list: the list alone reads like the usual question about earlier saves.
    if (replacesOriginals)
        question.prepend(tr("The preset \"%1\" saves each photo in place of its original: the original files are "
                            "replaced by the saved ones and cannot be had back.\n\n")
                             .arg(presetCombo->currentText()));
    return HostDialogService::Current().AskWarning(this, tr("File Overwrite Warning"), question,
                                                   QMessageBox::Yes | QMessageBox::No,
                                                   QMessageBox::No) == QMessageBox::Yes;
}

void SaveDialog::BeginFile(int index, const QString& path, const ParameterMap& parameters)
{
    RenderAndSaveToDiskDelegate::BeginFile(index, path, parameters);
    progressBar->setValue(ProgressPerPhoto * index);
}

int SaveDialog::GetOutputSize()
{
    return sizeCombo->currentData().toInt();
}

void SaveDialog::EndRendering(QString& messages)
{
    RenderAndSaveToDiskDelegate::EndRendering(messages);
    // The bar ends at what was written: full only when every photo was, empty when none.
    progressBar->setValue(ProgressPerPhoto * WrittenCount());
    // A cancelled save always says how far it came, and where: the window closes with it,
    // and a cancel after some photos leaves no line of its own. Any other summary says so
    // too before its lines, which name only the photos left out or saved under other names.
    if (cancelRequested)
        messages.prepend(CancelledSummary());
    else if (!messages.isEmpty())
        messages.prepend(WrittenSentence() + QStringLiteral("\n\n"));
    if (messages.isEmpty())
        return;
    ShowSummary(messages);
}

QString SaveDialog::WrittenSentence() const
{
    if (outputFolder.isEmpty())
        return ::WrittenSentence(WrittenCount(), fileCount,
                                 {tr("beside its original"), tr("beside their originals")});
    const QString folder = tr("to '%1'").arg(DisplayPath(outputFolder));
    return ::WrittenSentence(WrittenCount(), fileCount, {folder, folder});
}

QString SaveDialog::CancelledSummary() const
{
    QString summary = tr("The save was cancelled. %1\n\n").arg(WrittenSentence());
    QStringList unwritten;
    for (const QString& file : UnwrittenFiles())
        unwritten << DisplayPath(file);
    if (!unwritten.isEmpty())
        summary += tr("Not written:\n%1\n\n").arg(unwritten.join(QLatin1Char('\n')));
    return summary;
}

void SaveDialog::ShowSummary(const QString& messages)
{
    SaveSummaryWindow summary(this, messages);
    summary.exec();
}
