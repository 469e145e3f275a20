#include "application/intake/PhotoSearchRun.h"

#include <QFontMetrics>
#include <QLocale>
#include <QProgressDialog>

#include "application/BaseGraphicsApplication.h"
#include "application/intake/SearchForPhotos.h"
#include "threads/StartOnThread.h"
#include "threads/WhenEnded.h"

namespace {

// A search quicker than this shows nothing; a longer one shows that it is under way.
constexpr int ProgressDelayMilliseconds = 400;
constexpr int ProgressTickMilliseconds = 100;
// Wide enough for a folder's path, elided in the middle.
constexpr int ProgressTextWidth = 420;

} // namespace

PhotoSearchRun::PhotoSearchRun(QObject* parent, FolderWalk::Limits limits, Search search)
    : QObject(parent), limits(limits), search(search ? std::move(search) : Search(SearchForPhotos))
{
    progressDelay.setSingleShot(true);
    progressDelay.setInterval(ProgressDelayMilliseconds);
    connect(&progressDelay, &QTimer::timeout, this, &PhotoSearchRun::ShowProgress);
    progressTick.setInterval(ProgressTickMilliseconds);
    connect(&progressTick, &QTimer::timeout, this, &PhotoSearchRun::UpdateProgress);
}

PhotoSearchRun::~PhotoSearchRun()
{
    waiting.clear();
    if (walk)
        walk->Cancel();
    searching.Wait();
    delete progress;
}

void PhotoSearchRun::Start(const QStringList& paths)
{
    waiting.append(paths);
    if (!IsBusy())
        StartNext();
}

void PhotoSearchRun::StartNext()
{
    // Finished may have started the next search already (its handlers run events).
    if (waiting.isEmpty() || IsBusy())
        return;
    const QStringList paths = waiting.takeFirst();
    walk = std::make_unique<FolderWalk>(limits);
    FolderWalk* running = walk.get();
    // A thread of its own: a walk may wait on a slow disk, and must hold none of the
    // threads the preview renders on.
    searching = StartOnThread([paths, running, searcher = search] { return searcher(paths, *running); });
    WhenEnded(searching.End(), this, [this] { OnSearchFinished(); });
    progressDelay.start();
}

void PhotoSearchRun::ShowProgress()
{
    if (!walk)
        return;
    progress = new QProgressDialog(ProgressParent());
    progress->setObjectName(QStringLiteral("photoSearchProgress"));
    progress->setWindowTitle(BaseGraphicsApplication::ProductName());
    progress->setRange(0, 0);
    progress->setMinimumDuration(0);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    FolderWalk* running = walk.get();
    connect(progress, &QProgressDialog::canceled, this, [this, running] {
        if (walk.get() == running)
            running->Cancel();
    });
    UpdateProgress();
    progress->show();
    progressTick.start();
}

QWidget* PhotoSearchRun::ProgressParent() const
{
    return progressParent ? progressParent() : nullptr;
}

void PhotoSearchRun::UpdateProgress()
{
    if (!progress || !walk)
        return;
    // A modal window blocks every window but its own: the progress moves over it.
    QWidget* over = ProgressParent();
    if (over && progress->parentWidget() != over) {
        progress->setParent(over, progress->windowFlags());
        progress->show();
    }
    const QLocale locale;
    const QString folder = QFontMetrics(progress->font())
                               .elidedText(walk->CurrentFolder(), Qt::ElideMiddle, ProgressTextWidth);
    const int photos = walk->PhotosTaken();
    const int folders = walk->FoldersWalked();
    const QString found = (photos == 1 ? tr("1 photo found") : tr("%1 photos found").arg(locale.toString(photos)))
                          + QLatin1Char(' ')
                          + (folders == 1 ? tr("in 1 folder") : tr("in %1 folders").arg(locale.toString(folders)));
    progress->setLabelText(tr("Looking for photos in\n%1\n\n%2").arg(folder, found));
}

void PhotoSearchRun::OnSearchFinished()
{
    progressDelay.stop();
    progressTick.stop();
    delete progress;
    const PhotoSearchResult result = searching.Take();
    walk.reset();
    emit Finished(result);
    StartNext();
}
