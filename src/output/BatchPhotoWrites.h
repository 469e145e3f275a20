#pragma once

#include <QList>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "imaging/model/BVImageBuffer.h"
#include "output/OutputPlace.h"
#include "output/PhotoWriteBehind.h"

class ImageIO;
class RowProgress;

// The batch's writes of its rendered photos and what became of each: a write runs here or,
// behind, on a thread of its own while the next photo renders; a failed one becomes a line
// that names the file it could not write, and the places of the photos written are kept in
// the order written.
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

    // Forgets the photos written by the batch before.
    void Begin() { written.clear(); }

    // Writes rendered at output as the result of the photo at place, read from inputPath
    // with file (which must stay alive for the write): here, or behind when behind is set
    // (Pending). A write still pending must have been finished first. With rows, each row
    // of rendered is written once rows says it is made (ImageIO::Save): a photo written as
    // it renders, always behind, whatever behind says. Where no thread can be started for
    // it, it is not begun (Failed, and no line): the photo is then written once rendered.
    Outcome Write(int place, const boost::shared_ptr<ImageIO>& file, const QString& inputPath,
                  const OutputPlace& output, const boost::shared_ptr<BVImageBuffer>& rendered, bool behind,
                  QString& messages, const std::shared_ptr<const RowProgress>& rows = nullptr);
    // Waits for a photo still being written and appends its line when it could not be.
    // Written or Failed for the photo it waited for; Failed when none was pending.
    Outcome Finish(QString& messages);
    // Waits for a photo still being written and drops its answer: a write whose rows never
    // came (its render failed or was cancelled) left no file, and the render's line says why.
    void Discard() { behind.Finish(); }
    bool Pending() const { return behind.Pending(); }
    // Replaces how a write behind is given its thread (tests: one that refuses).
    void SetThreadStarter(ThreadStarter starter) { behind.SetThreadStarter(std::move(starter)); }
    // Whether a write behind is still pending at the entry of this identity (EntryIdentity).
    bool PendingAt(const QString& identity) const
    {
        return behind.Pending() && pendingOutput.Identity() == identity;
    }

    // The places of the photos whose files were written, in the order written.
    const QList<int>& Written() const { return written; }

private:
    // Takes a write's answer for the photo at place: a failure is a line.
    Outcome Account(int place, const QString& failure, QString& messages);

    PhotoWriteBehind behind;
    // The file being written behind, and the place of its photo.
    OutputPlace pendingOutput;
    int pendingPlace = -1;
    QList<int> written;
};
