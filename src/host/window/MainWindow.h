#pragma once

#include <QMainWindow>
#include <QStateMachine>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "host/batch/BatchProgress.h"
#include "output/host/ProgressAbortDelegate.h"

class QLabel;
class PhotoSearchRun;
struct PhotoSearchResult;
class QListWidget;
class QProgressBar;
class QPushButton;
class QState;
class SingleInstance;
class StandaloneHostAdapter;

// The stand-alone program's main window. Photos wait here (the pending list) until a
// filter dialog is up to take them; the window runs one filter dialog per launch and
// follows it with a state machine (initial, dialog, processing, final) whose end ends the
// program; and it holds the progress display and cancel request of the batch that runs
// after an accepted dialog, which the host's progress and abort services use. It also
// holds this instance's place in the single-instance hand-over.
//
// Everything runs on the GUI thread.
class MainWindow : public QMainWindow, public ProgressAbortDelegate, public BatchProgress
{
    Q_OBJECT

public:
    // adapter (not owned) receives the photos and is the run's host; it may be null.
    explicit MainWindow(StandaloneHostAdapter* adapter);
    ~MainWindow() override;

    // One run of the dialog of a filter type (0 black-and-white film, 1 colour film, 2 the
    // product): the state machine follows it from the dialog to its end; failures are
    // shown before the machine moves on.
    void RunFilter(int filterType);

    // The paths the command line named, kept as they were given until IsAnotherInstanceRunning.
    void SetCommandLinePaths(const QStringList& paths) { commandLinePaths = paths; }
    // The single-instance key this program hands over under (SingleInstance::Key of the
    // product's name unless set), before IsAnotherInstanceRunning.
    void SetSingleInstanceKey(const QString& key) { singleInstanceKey = key; }
    // Called once at start-up, after SetCommandLinePaths: true when the command line's
    // paths were handed (made absolute, folders unsearched) to an instance that runs
    // already and reached its window, and this one should end (also when the program is
    // asked to end while it waits for that answer); otherwise this instance searches them
    // itself: no instance runs, or the one that does closed before it showed them.
    bool IsAnotherInstanceRunning();
    // Paths named from outside (the command line, a file-open event, a later start) are
    // searched for photos off the GUI thread (PhotoSearchRun): the photos found join the
    // pending list, and what was left out is told in one message once a dialog shows.
    void TakeNamedPaths(const QStringList& paths);
    // The search of named paths, for a look at its progress.
    PhotoSearchRun& PhotoSearch() { return *photoSearch; }
    // Photos named from outside that have not reached the host yet: still searched for,
    // or waiting for a dialog to take them.
    bool PhotosOnTheirWay() const;

    // The batch's displays: how many photos it holds (the file counter shows only for
    // more than one), how many are done, which one renders and how far it has come.
    void SetFileCount(int count) override;
    void SetFilesProcessed(int count) override;
    void SetCurrentFileName(const QString& fileName) override;
    void SetRenderProgress(double fraction) override;

    // The host's abort and progress services of the batch's renders.
    bool IsAborted() override { return cancelRequested; }
    void SetProgress(double fraction) override { SetRenderProgress(fraction); }

    // The machine of the run; it finishes when the run is over.
    QStateMachine& RunStates() { return stateMachine; }

signals:
    void filterDialogInvoked();
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();
    // Declared for the state machine's table; nothing emits it today.
    void imageLoadingFailed();
    void imageProcessingDone();

public slots:
    // Appends one photo path to the pending list and to the list shown; no checks.
    void fileAdded(const QString& path);
    // The paths that wait for the host.
    QStringList GetFileNames() const { return pendingFiles; }
    // The first instance's look, once a second, for paths later starts handed over. They
    // count as shown, and the later starts end, once they reach the dialog.
    void CheckForClients();
    // The command line (or a file-open event) brought the photos: no run waits for more.
    virtual void AddedFilesFromCommandLine();
    void OnBrowseClicked();
    // The Cancel button: sets the cancel request, after asking when the batch holds two
    // or more photos. Closing the window while the batch renders asks the same.
    void cancelRender();
    // Hands the pending paths to the host once a filter dialog listens for them and no box
    // is open over it, then tells over that dialog what a search left out; tries again every
    // 250 ms until then.
    void sendFilesToHostAdapter();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void ShowRunFailure(const QString& text);

    QStateMachine stateMachine;
    QState* initialState = nullptr;
    QState* dialogState = nullptr;
    QState* processingState = nullptr;
    StandaloneHostAdapter* hostAdapter;
    bool automated = true;
    QListWidget* fileList = nullptr;
    QStringList pendingFiles;
    QStringList commandLinePaths;
    PhotoSearchRun* photoSearch = nullptr;
    // What searches left out, waiting for a dialog to be told over.
    QString pendingSearchReport;
    std::unique_ptr<SingleInstance> singleInstance;
    QString singleInstanceKey;
    // The take of each search still running or waiting, in order (0: not handed over), and
    // the last take whose search has ended.
    QList<quint32> searchTakes;
    quint32 foundTake = 0;
    QTimer clientCheckTimer;
    // One pending retry of the hand-over at a time, however many asked for it.
    QTimer handOverRetryTimer;
    QPushButton* addFilesButton = nullptr;
    bool cancelRequested = false;
    bool renderRunning = false;
    QString currentFileName;
    QLabel* filesLabel = nullptr;
    QProgressBar* filesProgressBar = nullptr;
    QLabel* imageLabel = nullptr;
    QProgressBar* imageProgressBar = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    // Searches paths, handed over in take (0: not handed over) of the single instance.
    void SearchNamedPaths(const QStringList& paths, quint32 take);
    void OnPhotosFound(const PhotoSearchResult& result);
    // Whether photos handed to the host now reach a dialog the user works in.
    bool DialogTakesPhotos() const;
    // A later start waits for the running instance's answer, serving its events meanwhile;
    // true unless the photos it handed over were refused.
    bool AwaitHandOverAnswer();
    // The run's dialog has ended: later starts show their photos themselves.
    void StopTakingPhotos();
    void CreateWidgets();
    void BuildStateMachine();
};
