#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "application/intake/FolderWalk.h"
#include "application/intake/PhotoSearchResult.h"
#include "threads/Pending.h"

// Searches paths named from outside for photos (SearchForPhotos) on a thread of its own, so
// that the window never waits for a walk through folders. A search that lasts shows its
// progress, with a Cancel button, in a small window over the one the user works in. Searches asked for
// while one runs wait their turn; each ends with Finished, on the GUI thread, in order.
class PhotoSearchRun : public QObject
{
    Q_OBJECT

public:
    // How a search is made; SearchForPhotos but where a test stands in for it.
    using Search = std::function<PhotoSearchResult(const QStringList& paths, FolderWalk& walk)>;

    explicit PhotoSearchRun(QObject* parent = nullptr, FolderWalk::Limits limits = FolderWalk::DefaultLimits,
                            Search search = {});
    // Cancels the running search and waits for it; searches still waiting are dropped.
    ~PhotoSearchRun() override;

    // The window the progress shows over (the one the user works in), asked again while it
    // shows: a search started before that window is up moves over it once it is. None:
    // the progress is a window of its own.
    void SetProgressParent(std::function<QWidget*()> window) { progressParent = std::move(window); }

    void Start(const QStringList& paths);
    bool IsBusy() const { return walk != nullptr; }
    // The progress window while it shows, else null.
    QProgressDialog* ProgressWindow() const { return progress; }

signals:
    void Finished(const PhotoSearchResult& result);

private:
    QWidget* ProgressParent() const;
    void StartNext();
    void ShowProgress();
    void UpdateProgress();
    void OnSearchFinished();

    FolderWalk::Limits limits;
    Search search;
    std::function<QWidget*()> progressParent;
    // The search running on its thread.
    Pending<PhotoSearchResult> searching;
    std::unique_ptr<FolderWalk> walk;
    QList<QStringList> waiting;
    QTimer progressDelay;
    QTimer progressTick;
    QPointer<QProgressDialog> progress;
};
