#include "host/BackgroundPhotoLoad.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "imaging/io/ImageIO.h"
#include "threads/StartOnThread.h"

BackgroundPhotoLoad::BackgroundPhotoLoad()
    : reader([](const QString& path, const std::atomic<bool>& cancel, const PhotoWorkNeed::Of& need) {
          // To be shown in place of the photo shown now, which goes once it has arrived.
          return ImageIO::Read(path, cancel, PhotoMemoryLedger::Hold::Shown, {}, need);
      })
{
}

BackgroundPhotoLoad::~BackgroundPhotoLoad()
{
    Cancel();
    // The stopped reads end soon; none may outlive the reader it was started with.
    for (const WorkEnd& running : reads)
        running.Wait();
}

std::optional<BackgroundPhotoLoad::SaveWeight> BackgroundPhotoLoad::SaveNeedOf(const Work& work,
                                                                               const boost::shared_ptr<ImageIO>& photo)
{
    if (!photo)
        return std::nullopt;
    return SaveNeedOf(work, photo->judgedPhoto);
}

std::optional<BackgroundPhotoLoad::SaveWeight> BackgroundPhotoLoad::SaveNeedOf(const Work& work,
                                                                               const PhotoWorkNeed::Photo& photo)
{
    if (!work.save)
        return std::nullopt;
    // The photo is shown whatever became of the weighing of its save: only its note is
    // missing then.
    try {
        return SaveWeight{work.save(photo), work.besideSave ? work.besideSave(photo) : MemoryNeed{}};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void BackgroundPhotoLoad::SetReader(Reader replacement)
{
    reader = [whole = std::move(replacement)](const QString& path, const std::atomic<bool>& cancel,
                                              const PhotoWorkNeed::Of&) { return whole(path, cancel); };
}

void BackgroundPhotoLoad::Start(int id, const QString& path, std::function<void()> ready, Work work)
{
    Cancel();
    auto read = std::make_shared<Read>();
    read->id = id;
    read->path = path;
    current = read;
    done = false;
    QPointer<BackgroundPhotoLoad> self(this);
    const JudgedReader readFile = reader;
    // A thread of its own, never a place among the worker threads' runs: the preview's
    // render tasks fill them, and the photo the user turned to would wait behind them.
    reads.remove_if([](const WorkEnd& read) { return read.Ended(); });
    reads.push_back(StartOnThread([read, readFile, self, ready, work = std::move(work)] {
        try {
            read->photo = readFile(read->path, read->cancel, work.open);
            read->saveNeed = SaveNeedOf(work, read->photo);
        } catch (...) {
            read->failure = std::current_exception();
        }
        // Delivered through the application's event queue, on the GUI thread, where self
        // may be looked at; dropped when the object went meanwhile.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [self, read, ready] {
                    if (self)
                        self->Finish(read, ready);
                },
                Qt::QueuedConnection);
    }).End());
}

void BackgroundPhotoLoad::Finish(const std::shared_ptr<Read>& read, const std::function<void()>& ready)
{
    if (read != current)
        return;
    done = true;
    if (ready)
        ready();
}

void BackgroundPhotoLoad::Cancel()
{
    if (current)
        current->cancel = true;
    current.reset();
    done = false;
}

void BackgroundPhotoLoad::DropFinished()
{
    if (done)
        Cancel();
}

boost::shared_ptr<ImageIO> BackgroundPhotoLoad::Take(int id, const QString& path)
{
    const std::shared_ptr<Read> read = done ? current : nullptr;
    Cancel();
    takenSaveNeed.reset();
    if (!read || read->id != id || read->path != path)
        return nullptr;
    if (read->failure)
        std::rethrow_exception(read->failure);
    takenSaveNeed = read->saveNeed;
    return read->photo;
}
