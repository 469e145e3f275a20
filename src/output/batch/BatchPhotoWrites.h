#pragma once

#include <QList>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <deque>
#include <memory>

#include "imaging/model/BVImageBuffer.h"
#include "output/batch/OutputPlace.h"
#include "output/batch/PhotoWriteBehind.h"

class ImageIO;
class RowProgress;

// The batch's writes of its rendered photos and what became of each: a write runs here or,
// behind, on a thread of its own while the next photo renders; a failed one becomes a line
// that names the file it could not write, and the places of the photos written are kept in
// the order written. A photo written as it renders begins while the one before still
// finishes its file (its metadata, the flush to disk, the rename), so that its render does
// not wait for that; by then the one before has let go of its pixels, so no more memory is
// held than when the writes took turns. The files are completed one at a time in the order
// of their photos, and their lines come in that order.
class BatchPhotoWrites
{
public:
    // What became of a rendered photo's output file.
    enum class Outcome
    {
        // Written whole, with its metadata.
        Written,
        // Not written: the render failed or was cancelled, or the write failed (a line says why).
        Failed,
        // Still being written behind: Finish tells how it ended.
        Pending,
    };

    BatchPhotoWrites();
    // Waits for the writes still running: a file is never left half written.
    ~BatchPhotoWrites();
    BatchPhotoWrites(const BatchPhotoWrites&) = delete;
    BatchPhotoWrites& operator=(const BatchPhotoWrites&) = delete;

    // Forgets the photos written by the batch before.
    void Begin() { written.clear(); }

    // Writes rendered at output as the result of the photo at place, read from inputPath
    // with file (which must stay alive for the write): here, or behind when behind is set
    // (Pending), once the writes still pending are finished (their lines appended first).
    // With rows, each row of rendered is written once rows says it is made (ImageIO::Save):
    // a photo written as it renders, always behind, whatever behind says; it begins once
    // the photo written last has let go of its pixels (waiting serves events), while that
    // one still finishes its file, and once any older one is finished.
    // Where no thread can be started for it, it is not begun (Failed, and no line): the
    // photo is then written once rendered.
    Outcome Write(int place, const boost::shared_ptr<ImageIO>& file, const QString& inputPath,
                  const OutputPlace& output, const boost::shared_ptr<BVImageBuffer>& rendered, bool behind,
                  QString& messages, const std::shared_ptr<const RowProgress>& rows = nullptr);
    // Waits for every photo still being written and appends the line of each that could not
    // be, in the order of the photos. Written or Failed for the photo written last; Failed
    // when none was pending.
    Outcome Finish(QString& messages);
    // The same for all but the photo written last: the photo before is accounted for before
    // anything is said of the one written as it renders.
    void FinishEarlier(QString& messages);
    // Waits for the photo written last as it rendered, whose render then failed (or was
    // cancelled, when cancelled is set): it left no file. A write that ended only because
    // the rows it waited for never came adds nothing (the render's line says why); one that
    // had failed for a reason of its own before the render ended appends its line, unless
    // the photo was cancelled, which leaves no line. Earlier photos are finished first.
    void Discard(QString& messages, bool cancelled);
    bool Pending() const { return !pending.empty(); }
    // Replaces how a write behind is given its thread (tests: one that refuses).
    void SetThreadStarter(ThreadStarter starter) { startThread = std::move(starter); }
    // Whether a write is still pending at the entry of this identity (EntryIdentity).
    bool PendingAt(const QString& identity) const;

    // The places of the photos whose files were written, in the order written.
    const QList<int>& Written() const { return written; }

private:
    struct PendingWrite;

    // Waits for the oldest pending write and takes its answer.
    Outcome FinishOldest(QString& messages);
    // Takes a write's answer for the photo at place: a failure is a line.
    Outcome Account(int place, const QString& failure, QString& messages);

    // Oldest first: the photo still written behind, then the one written last.
    std::deque<std::unique_ptr<PendingWrite>> pending;
    ThreadStarter startThread = StartDetachedThread;
    QList<int> written;
};
