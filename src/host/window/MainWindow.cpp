#include "host/window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFinalState>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QState>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <boost/shared_ptr.hpp>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/intake/PhotoFileDialogFilter.h"
#include "application/intake/PhotoSearchReport.h"
#include "application/intake/PhotoSearchRun.h"
#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "host/batch/RenderAndSaveBatch.h"
#include "host/instance/SingleInstance.h"
#include "output/batch/TerminationRequest.h"
#include "platform/ByteExactFileNames.h"

namespace {

constexpr int ClientCheckMilliseconds = 1000;
constexpr int HandOverRetryMilliseconds = 250;
// How often a later start looks for the running instance's answer: a tenth of the time the
// running instance takes to look for its photos.
constexpr int HandOverAnswerMilliseconds = 100;

} // namespace

MainWindow::MainWindow(StandaloneHostAdapter* adapter) : hostAdapter(adapter)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    CreateWidgets();
    setAcceptDrops(true);
    setWindowTitle(BaseGraphicsApplication::ProductName());
    clientCheckTimer.setInterval(ClientCheckMilliseconds);
    connect(&clientCheckTimer, &QTimer::timeout, this, &MainWindow::CheckForClients);
    // A child by name, so that a test can see a retry that found no dialog come and go.
    handOverRetryTimer.setParent(this);
    handOverRetryTimer.setObjectName(QStringLiteral("handOverRetryTimer"));
    handOverRetryTimer.setSingleShot(true);
    handOverRetryTimer.setInterval(HandOverRetryMilliseconds);
    connect(&handOverRetryTimer, &QTimer::timeout, this, &MainWindow::sendFilesToHostAdapter);
    photoSearch = new PhotoSearchRun(this);
    // The dialog the user works in, once it is up (this window stays off the screen).
    photoSearch->SetProgressParent([this] {
        return hostAdapter ? qobject_cast<QWidget*>(hostAdapter->PyramidReceiver()) : nullptr;
    });
    connect(photoSearch, &PhotoSearchRun::Finished, this, &MainWindow::OnPhotosFound);
    BuildStateMachine();
}

// Leaving the segment lets the system remove it once no later start is attached.
MainWindow::~MainWindow() = default;

void MainWindow::CreateWidgets()
{
    addFilesButton = new QPushButton(tr("Add Files..."));
    addFilesButton->setObjectName(QStringLiteral("addFilesButton"));
    addFilesButton->setMinimumSize(50, 0);
    addFilesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(addFilesButton, &QPushButton::clicked, this, &MainWindow::OnBrowseClicked);
    fileList = new QListWidget;
    fileList->setObjectName(QStringLiteral("fileList"));
    fileList->setMinimumSize(400, 250);
    filesLabel = new QLabel;
    filesLabel->setObjectName(QStringLiteral("filesLabel"));
    filesProgressBar = new QProgressBar;
    filesProgressBar->setObjectName(QStringLiteral("filesProgressBar"));
    filesProgressBar->setTextVisible(false);
    filesProgressBar->setRange(0, 1);
    imageLabel = new QLabel;
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    imageProgressBar = new QProgressBar;
    imageProgressBar->setObjectName(QStringLiteral("imageProgressBar"));
    imageProgressBar->setTextVisible(false);
    cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cancelButton->setToolTip(tr("Click to cancel the render operation."));
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::cancelRender);

    auto* layout = new QVBoxLayout;
    layout->addWidget(addFilesButton);
    layout->addWidget(new QLabel(tr("Files to process:")));
    layout->addWidget(fileList);
    layout->addWidget(filesLabel);
    layout->addWidget(filesProgressBar);
    layout->addWidget(imageLabel);
    layout->addWidget(imageProgressBar);
    layout->addWidget(cancelButton);
    auto* central = new QWidget;
    central->setLayout(layout);
    setCentralWidget(central);
}

// The run's states show what can be done in them: adding photos only before the run, the
// progress and Cancel only while the batch renders. A state that does not name a property
// leaves it as the last one set it.
void MainWindow::BuildStateMachine()
{
    initialState = new QState(&stateMachine);
    initialState->setObjectName(QStringLiteral("initial"));
    dialogState = new QState(&stateMachine);
    dialogState->setObjectName(QStringLiteral("dialog"));
    processingState = new QState(&stateMachine);
    processingState->setObjectName(QStringLiteral("processing"));
    auto* finalState = new QFinalState(&stateMachine);
    finalState->setObjectName(QStringLiteral("final"));

    const struct
    {
        QState* state;
        bool addFiles;
        bool counters;
        bool progress;
    } looks[] = {{initialState, true, false, false}, {dialogState, false, false, false}};
    for (const auto& look : looks) {
        look.state->assignProperty(addFilesButton, "enabled", look.addFiles);
        look.state->assignProperty(fileList, "enabled", true);
        look.state->assignProperty(filesLabel, "visible", look.counters);
        look.state->assignProperty(filesProgressBar, "visible", look.counters);
        look.state->assignProperty(imageLabel, "visible", look.progress);
        look.state->assignProperty(imageProgressBar, "visible", look.progress);
        look.state->assignProperty(cancelButton, "visible", look.progress);
    }
    // The batch shows or hides the file counters by the number of photos.
    processingState->assignProperty(addFilesButton, "enabled", false);
    processingState->assignProperty(fileList, "enabled", true);
    processingState->assignProperty(imageLabel, "visible", true);
    processingState->assignProperty(imageProgressBar, "visible", true);
    processingState->assignProperty(cancelButton, "visible", true);

    initialState->addTransition(this, &MainWindow::filterDialogInvoked, dialogState);
    dialogState->addTransition(this, &MainWindow::filterDialogAccepted, processingState);
    dialogState->addTransition(this, &MainWindow::filterDialogCanceled, finalState);
    dialogState->addTransition(this, &MainWindow::filterDialogFailed, finalState);
    dialogState->addTransition(this, &MainWindow::imageLoadingFailed, finalState);
    processingState->addTransition(this, &MainWindow::imageProcessingDone, finalState);
    stateMachine.setInitialState(initialState);
    stateMachine.start();
}

void MainWindow::RunFilter(int filterType)
{
    emit filterDialogInvoked();
    IGeneralFilter* made = CreateGeneralFilter(hostAdapter, filterType);
    if (!made) {
        StopTakingPhotos();
        ShowRunFailure(tr("General error processing image.  Reinstalling the product may fix the problem. (2)"));
        emit filterDialogFailed();
        return;
    }
    const boost::shared_ptr<IGeneralFilter> filter(made, GeneralFilter::DeleteGeneralFilter);
    // Once the dialog has registered with the host, which it does as it starts.
    QTimer::singleShot(0, this, &MainWindow::sendFilesToHostAdapter);
    const BVResult result = filter->RunFilterDialog();
    StopTakingPhotos();
    if (result == BVResult::Aborted) {
        emit filterDialogCanceled();
    } else if (result == BVResult::Success) {
        emit filterDialogAccepted();
        renderRunning = true;
        const BVResult batch = hostAdapter ? RenderAndSaveBatch(*hostAdapter, *this, *filter) : BVResult::Success;
        renderRunning = false;
        if (batch != BVResult::Success && batch != BVResult::Aborted)
            ShowRunFailure(tr("The operation failed."));
        emit imageProcessingDone();
    } else {
        ShowRunFailure(tr("The operation failed."));
        emit filterDialogFailed();
    }
}

void MainWindow::ShowRunFailure(const QString& text)
{
    HostDialogService::Current().ShowCritical(this, BaseGraphicsApplication::ProductName(), text);
}

bool MainWindow::IsAnotherInstanceRunning()
{
    // Named from where the program was started: the running instance has a working folder
    // of its own, and a photo's record, its caption's tip and the messages name it whole
    // wherever they are read. The search looks through the folders where the user sees it.
    QStringList absolutePaths;
    for (const QString& path : commandLinePaths)
        absolutePaths << QFileInfo(path).absoluteFilePath();
    singleInstance =
        std::make_unique<SingleInstance>(singleInstanceKey.isEmpty() ? SingleInstance::Key() : singleInstanceKey);
    switch (singleInstance->Claim(absolutePaths)) {
    case SingleInstance::Role::First:
        clientCheckTimer.start();
        break;
    case SingleInstance::Role::HandedOver:
        if (AwaitHandOverAnswer())
            return true;
        singleInstance.reset();
        break;
    case SingleInstance::Role::Independent:
        singleInstance.reset();
        break;
    }
    TakeNamedPaths(absolutePaths);
    commandLinePaths.clear();
    return false;
}

bool MainWindow::AwaitHandOverAnswer()
{
    // No event is served meanwhile: this start shows nothing, and its window's own start
    // (the run it posts) must wait for the answer too. A TERM or INT ends the wait as it
    // would end the program.
    SingleInstance::Answer answer = singleInstance->HandOverAnswer();
    while (answer == SingleInstance::Answer::Waiting && !TerminationRequest::IsRequested()) {
        QThread::msleep(HandOverAnswerMilliseconds);
        answer = singleInstance->HandOverAnswer();
    }
    return answer != SingleInstance::Answer::Refused;
}

void MainWindow::CheckForClients()
{
    if (!singleInstance)
        return;
    const QStringList paths = singleInstance->TakeHandedOverPaths();
    if (!paths.isEmpty())
        SearchNamedPaths(paths, singleInstance->Takes());
}

void MainWindow::StopTakingPhotos()
{
    clientCheckTimer.stop();
    if (singleInstance)
        singleInstance->Close();
}

bool MainWindow::PhotosOnTheirWay() const
{
    return photoSearch->IsBusy() || !pendingFiles.isEmpty();
}

void MainWindow::TakeNamedPaths(const QStringList& paths)
{
    SearchNamedPaths(paths, 0);
}

void MainWindow::SearchNamedPaths(const QStringList& paths, quint32 take)
{
    if (paths.isEmpty())
        return;
    searchTakes << take;
    photoSearch->Start(paths);
}

void MainWindow::OnPhotosFound(const PhotoSearchResult& result)
{
    // Searches end in the order they were started.
    const quint32 take = searchTakes.isEmpty() ? 0 : searchTakes.takeFirst();
    if (take != 0)
        foundTake = take;
    for (const QString& photo : result.photos)
        fileAdded(photo);
    const QString report = PhotoSearchReport(result);
    if (!report.isEmpty())
        pendingSearchReport += (pendingSearchReport.isEmpty() ? QString() : QStringLiteral("\n\n")) + report;
    sendFilesToHostAdapter();
}

bool MainWindow::DialogTakesPhotos() const
{
    QObject* receiver = hostAdapter ? hostAdapter->PyramidReceiver() : nullptr;
    if (!receiver)
        return false;
    // A box open over the dialog may be the question whether to close it: photos that
    // arrived behind it would go with the dialog unseen. They wait until the user is back.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == receiver;
}

void MainWindow::sendFilesToHostAdapter()
{
    const bool receiver = DialogTakesPhotos();
    if (receiver && !pendingFiles.isEmpty()) {
        const QStringList paths = pendingFiles;
        pendingFiles.clear();
        hostAdapter->AddFiles(paths);
        if (QWidget* active = QApplication::activeWindow())
            active->activateWindow();
    }
    if (receiver && !pendingSearchReport.isEmpty()) {
        // Told with the photos of the same intake that fail to load: one message in all.
        hostAdapter->TellWithLoadFailures(pendingSearchReport);
        pendingSearchReport.clear();
    }
    if (!pendingFiles.isEmpty() || !pendingSearchReport.isEmpty()) {
        if (!handOverRetryTimer.isActive())
            handOverRetryTimer.start();
    } else if (singleInstance) {
        // Every take searched so far is in the dialog: the starts that handed it over may end.
        singleInstance->MarkShown(foundTake);
    }
}

void MainWindow::fileAdded(const QString& path)
{
    pendingFiles << path;
    fileList->addItem(path);
}

void MainWindow::AddedFilesFromCommandLine()
{
    addFilesButton->hide();
    automated = true;
}

void MainWindow::OnBrowseClicked()
{
    const QString browseKey = QStringLiteral("BrowseDir");
    const QString startFolder = QSettings().value(browseKey, QString()).toString();
    const QStringList chosen = HostDialogService::Current().GetOpenFileNames(
        this, QStringLiteral("Open File"), startFolder, PhotoFileDialogFilter());
    if (chosen.isEmpty())
        return;
    QSettings().setValue(browseKey, QFileInfo(chosen.first()).absolutePath());
    for (const QString& path : chosen)
        fileAdded(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = ByteExactFileNames::LocalFile(url);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            fileAdded(path);
    }
    event->acceptProposedAction();
}

void MainWindow::cancelRender()
{
    // One photo or none: nothing left to keep, so no question.
    if (filesProgressBar->maximum() < 2) {
        cancelRequested = true;
        return;
    }
    const QMessageBox::StandardButton answer =
        HostDialogService::Current().Ask(this, BaseGraphicsApplication::ProductName(),
                                         tr("Are you sure you want to cancel?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        cancelRequested = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!renderRunning)
        return;
    event->ignore();
    cancelRender();
}

void MainWindow::SetFileCount(int count)
{
    filesProgressBar->setRange(0, count);
    filesProgressBar->setVisible(count > 1);
    filesLabel->setVisible(count > 1);
}

void MainWindow::SetFilesProcessed(int count)
{
    filesProgressBar->setValue(count);
    filesLabel->setText(tr("%1 of %2 files processed").arg(count).arg(filesProgressBar->maximum()));
}

void MainWindow::SetCurrentFileName(const QString& fileName)
{
    currentFileName = fileName;
}

void MainWindow::SetRenderProgress(double fraction)
{
    const int minimum = imageProgressBar->minimum();
    const int maximum = imageProgressBar->maximum();
    imageProgressBar->setValue(minimum + int((maximum - minimum) * fraction));
    imageLabel->setText(tr("%1% complete processing %2").arg(fraction * 100.0, 0, 'f', 0).arg(currentFileName));
}
