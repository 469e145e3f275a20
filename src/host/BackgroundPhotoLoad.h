#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "memory/MemoryNeed.h"
#include "memory/PhotoWorkNeed.h"
#include "threads/WorkEnd.h"

class ImageIO;

// Reads the photo that is to become current on a thread of its own, so that the window
// answers and paints however long decoding takes (a large progressive photo takes seconds),
// and so that no render filling the worker threads holds it up. Where no thread can be
// started the photo is read at once, as Start is called. One read at a time: a new one, or
// Cancel, stops the read still running through its cancel flag without waiting for it, and
// its result is never delivered. The results are delivered on the thread the object lives
// on (the GUI thread).
class BackgroundPhotoLoad : public QObject
{
    Q_OBJECT

public:
    // Reads the file at path, stopping soon once cancel is set (by throwing). Throws what a
    // load throws: ImageIOException, std::bad_alloc or anything else.
    using Reader = std::function<boost::shared_ptr<ImageIO>(const QString& path, const std::atomic<bool>& cancel)>;
    // Reads as Reader does, judging the photo by need, what the window's work on it takes.
    using JudgedReader = std::function<boost::shared_ptr<ImageIO>(const QString& path, const std::atomic<bool>& cancel,
                                                                  const PhotoWorkNeed::Of& need)>;
    // The window's work on the photo read, told as its read starts and weighed on the read's
    // thread (a setting's layers are looked at for their sizes): its open, which the read is
    // judged by, and a save of it, weighed once it is read, with what the window's work holds
    // beside that save. Null: the read's own judgement, and no save weighed.
    struct Work
    {
        PhotoWorkNeed::Of open;
        PhotoWorkNeed::Of save;
        PhotoWorkNeed::Of besideSave;
    };
    // A save of the photo read, weighed: what it takes, and what the window holds beside it.
    struct SaveWeight
    {
        MemoryNeed save;
        MemoryNeed beside;
    };

    // Reads with ImageIO::Read, the pixels held as the photo shown.
    BackgroundPhotoLoad();
    // Cancels a read still running and waits for the stopped reads to end.
    ~BackgroundPhotoLoad() override;

    // Replaces the reader (tests: one that blocks until released); it is told no need.
    void SetReader(Reader reader);
    void SetJudgedReader(JudgedReader replacement) { reader = std::move(replacement); }

    // Starts reading path for the photo id, cancelling a read still running. ready runs
    // once the read has ended, whether or not it succeeded, unless another Start or Cancel
    // came first.
    void Start(int id, const QString& path, std::function<void()> ready, Work work = {});
    // Cancels a read still running and drops a result not taken.
    void Cancel();
    // Drops the photo of a read that has ended and whose ready has run, not taken then: no
    // one takes it later, and it would hold a whole photo. A read still running goes on.
    void DropFinished();
    // The photo read for id from path, null when no read of it is done (the caller reads
    // the file itself). Throws what the read threw. Drops whatever else was read.
    boost::shared_ptr<ImageIO> Take(int id, const QString& path);
    // What the save told with the read of the photo Take handed over last takes, weighed
    // for that photo; nothing where no save was told or Take handed over no photo.
    std::optional<SaveWeight> TakenSaveNeed() const { return takenSaveNeed; }
    // What work's save takes for photo, once read; nothing where no save was told, no photo
    // read, or the weighing failed.
    static std::optional<SaveWeight> SaveNeedOf(const Work& work, const boost::shared_ptr<ImageIO>& photo);
    // The same for a photo as its decoder told it; on any thread.
    static std::optional<SaveWeight> SaveNeedOf(const Work& work, const PhotoWorkNeed::Photo& photo);

private:
    // One read, shared with its thread.
    struct Read
    {
        int id = -1;
        QString path;
        std::atomic<bool> cancel{false};
        boost::shared_ptr<ImageIO> photo;
        std::exception_ptr failure;
        std::optional<SaveWeight> saveNeed;
    };

    void Finish(const std::shared_ptr<Read>& read, const std::function<void()>& ready);

    JudgedReader reader;
    std::optional<SaveWeight> takenSaveNeed;
    // Every read started and not known to have ended, the stopped ones included.
    std::list<WorkEnd> reads;
    // The read running or done and not taken; null when there is none.
    std::shared_ptr<Read> current;
    bool done = false;
};
