// The Facebook upload dialog's run: rendering the photos through the batch loop and
// handing each rendered file to a transfer while the next one renders.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "bridge/GeneralFilter.h"
#include "dialog/selection/OutputDialogParts.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/host/IHostAdapter.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/GraphClient.h"
#include "sharing/facebook/PhotoCaption.h"
#include "sharing/facebook/PhotoTransfers.h"
#include "sharing/facebook/ToFacebookDialog.h"

namespace {

// While a new album is being made, transfers wait and look again this often.
constexpr int AlbumWaitMilliseconds = 250;

// curl takes the file's name inside its form syntax, where ';' and ',' have meanings of
// their own: the rendered photo is sent under a plain name in its own folder. Empty when
// the move fails (the file is then removed).
QString MoveToPlainName(const OutputPlace& rendered)
{
    QString extension;
    for (const QChar c : QFileInfo(rendered.leaf).suffix())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            extension += c.toLower();
    const QString plain = QStringLiteral("photo") + (extension.isEmpty() ? QString() : '.' + extension);
    // Within the folder the photo was written into, by its descriptor.
    const int folder = rendered.folder.Descriptor();
    if (plain == rendered.leaf
        || ::renameat(folder, QFile::encodeName(rendered.leaf).constData(), folder, QFile::encodeName(plain).constData())
               == 0)
        return rendered.folder.ShownPath(plain);
    ::unlinkat(folder, QFile::encodeName(rendered.leaf).constData(), 0);
    return QString();
}

} // namespace

void ToFacebookDialog::ProcessAndUpload()
{
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->host)
        return;
    failures.Clear();
    uploadsFinished = 0;
    cancelRequested = false;
    runDone = false;
    renderingDone = false;
    captionsOn = captionBox->isChecked();
    rendersFinished = 0;
    albumBox->setEditText(albumBox->currentText().trimmed());

    outputFolder = uploadFolder.Path();
    transfers->SetToken(graph->Token());
    IHostAdapter* host = CurrentGeneralFilter->host;
    const QList<int> ids = photoChoice->allRadio->isChecked() ? host->GetImageIds() : selectedImages;
    BeginCounting(ids.size());
    RenderAndSaveToDisk(host, this, ids, CurrentGeneralFilter->filter->filterType);
}

void ToFacebookDialog::RunBegins()
{
    uploadButton->setEnabled(false);
    // A sign-in started during the run would enable Upload again, and a second run would
    // start inside this one.
    changeButton->setEnabled(false);
    cancelButton->setDefault(true);
    waitLabel->show();
    linkLabel->show();
    // The album is made only once the run goes ahead: a run given up at its first question
    // leaves no empty album behind.
    const QString album = albumBox->currentText();
    albumRequestPending = albumBox->findText(album, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0;
    albumId.clear();
    if (albumRequestPending)
        graph->CreateAlbum(album);
    else
        albumId = SelectedAlbumId();
}

QString ToFacebookDialog::SelectedAlbumId() const
{
    const int index = albumBox->findText(albumBox->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index < 0 ? QString() : albumBox->itemData(index).toString();
}

QUrl ToFacebookDialog::TransferTarget() const
{
    // The id comes from the service: encoded, it can name nothing but an album.
    const QString album =
        albumId.isEmpty() ? QStringLiteral("me") : QString::fromLatin1(QUrl::toPercentEncoding(albumId));
    return FacebookService::GraphUrl(album + QStringLiteral("/photos"));
}

void ToFacebookDialog::BeginFile(int index, const QString& path, const ParameterMap& parameters)
{
    RenderAndSaveToDiskDelegate::BeginFile(index, path, parameters);
    // Each photo renders into a folder of its own, so photos of the same name stay apart.
    outputFolder = uploadFolder.NewSubfolder();
    currentCaption = captionsOn ? PhotoCaption(path, parameters) : QString();
}

RenderAndSaveToDiskDelegate::SaveOutcome ToFacebookDialog::SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered,
                                                                     BVResult result, QString& loopMessages)
{
    const SaveOutcome saved = SaveWhole(rendered, result, loopMessages);
    const QString shownName = QFileInfo(currentOutputPath).fileName();
    const QString file = saved == SaveOutcome::Written ? MoveToPlainName(currentPlace) : QString();
    if (!file.isEmpty()) {
        transfers->Enqueue(file, shownName, currentCaption, currentIndex);
        if (IsTooSkinny(rendered->bounds.Width(), rendered->bounds.Height()))
            failures.Add(currentIndex, tr("File %1 is too skinny.  Facebook may not accept it.\n").arg(shownName));
    } else {
        // Nothing to send: the photo's transfer half is done.
        ++uploadsFinished;
    }
    ++rendersFinished;
    SetProgress(0);
    QTimer::singleShot(0, this, &ToFacebookDialog::UploadAPhoto);
    return file.isEmpty() ? SaveOutcome::Failed : SaveOutcome::Written;
}

void ToFacebookDialog::EndRendering(QString& loopMessages)
{
    // The batch shows nothing itself: photos it could not load or render are reported at
    // the end with the failed transfers. A photo it could not load never reached SaveImage.
    UploadDelegate::EndRendering(loopMessages);
    const int unrendered = fileCount - rendersFinished;
    rendersFinished += unrendered;
    uploadsFinished += unrendered;
    renderingDone = true;
    SetProgress(0);
    if (transfers->RunningCount() == 0 && transfers->WaitingCount() == 0)
        FinishRun();
}

void ToFacebookDialog::UploadAPhoto()
{
    // A photo that finished rendering as the user cancelled is not sent.
    if (cancelRequested) {
        transfers->Cancel();
        return;
    }
    if (albumRequestPending) {
        QTimer::singleShot(AlbumWaitMilliseconds, this, &ToFacebookDialog::UploadAPhoto);
        return;
    }
    transfers->StartNext(TransferTarget());
}

void ToFacebookDialog::uploadFinished(int exitCode, QProcess::ExitStatus exitStatus, const QString& failureLine,
                                      int place)
{
    QTimer::singleShot(0, this, &ToFacebookDialog::UploadAPhoto);
    // Only curl's end decides; the service's answer is in the line.
    if (exitCode != 0 || exitStatus != QProcess::NormalExit)
        failures.Add(place, failureLine);
    else
        CountAccepted();
    ++uploadsFinished;
    SetProgress(0);
    if (renderingDone && transfers->RunningCount() == 0 && transfers->WaitingCount() == 0)
        FinishRun();
}

void ToFacebookDialog::FinishRun()
{
    if (runDone || cancelRequested)
        return;
    runDone = true;
    progressBar->setValue(progressBar->maximum());
    ShowCounts(*outcome, *progressBar);
    resultLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(FacebookService::PhotoPageUrl(userId).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                  tr("Click here to see your pictures in Facebook!")));
    resultLabel->setVisible(AcceptedCount() > 0);
    doneLabel->setVisible(outcome->AllDone());
    for (QWidget* during : {static_cast<QWidget*>(waitLabel), static_cast<QWidget*>(linkLabel),
                            static_cast<QWidget*>(progressLabel), static_cast<QWidget*>(progressBar)})
        during->hide();
    KeepOnScreen(this);
    cancelButton->setText(tr("Close"));
    activateWindow();
    raise();
}

void ToFacebookDialog::cancelUpload()
{
    if (runDone) {
        accept();
        return;
    }
    reject();
}
